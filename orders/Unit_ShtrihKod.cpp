#include "orders/Unit_ShtrihKod.h"

TForm_ShtrihKod* Form_ShtrihKod = nullptr;

TForm_ShtrihKod::TForm_ShtrihKod() : ui::Form("Form_ShtrihKod") {
    Caption("Введите штрихкод вручную или считайте его сканером");
    BitBtn1.Caption("OK");
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
