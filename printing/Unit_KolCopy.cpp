#include "printing/Unit_KolCopy.h"

TForm_KolCopy* Form_KolCopy = nullptr;

TForm_KolCopy::TForm_KolCopy() : ui::Form("Form_KolCopy") {
    Caption("Количество копий");
    E_NumberCopy.ReadOnly(true);
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    Label1.Caption("Сколько копий печатать:");
    Layout();
}

void TForm_KolCopy::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 300, 110);
    L::Fields(*this, {{&Label1, &E_NumberCopy, 60}}, L::Margin, 2 * L::Margin, 180);
    L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2}, 100);
}
