#pragma once
// The hidden window that animates the die drawn on the splash sheet, the pre-order
// sheet, the menu window and the shift-totals window. It is never shown.

#include "platform/ui/ui.h"

class TForm_Dice : public ui::Form {
public:
    TForm_Dice();

    ui::Timer Timer1{this, "Timer1"};
    ui::Timer Timer2{this, "Timer2"};
};

extern TForm_Dice* Form_Dice;
