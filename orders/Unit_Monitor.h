#pragma once
// The limit settings: who may set dish limits, a minimum for a limit, and two
// switches kept for the kitchen-monitor program. Each check box writes its
// setting when clicked; OK stores the minimum.

#include "platform/ui/ui.h"

class TForm_Monitor : public ui::Form {
public:
    TForm_Monitor();

    ui::GroupBox GroupBox1{this, "GroupBox1"};
    ui::CheckBox CheckBox1{&GroupBox1, "CheckBox1"};
    ui::CheckBox CheckBox2{&GroupBox1, "CheckBox2"};
    ui::CheckBox CheckBox3{&GroupBox1, "CheckBox3"};
    ui::Edit Edit1{&GroupBox1, "Edit1"};
    ui::CheckBox CheckBox4{this, "CheckBox4"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    void CheckBoxClick(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);
};

extern TForm_Monitor* Form_Monitor;
