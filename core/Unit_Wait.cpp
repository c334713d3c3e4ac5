#include "core/Unit_Wait.h"

TForm_Wait* Form_Wait = nullptr;

TForm_Wait::TForm_Wait() : ui::Form("Form_Wait") {
    Caption("Думаю!");
    BorderStyle(ui::BorderStyle::Dialog);
    FormStyle(ui::FormStyle::StayOnTop);
    Image1.Stretch(true);
}
