#include "accounts/Unit_LS.h"

TForm_LS* Form_LS = nullptr;

TForm_LS::TForm_LS() : ui::Form("Form_LS") {
    Caption("Лицевой счёт");
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
