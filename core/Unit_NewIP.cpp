#include "core/Unit_NewIP.h"

TForm_NewIP* Form_NewIP = nullptr;

TForm_NewIP::TForm_NewIP() : ui::Form("Form_NewIP") {
    Caption("Добавить доступный IP-адрес");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
