#include "core/Unit_Wait.h"

TForm_Wait* Form_Wait = nullptr;

TForm_Wait::TForm_Wait() : ui::Form("Form_Wait") {
    Caption("Думаю!");
    BorderStyle(ui::BorderStyle::Dialog);
    FormStyle(ui::FormStyle::StayOnTop);
    SetBounds(0, 0, 240, 160);
    Image1.Align(ui::Align::Client);
    Image1.Stretch(true);
}
