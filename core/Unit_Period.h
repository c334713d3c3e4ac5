#pragma once
// The period dialog: the selected shift or a range of dates. Other sheets relabel it
// for their own period choice and set the labels back afterwards.

#include "platform/ui/ui.h"

class TForm_Period : public ui::Form {
public:
    TForm_Period();

    ui::RadioGroup RadioGroup1{this, "RadioGroup1"};
    ui::DateTimePicker DateStart{this, "DateStart"};
    ui::DateTimePicker DateEnd{this, "DateEnd"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
};

extern TForm_Period* Form_Period;
