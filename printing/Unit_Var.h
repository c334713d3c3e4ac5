#pragma once
// The print-variable list of the template editor.

#include "platform/ui/ui.h"

class TForm_Var : public ui::Form {
public:
    TForm_Var();

    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

private:
    void Layout();
};

extern TForm_Var* Form_Var;
