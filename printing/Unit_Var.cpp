#include "printing/Unit_Var.h"

TForm_Var* Form_Var = nullptr;

TForm_Var::TForm_Var() : ui::Form("Form_Var") {
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    Layout();
}

void TForm_Var::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 320, 120);
    L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}
