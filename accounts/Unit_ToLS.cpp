#include "accounts/Unit_ToLS.h"

TForm_ToLS* Form_ToLS = nullptr;

TForm_ToLS::TForm_ToLS() : ui::Form("Form_ToLS") {
    Caption("Прикрепить заказ к лицевому счёту");
    BtnOK.Caption("OK");
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
