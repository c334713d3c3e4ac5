#pragma once
// The connection settings: work mode and database path (Net.txt), the database
// password (psw.txt) and the allowed servers.

#include "platform/ui/ui.h"

class TForm_Net : public ui::Form {
public:
    TForm_Net();

    ui::RadioGroup RadioGroup1{this, "RadioGroup1"};
    ui::Edit Edit1{this, "Edit1"};
    ui::SpeedButton SpeedButton1{this, "SpeedButton1"};
    ui::BitBtn BtnOK{this, "BtnOK"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    ui::BitBtn BitBtn3{this, "BitBtn3"};
    ui::BitBtn Btn_Default{this, "Btn_Default"};
};

extern TForm_Net* Form_Net;
