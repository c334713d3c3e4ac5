#pragma once
// The printers the system knows, one per line.
// A shell for now: laid out, but no window opens it yet and its buttons do
// nothing beyond closing it; its behaviour comes with its subsystem's work.

#include "platform/ui/ui.h"

class TForm_PrinterSelect : public ui::Form {
public:
    TForm_PrinterSelect();

    ui::Memo M_Printers{this, "M_Printers"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

private:
    void Layout();
};

extern TForm_PrinterSelect* Form_PrinterSelect;
