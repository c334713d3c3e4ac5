#include "orders/Unit_NewZakaz.h"

TForm_NewZakaz* Form_NewZakaz = nullptr;

TForm_NewZakaz::TForm_NewZakaz() : ui::Form("Form_NewZakaz") {
    Caption("Оформление нового заказа");
    TimeOpen.Kind(ui::DateTimeKind::Time);
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
