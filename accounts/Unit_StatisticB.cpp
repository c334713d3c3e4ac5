#include "accounts/Unit_StatisticB.h"

TForm_StatisticB* Form_StatisticB = nullptr;

TForm_StatisticB::TForm_StatisticB() : ui::Form("Form_StatisticB") {
    Caption("Выбор блюд для  печати статистики продаж");
    BitBtn3.Kind(ui::BitBtnKind::Cancel);
    BitBtn3.Caption("Отмена");
    Layout();
}

void TForm_StatisticB::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 500, 420);
    L::Fill(Grid1, L::Margin, L::ButtonHeight + L::Gap);
    L::ButtonsBottomRight(*this, {&BitBtn3});
}
