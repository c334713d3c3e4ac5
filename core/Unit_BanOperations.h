#pragma once
// The operations forbidden to the Android waiter clients, one presence row each.

#include "platform/ui/ui.h"

class TForm_BanOperations : public ui::Form {
public:
    TForm_BanOperations();

    ui::CheckBox CB_New{this, "CB_New"};
    ui::CheckBox CB_Del{this, "CB_Del"};
    ui::CheckBox CB_Whose{this, "CB_Whose"};
    ui::CheckBox CB_Add{this, "CB_Add"};
    ui::CheckBox CB_Close{this, "CB_Close"};
    ui::CheckBox CB_Print{this, "CB_Print"};
    ui::CheckBox CB_Section{this, "CB_Section"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
};

extern TForm_BanOperations* Form_BanOperations;
