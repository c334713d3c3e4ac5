#pragma once
// The grouping of the grouped account statistics: by account, by partner,
// or by the accounts' information text.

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
