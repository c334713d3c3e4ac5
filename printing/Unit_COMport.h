#pragma once
// The serial printer dialog: one section printer, or the bill printer.
// A shell for now: laid out, but no window opens it yet and its buttons do
// nothing beyond closing it; its behaviour comes with its subsystem's work.

#include "platform/ui/ui.h"

class TForm_COMport : public ui::Form {
public:
    TForm_COMport();

    ui::Label Label2{this, "Label2"};
    ui::ComboBox CBNum{this, "CBNum"};
    ui::Label Label3{this, "Label3"};
    ui::ComboBox CBSpeed{this, "CBSpeed"};
    ui::RadioGroup RGTable{this, "RGTable"};
    ui::Label Label1{this, "Label1"};
    ui::Edit ELength{this, "ELength"};
    ui::CheckBox CBCut{this, "CBCut"};
    ui::RadioGroup RG_TypePRT{this, "RG_TypePRT"};
    ui::BitBtn BtnOk{this, "BtnOk"};
    ui::BitBtn BtnTest{this, "BtnTest"};
    ui::BitBtn BtnCancel{this, "BtnCancel"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};

private:
    void Layout();
};

extern TForm_COMport* Form_COMport;
