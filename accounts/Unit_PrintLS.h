#pragma once
// The account statistics reports.

#include "platform/ui/ui.h"

class TForm_PrintLS : public ui::Form {
public:
    TForm_PrintLS();

    ui::DateTimePicker Start_Date{this, "Start_Date"};
    ui::DateTimePicker End_Date{this, "End_Date"};
    ui::RadioGroup RadioGroup1{this, "RadioGroup1"};
    ui::BitBtn BtnOK{this, "BtnOK"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

private:
    void Layout();
};

extern TForm_PrintLS* Form_PrintLS;
