#pragma once
// The database password window.

#include "platform/ui/ui.h"

class TForm_Psw : public ui::Form {
public:
    TForm_Psw();

    ui::RadioGroup RadioGroup1{this, "RadioGroup1"};
    ui::Edit Edit1{this, "Edit1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
};

extern TForm_Psw* Form_Psw;
