#pragma once
// The grouping of the grouped account statistics.
// A shell for now: laid out, but no window opens it yet and its buttons do
// nothing beyond closing it; its behaviour comes with its subsystem's work.

#include "platform/ui/ui.h"

class TForm_Vib : public ui::Form {
public:
    TForm_Vib();

    ui::RadioGroup RadioGroup1{this, "RadioGroup1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

private:
    void Layout();
};

extern TForm_Vib* Form_Vib;
