#include "orders/Unit_Zakladki.h"

TForm_Zakladki* Form_Zakladki = nullptr;

TForm_Zakladki::TForm_Zakladki() : ui::Form("Form_Zakladki") {
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
