#pragma once
// The time-of-day filter of the audit-log sheet.

#include "platform/ui/ui.h"

class TForm_Sutki : public ui::Form {
public:
    TForm_Sutki();

    ui::Label Label1{this, "Label1"};
    ui::DateTimePicker Time_Start{this, "Time_Start"};
    ui::Label Label2{this, "Label2"};
    ui::DateTimePicker Time_End{this, "Time_End"};
    ui::CheckBox CB_All{this, "CB_All"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
};

extern TForm_Sutki* Form_Sutki;
