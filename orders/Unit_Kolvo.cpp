#include "orders/Unit_Kolvo.h"

TForm_Kolvo* Form_Kolvo = nullptr;

TForm_Kolvo::TForm_Kolvo() : ui::Form("Form_Kolvo") {
    Caption("Изменение количества порций блюда");
    E_Name.ReadOnly(true);
    E_Kolvo.ReadOnly(true);
    BtnOk.Caption("OK");
    BtnOk.Kind(ui::BitBtnKind::OK);
    BtnOk.Default(true);
    BtnCancel.Caption("Отмена");
    BtnCancel.Kind(ui::BitBtnKind::Cancel);
}
