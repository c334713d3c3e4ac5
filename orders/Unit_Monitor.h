#pragma once
// Who may set dish limits, the minimum limit, and two switches kept for the kitchen
// monitor program.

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
};

extern TForm_Monitor* Form_Monitor;
