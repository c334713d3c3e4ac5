#pragma once
// Who sees which orders of the shift.

#include "platform/ui/ui.h"

class TForm_SetupSmena : public ui::Form {
public:
    TForm_SetupSmena();

    ui::RadioGroup My_RG{this, "My_RG"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};

private:
    // Places the controls, once.
    void Layout();
};

extern TForm_SetupSmena* Form_SetupSmena;
