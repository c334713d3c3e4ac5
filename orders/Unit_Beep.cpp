#include "orders/Unit_Beep.h"

TForm_Beep* Form_Beep = nullptr;

TForm_Beep::TForm_Beep() : ui::Form("Form_Beep") {
    Timer1.Enabled(false);
    Timer1.Interval(180000);
}
