#include "printing/Unit_PrintTurn.h"

#include "printing/LeaveButton.h"

TForm_PrintTurn* Form_PrintTurn = nullptr;

TForm_PrintTurn::TForm_PrintTurn() : ui::Form("Form_PrintTurn") {
    Caption("Очередь печати документов");
    Grid1.Columns().Add("NUMBER_ZAKAZ", "Заказ №", 70);
    Grid1.Columns().Add("FIO", "Обслуживает", 200);
    Grid1.Columns().Add("OPER", "Операция", 120);
    Grid1.Columns().Add("FLG_DEL", "Минут в очереди", 110);
    BitBtn1.Caption("Удалить задание");
    BitBtn2.Caption("Очистить очередь");
    LeaveButton(BitBtn3, "Выход", ui::mrOk);
    Layout();
}

void TForm_PrintTurn::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 560, 400);
    L::Fill(Grid1, L::Margin, L::ButtonHeight + L::Gap);
    L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2, &BitBtn3}, 140);
}
