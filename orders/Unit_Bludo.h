#pragma once
// The dish editor.

#include "platform/ui/ui.h"

class TForm_Bludo : public ui::Form {
public:
    TForm_Bludo();

    ui::Edit E_Name{this, "E_Name"};
    ui::Edit E_Cena{this, "E_Cena"};
    ui::Button Btn_Cena{this, "Btn_Cena"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
};

extern TForm_Bludo* Form_Bludo;
