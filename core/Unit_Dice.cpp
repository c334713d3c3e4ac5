#include "core/Unit_Dice.h"

TForm_Dice* Form_Dice = nullptr;

TForm_Dice::TForm_Dice() : ui::Form("Form_Dice") {
    Timer1.Enabled(false);
    Timer1.Interval(40);
    Timer2.Enabled(false);
    Timer2.Interval(3200);
}
