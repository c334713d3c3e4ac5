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
    ui::BitBtn BitBtn3{this, "BitBtn3"};

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void CB_AllClick(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);
};

extern TForm_Sutki* Form_Sutki;

// The prologue of the small log filter windows: scaled by the screen height
// alone, when the windows are scaled at all.
void ScaleByScreenHeight(ui::Form& form);
