#include "accounts/Unit_Itogi.h"

TForm_Itogi* Form_Itogi = nullptr;

TForm_Itogi::TForm_Itogi() : ui::Form("Form_Itogi") {
    Caption("Итоги смен");
    CB_DateExist.Caption("Показывать в таблице дату");
    CB_DateExist.Font().Color(ui::clBlue);
    Image1.Hint("Передача итогов в программу учёта");
    BtnSend.Hint("Передача итогов в программу учёта");
    Label1.Caption("Передать итоги смены\r\nв \"Merovik\"");
    Label1.AutoSize(false);
    Label1.Alignment(ui::Alignment::Center);
    Label1.Layout(ui::TextLayout::Center);
    BtnPrint.Caption("Печать");
    BtnPrint.Hint("Печать итогов смен");
    BtnEdit.Caption("Исправить заказ");
    BtnEdit.Hint("Корректировка  заказа");
    Btn_Settnigs.Hint("Настройка обмена с учётной программой");
    // A gear stands in for the settings picture.
    Btn_Settnigs.Caption("⚙");
    Btn_Settnigs.Font().Size(16);
    GridSmena.Columns().Add("DATE_OPEN", "Дата", 68);
    GridSmena.Columns().Add("FIO", "Начальник смены", 112);
    GridSmena.Columns().Add("REAL_KASSA", "Выручка", 68);
    GridZakaz.Columns().Add("NUMBER_ZAKAZ", "№", 27);
    GridZakaz.Columns().Add("INFO_ZAKAZ", "Чей", 71);
    GridZakaz.Columns().Add("DATE_OPEN", "Дата").Visible(false);
    GridZakaz.Columns().Add("TIME_OPEN", "Время", 44);
    GridZakaz.Columns().Add("FIO", "Заказ обслуживал", 116);
    GridZakaz.Columns().Add("SUMMA", "Сумма", 58);
    GridZakaz.Columns().Add("KASSA", "Касса", 58);
    GridZakaz.Columns().Add("SKIDKA", "Скидка", 58);
    GridZakaz.Columns().Add("SUMMA_NACENKA", "Наценка", 58);
    GridZakaz.Columns().Add("FIO1", "Л.Счёт", 220);
    BtnExit.Caption("Выход");
    BtnExit.Hint("Закрыть окно");
    BtnExit.Kind(ui::BitBtnKind::Cancel);
    Timer_Open_Zakaz.Enabled(false);
    Timer_Open_Zakaz.Interval(380);
    Layout();
}

void TForm_Itogi::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 790, 540);
    // The shifts on the left, the selected shift's orders filling the rest;
    // the send panel and the commands along the bottom.
    constexpr int shiftW = 260, sendW = 210, sendH = 48, buttonW = 130;
    const int bottomTop = Height() - L::Margin - sendH;
    const int gridTop = L::Margin + L::FieldHeight + L::Gap;
    const int gridH = bottomTop - L::Gap - gridTop;
    const int ordersX = L::Margin + shiftW + L::Gap;
    L::Cells({{&CB_DateExist, 240}}, ordersX, L::Margin, L::FieldHeight);
    L::Cells({{&GridSmena, shiftW}}, L::Margin, gridTop, gridH);
    L::Cells({{&GridZakaz, Width() - L::Margin - ordersX}}, ordersX, gridTop, gridH);
    L::Cells({{&BtnSend, sendW}, {&Btn_Settnigs, sendH}}, L::Margin, bottomTop, sendH);
    const ui::Rect p = BtnSend.clientRect();
    const int picture = p.height() - 8;
    L::Cells({{&Image1, picture}, {&Label1, p.width() - picture - 12}}, p.left + 4, p.top + 4, picture, 4);
    L::ButtonsBottomRight(*this, {&BtnPrint, &BtnEdit, &BtnExit}, buttonW, 40);
}
