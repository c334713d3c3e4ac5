#include "orders/Unit_SKod.h"

TForm_SKod* Form_SKod = nullptr;

TForm_SKod::TForm_SKod() : ui::Form("Form_SKod") {
    Caption("Введите штрих код");
    Edit1.ReadOnly(true);
    BitBtn12.Caption("OK");
    BitBtn12.ModalResult(ui::mrOk);
    BitBtn13.Kind(ui::BitBtnKind::Cancel);
}
