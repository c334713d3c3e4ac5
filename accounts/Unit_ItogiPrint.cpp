#include "accounts/Unit_ItogiPrint.h"

TForm_ItogiPrint* Form_ItogiPrint = nullptr;

TForm_ItogiPrint::TForm_ItogiPrint() : ui::Form("Form_ItogiPrint") {
    Caption("Статистика смен");
    BorderIcons(0);
    RadioGroup1.Caption("Детализация");
    RadioGroup1.Items() = {"Данные за выбраную смену.", "За период"};
    RadioGroup1.ItemIndex(0);
    RadioGroup2.Caption("Тип отчёта");
    RadioGroup2.Items() = {"Итоги реализаций смен", "Суммы продаж по официантам", "Статистика блюд"};
    RadioGroup2.ItemIndex(0);
    CB_LS.Caption("Выборка по лицевым счетам");
    BtnOK.Caption("OK");
    BtnCancel.Kind(ui::BitBtnKind::Cancel);
    BtnCancel.Caption("Отмена");
    Label1.Caption("В отчёты входят закрытые в этих сменах\r\nсвои заказы и закрытые в этих сменах \r\nотложенные заказы "
                   "других смен. \r\nОтложенные неоплаченые и открытые \r\nзаказы не учитываются");
    Label1.AutoSize(false);
    Layout();
}

void TForm_ItogiPrint::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 440, 370);
    const int w = Width() - 2 * L::Margin;
    constexpr int indent = 20, dateW = 130;
    int y = L::Column({&RadioGroup2}, L::Margin, L::Margin, w, 80) + L::Gap;
    y = L::Column({&RadioGroup1}, L::Margin, y, w, 62) + 4;
    // The period under its choice.
    L::Row({&Start_Date, &End_Date}, L::Margin + indent, y, dateW, L::FieldHeight);
    y += L::FieldHeight + L::Gap;
    y = L::Column({&CB_LS}, L::Margin, y, w, L::FieldHeight) + L::Gap;
    L::Column({&Label1}, L::Margin, y, w, 5 * 15);
    L::ButtonsBottomRight(*this, {&BtnOK, &BtnCancel});
}
