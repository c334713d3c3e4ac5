#include "accounts/Unit_ToLS.h"

TForm_ToLS* Form_ToLS = nullptr;

TForm_ToLS::TForm_ToLS() : ui::Form("Form_ToLS") {
    Caption("Прикрепить заказ к лицевому счёту");
    GridLS.Columns().Add("FIO", "Наименование Л/С", 300);
    GridLS.Columns().Add("SUMMA", "Сумма", 100);
    GridLS.Columns().Add("DATE_REG", "Дата", 100);
    BtnOK.Caption("Прикрепить заказ к выбранному Л/Сч.");
    BtnNew.Caption("Новый Л/Сч.");
    BitBtn2.Caption("Выход (отмена)");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    Layout();
}

void TForm_ToLS::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 600, 420);
    L::Fill(GridLS, L::Margin, L::ButtonHeight + L::Gap);
    constexpr int attachW = 250, exitW = 130;
    const int top = Height() - L::Margin - L::ButtonHeight;
    L::Cells({{&BtnNew, L::ButtonWidth}}, L::Margin, top, L::ButtonHeight);
    L::Cells({{&BtnOK, attachW}, {&BitBtn2, exitW}}, Width() - L::Margin - attachW - L::Gap - exitW, top,
             L::ButtonHeight);
    // A card reader typing as a keyboard types into this edit; it takes no room.
    L::Cells({{&Edit3, 0}}, L::Margin + L::ButtonWidth + L::Gap, top, L::FieldHeight);
}
