#include "orders/Unit_Nacenka.h"

TForm_Nacenka* Form_Nacenka = nullptr;

TForm_Nacenka::TForm_Nacenka() : ui::Form("Form_Nacenka") {
    Caption("Наценки в процентах и скидки суммой");
}
