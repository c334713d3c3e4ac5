#include "printing/Unit_SetupLabel.h"

#include "printing/LeaveButton.h"

TForm_SetupLabel* Form_SetupLabel = nullptr;

TForm_SetupLabel::TForm_SetupLabel() : ui::Form("Form_SetupLabel") {
    Caption("Настройка");
    BtnCatalog.Caption("Папка этикеток ...");
    RadioGroup1.Caption("Количество печатаемых этикеток");
    RadioGroup1.Items() = {"Одна на строку заказа", "На каждое блюдо этикетка"};
    Btn_Test.Caption("Найти и открыть этикетку для проверки");
    LeaveButton(BtnClose, "Закрыть", ui::mrCancel);
    Layout();
}

void TForm_SetupLabel::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 400, 220);
    const int w = Width() - 2 * L::Margin;
    int y = L::Column({&BtnCatalog}, L::Margin, L::Margin, w, L::ButtonHeight) + L::Gap;
    y = L::Column({&RadioGroup1}, L::Margin, y, w, 62) + L::Gap;
    L::Column({&Btn_Test}, L::Margin, y, w, L::ButtonHeight);
    L::ButtonsBottomRight(*this, {&BtnClose});
}
