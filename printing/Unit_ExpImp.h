#pragma once
// Export and import of one print template as a .wvt file.

#include "platform/ui/ui.h"

class TForm_ExpImp : public ui::Form {
public:
    TForm_ExpImp();

    ui::Button Btn_Export{this, "Btn_Export"};
    ui::Button Btn_Import{this, "Btn_Import"};
    ui::Button Btn_Exit{this, "Btn_Exit"};

private:
    void Layout();
};

extern TForm_ExpImp* Form_ExpImp;
