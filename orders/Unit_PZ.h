#pragma once
// A new pre-order: when, at what time and for whom.

#include "platform/ui/ui.h"

class TForm_PZ : public ui::Form {
public:
    TForm_PZ();

    ui::Label Label1{this, "Label1"};
    ui::DateTimePicker DateTimePicker1{this, "DateTimePicker1"};
    ui::Label Label2{this, "Label2"};
    ui::DateTimePicker DateTimePicker2{this, "DateTimePicker2"};
    ui::Label Label3{this, "Label3"};
    ui::Edit Edit1{this, "Edit1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
};

extern TForm_PZ* Form_PZ;
