#pragma once
// The sort order of the audit-log sheet.

#include "platform/ui/ui.h"

class TForm_Sort : public ui::Form {
public:
    TForm_Sort();

    ui::RadioGroup RadioGroup1{this, "RadioGroup1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
};

extern TForm_Sort* Form_Sort;
