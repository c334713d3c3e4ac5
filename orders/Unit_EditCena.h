#pragma once
// Which kitchen sections' dish prices a shift chief may change in received menus.

#include <array>

#include "platform/ui/ui.h"

class TForm_EditCena : public ui::Form {
public:
    TForm_EditCena();

    ui::GroupBox GroupBox1{this, "GroupBox1"};
    ui::CheckBox CheckBox1{&GroupBox1, "CheckBox1"};
    ui::CheckBox CheckBox2{&GroupBox1, "CheckBox2"};
    ui::CheckBox CheckBox3{&GroupBox1, "CheckBox3"};
    ui::CheckBox CheckBox4{&GroupBox1, "CheckBox4"};
    ui::CheckBox CheckBox5{&GroupBox1, "CheckBox5"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    // The box of kitchen section n (1..5).
    ui::CheckBox& Box(int n);

    void FormShow(ui::Object& Sender);
    void CheckBoxClick(ui::Object& Sender);
    void BitBtn2Click(ui::Object& Sender);

    // The five check states when the window was shown.
    std::array<bool, 5> SavedStates{};
};

extern TForm_EditCena* Form_EditCena;
