#include "printing/Unit_SetupLabel.h"

TForm_SetupLabel* Form_SetupLabel = nullptr;

TForm_SetupLabel::TForm_SetupLabel() : ui::Form("Form_SetupLabel") {
    Caption("Настройка");
}
