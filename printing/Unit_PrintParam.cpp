#include "printing/Unit_PrintParam.h"

TForm_PrintParam* Form_PrintParam = nullptr;

TForm_PrintParam::TForm_PrintParam() : ui::Form("Form_PrintParam") {
    Caption("Параметры прямой печати");
    LineExist.Caption("Линии");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    Label1.Caption("Масштаб (%) ->");
    Label2.Caption("Масштаб (%) ->");
    Label3.Caption("Отступ (мм) ->");
    Label4.Caption("Отступ (мм) ->");
    Label5.Caption("Высота строки (мм) ->");
    Layout();
}

void TForm_PrintParam::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 450, 200);
    // Horizontal measures on the left, vertical ones on the right.
    constexpr int labelW = 136, editW = 60;
    constexpr int rightX = L::Margin + labelW + L::Gap + editW + 3 * L::Gap;
    const int y = L::Fields(*this, {{&Label3, &OWidth, editW}, {&Label1, &MWidth, editW}, {&Label5, &HStr, editW}},
                            L::Margin, L::Margin, labelW);
    L::Fields(*this, {{&Label4, &OHeight, editW}, {&Label2, &MHeight, editW}}, rightX, L::Margin, labelW);
    L::Cells({{&LineExist, 120}}, L::Margin, y + L::Gap, L::FieldHeight);
    L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}
