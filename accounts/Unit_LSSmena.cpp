#include "accounts/Unit_LSSmena.h"

TForm_LSSmena* Form_LSSmena = nullptr;

TForm_LSSmena::TForm_LSSmena() : ui::Form("Form_LSSmena") {
    Caption("Лицевые счета");
}
