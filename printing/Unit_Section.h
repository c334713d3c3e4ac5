#pragma once
// The kitchen-ticket dialog: which sections print, how the lines are sorted, and the
// automatic printing of tickets and labels when an order is closed.

#include "platform/ui/ui.h"

class TForm_Section : public ui::Form {
public:
    TForm_Section();

    ui::CheckBox CBS1_1{this, "CBS1_1"};
    ui::CheckBox CBS1_2{this, "CBS1_2"};
    ui::CheckBox CBS2_1{this, "CBS2_1"};
    ui::CheckBox CBS2_2{this, "CBS2_2"};
    ui::CheckBox CBS3_1{this, "CBS3_1"};
    ui::CheckBox CBS3_2{this, "CBS3_2"};
    ui::CheckBox CBS4_1{this, "CBS4_1"};
    ui::CheckBox CBS4_2{this, "CBS4_2"};
    ui::CheckBox CBS5_1{this, "CBS5_1"};
    ui::CheckBox CBS5_2{this, "CBS5_2"};
    ui::RadioGroup RadioGroup1{this, "RadioGroup1"};
    ui::CheckBox CB_AutoPrint{this, "CB_AutoPrint"};
    ui::CheckBox CB_Upper{this, "CB_Upper"};
    ui::CheckBox CB_AllPrintSection{this, "CB_AllPrintSection"};
    ui::RadioGroup RB_AllPrintSection{this, "RB_AllPrintSection"};
    ui::GroupBox GroupBox1{this, "GroupBox1"};
    ui::CheckBox CB_AutoPrintLabel{&GroupBox1, "CB_AutoPrintLabel"};
    ui::BitBtn BtnPrintLabel{&GroupBox1, "BtnPrintLabel"};
    ui::BitBtn BitBtn4{&GroupBox1, "BitBtn4"};
    ui::BitBtn BitBtn5{&GroupBox1, "BitBtn5"};
    ui::BitBtn BtnOk{this, "BtnOk"};
    ui::BitBtn BtnCancel{this, "BtnCancel"};

private:
    void Layout();
};

extern TForm_Section* Form_Section;
