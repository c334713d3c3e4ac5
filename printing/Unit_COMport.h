#pragma once
// The serial printer dialog: one section printer (Tag = the section while the
// cash desk settings show), or the bill printer.

#include "platform/ui/ui.h"
#include "printing/ComPrinter.h"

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

    void FormShow(ui::Object& Sender);
    // Checks the line width, then stores the dialog through BitBtn1.
    void BtnOkClick(ui::Object& Sender);
    // Prints the test lines with the dialog's current values.
    void BtnTestClick(ui::Object& Sender);
    // Stores the dialog into its slot and closes it with OK.
    void BitBtn1Click(ui::Object& Sender);

    // The controls from a slot, and a slot from the controls (the width as
    // typed; BtnOkClick has checked it).
    void LoadSlot(const ComPrinterSlot& slot);
    ComPrinterSlot DialogSlot() const;

private:
    void Layout();
};

extern TForm_COMport* Form_COMport;
