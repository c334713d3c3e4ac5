#include "orders/Unit_EditCena.h"

TForm_EditCena* Form_EditCena = nullptr;

TForm_EditCena::TForm_EditCena() : ui::Form("Form_EditCena") {
    GroupBox1.Caption("Разрешить нач.смены  менять цены меню для секций:");
    CheckBox1.Caption("№ 1");
    CheckBox2.Caption("№ 2");
    CheckBox3.Caption("№ 3");
    CheckBox4.Caption("№ 4");
    CheckBox5.Caption("№ 5");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
