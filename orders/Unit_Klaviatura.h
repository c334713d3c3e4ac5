#pragma once
// The letter keyboard of the dish-choice window's name search.

#include "platform/ui/ui.h"

class TForm_Klaviatura : public ui::Form {
public:
    TForm_Klaviatura();

    ui::Edit E_Nabor{this, "E_Nabor"};
    ui::Edit E_Klava{this, "E_Klava"};
    ui::BitBtn BitBtn12{this, "BitBtn12"};
    ui::Button Btn_Section{this, "Btn_Section"};
    ui::Button BtnExit{this, "BtnExit"};

    bool DecimalTyped = false;
};

extern TForm_Klaviatura* Form_Klaviatura;
