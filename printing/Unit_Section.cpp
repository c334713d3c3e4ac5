#include "printing/Unit_Section.h"

#include <utility>

TForm_Section* Form_Section = nullptr;

TForm_Section::TForm_Section() : ui::Form("Form_Section") {
    Caption("Печать на принтеры секций (кухни)");
    CBS1_1.Caption("Печатать на принтер секции № 1");
    CBS1_2.Caption("Вывести на печать все строки заказа");
    CBS2_1.Caption("Печатать на принтер секции № 2");
    CBS2_2.Caption("Вывести на печать все строки заказа");
    CBS3_1.Caption("Печатать на принтер секции № 3");
    CBS3_2.Caption("Вывести на печать все строки заказа");
    CBS4_1.Caption("Печатать на принтер секции № 4");
    CBS4_2.Caption("Вывести на печать все строки заказа");
    CBS5_1.Caption("Печатать на принтер секции № 5");
    CBS5_2.Caption("Вывести на печать все строки заказа");
    RadioGroup1.Caption("При выводе на принтер секции блюда сортируются :");
    RadioGroup1.Items() = {"По группам блюд меню", "Не сортируются (в порядке ввода в заказ)"};
    RadioGroup1.ItemIndex(0);
    CB_AutoPrint.Caption("Автоматическая печать секций при закрытии заказа");
    CB_Upper.Caption("При печатати секций, все буквы на верхнем регистре");
    CB_AllPrintSection.Caption("Все секции на один принтер");
    RB_AllPrintSection.Caption("На принтер секции № :");
    RB_AllPrintSection.Items() = {"1", "2", "3", "4", "5"};
    RB_AllPrintSection.ItemIndex(0);
    GroupBox1.Caption("Печать этикеток");
    CB_AutoPrintLabel.Caption("Автоматическая печать  этикеток");
    BtnPrintLabel.Hint("Печать этикеток");
    BitBtn4.Caption("Что это");
    BitBtn5.Caption("Настроить");
    BtnOk.Caption("OK");
    BtnCancel.Kind(ui::BitBtnKind::Cancel);
    BtnCancel.Caption("Отмена");
    Layout();
}

void TForm_Section::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 520, 476);
    const int w = Width() - 2 * L::Margin;
    constexpr int firstW = 230;
    constexpr int rowGap = 4;
    // Per section: print it, and print all of the order's lines.
    int y = L::Margin;
    for (auto [print, all] : {std::pair{&CBS1_1, &CBS1_2}, {&CBS2_1, &CBS2_2}, {&CBS3_1, &CBS3_2}, {&CBS4_1, &CBS4_2},
                              {&CBS5_1, &CBS5_2}}) {
        L::Cells({{print, firstW}, {all, w - firstW - L::Gap}}, L::Margin, y, L::FieldHeight);
        y += L::FieldHeight + rowGap;
    }
    y += L::Gap - rowGap;
    y = L::Column({&RadioGroup1}, L::Margin, y, w, 62) + L::Gap;
    y = L::Column({&CB_AutoPrint, &CB_Upper}, L::Margin, y, w, L::FieldHeight, rowGap) + L::Gap;
    RB_AllPrintSection.Columns(5);
    L::Cells({{&CB_AllPrintSection, 200}}, L::Margin, y + 14, L::FieldHeight);
    L::Cells({{&RB_AllPrintSection, w - 200 - L::Gap}}, L::Margin + 200 + L::Gap, y, 46);
    y += 46 + L::Gap;
    // Labels: the automatic switch, print now, what it is, set-up.
    L::Cells({{&GroupBox1, w}}, L::Margin, y, 15 + L::ButtonHeight + 2 * L::Gap);
    const ui::Rect g = GroupBox1.clientRect();
    const int gy = g.top + L::Gap / 2;
    const int fy = gy + (L::ButtonHeight - L::FieldHeight) / 2;
    L::Cells({{&CB_AutoPrintLabel, 220}}, g.left + L::Gap, fy, L::FieldHeight);
    L::Cells({{&BtnPrintLabel, L::ButtonHeight}, {&BitBtn4, 100}, {&BitBtn5, 100}}, g.left + L::Gap + 220 + L::Gap, gy,
             L::ButtonHeight);
    L::ButtonsBottomRight(*this, {&BtnOk, &BtnCancel});
}
