#include "orders/Unit_Klava.h"

TForm_Klava* Form_Klava = nullptr;

TForm_Klava::TForm_Klava() : ui::Form("Form_Klava") {
    Edit1.ReadOnly(true);
    BitBtn12.Caption("OK");
    BitBtn12.Kind(ui::BitBtnKind::OK);
    BitBtn13.Caption("Отмена");
    BitBtn13.Kind(ui::BitBtnKind::Cancel);
}
