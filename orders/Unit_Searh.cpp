#include "orders/Unit_Searh.h"

TForm_Searh* Form_Searh = nullptr;

TForm_Searh::TForm_Searh() : ui::Form("Form_Searh") {
    Caption("Введите код блюда");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
