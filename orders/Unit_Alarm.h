#pragma once
// The cooking alarm; Edit1 holds the alarm time ("timealarm").

#include "platform/ui/ui.h"

class TForm_Alarm : public ui::Form {
public:
    TForm_Alarm();

    ui::Edit Edit1{this, "Edit1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    ui::Label Label1{this, "Label1"};
};

extern TForm_Alarm* Form_Alarm;
