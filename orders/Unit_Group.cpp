#include "orders/Unit_Group.h"

TForm_Group* Form_Group = nullptr;

TForm_Group::TForm_Group() : ui::Form("Form_Group") {
    Btn_Ok.Caption("OK");
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
