#include "core/Unit_Net.h"

TForm_Net* Form_Net = nullptr;

TForm_Net::TForm_Net() : ui::Form("Form_Net") {
    Caption("Настройка программы для работы в сети");
    BtnOK.Caption("OK");
}
