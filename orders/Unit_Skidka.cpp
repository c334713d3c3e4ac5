#include "orders/Unit_Skidka.h"

TForm_Skidka* Form_Skidka = nullptr;

TForm_Skidka::TForm_Skidka() : ui::Form("Form_Skidka") {
    Caption("Новая строка таблицы скидок");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
