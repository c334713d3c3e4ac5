#include "orders/Unit_Info.h"

TForm_Info* Form_Info = nullptr;

TForm_Info::TForm_Info() : ui::Form("Form_Info") {
    Caption("Информация о предварительном заказе");
    Memo1.ReadOnly(true);
    BitBtn3.Caption("OK");
}
