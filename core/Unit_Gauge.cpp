#include "core/Unit_Gauge.h"

TForm_Gauge* Form_Gauge = nullptr;

TForm_Gauge::TForm_Gauge() : ui::Form("Form_Gauge") {
    Caption("Ход выполнения");
}
