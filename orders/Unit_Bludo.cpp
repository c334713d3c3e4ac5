#include "orders/Unit_Bludo.h"

TForm_Bludo* Form_Bludo = nullptr;

TForm_Bludo::TForm_Bludo() : ui::Form("Form_Bludo") {
    Caption("Блюдо");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
