#pragma once
// The printers the system knows, one per line.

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
