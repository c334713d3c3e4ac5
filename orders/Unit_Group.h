#pragma once
// The group fill of the quick panel set-up, starting at ButtonNumber.

#include "platform/ui/ui.h"

class TForm_Group : public ui::Form {
public:
    TForm_Group();

    ui::DataGrid Grid_Str{this, "Grid_Str"};
    ui::Button Btn_Color{this, "Btn_Color"};
    ui::BitBtn Btn_Ok{this, "Btn_Ok"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    // The first button the fill starts at.
    int ButtonNumber = 0;
};

extern TForm_Group* Form_Group;
