#pragma once
// The numeric keypad: quantities, portion counts, the dish editor's price and the
// login password (masked). The caller sets the caption and reads Edit1.

#include "platform/ui/ui.h"

class TForm_Klava : public ui::Form {
public:
    TForm_Klava();

    ui::Edit Edit1{this, "Edit1"};
    ui::BitBtn BitBtn12{this, "BitBtn12"};
    ui::BitBtn BitBtn13{this, "BitBtn13"};
};

extern TForm_Klava* Form_Klava;
