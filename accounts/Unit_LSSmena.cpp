#include "accounts/Unit_LSSmena.h"

#include <utility>

TForm_LSSmena* Form_LSSmena = nullptr;

TForm_LSSmena::TForm_LSSmena() : ui::Form("Form_LSSmena") {
    Caption("Лицевые счета");
    GridLS.Columns().Add("DATE_OPEN", "Дата", 70);
    GridLS.Columns().Add("FIO", "Наименование", 180);
    GridLS.Columns().Add("PASPORT", "Паспорт", 150);
    for (auto [field, title] : {std::pair{"SUMMA", "Сумма"}, {"SKIDKA", "Скидка"}, {"KASSA", "Касса"}})
        GridLS.Columns().Add(field, title, 80).DisplayFormat("#.00");
    BitBtn1.Caption("Посмотреть");
    BitBtn2.Caption("Найти");
    BtnClose.Caption("Закрыть отложеный платёж");
    BtnExit.Caption("Выход");
    BtnExit.Kind(ui::BitBtnKind::Cancel);
    Layout();
}

void TForm_LSSmena::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 700, 460);
    L::Fill(GridLS, L::Margin, L::ButtonHeight + L::Gap);
    constexpr int shortW = 110, closeW = 200;
    constexpr int rowW = 3 * shortW + closeW + 3 * L::Gap;
    L::Cells({{&BitBtn1, shortW}, {&BitBtn2, shortW}, {&BtnClose, closeW}, {&BtnExit, shortW}},
             Width() - L::Margin - rowW, Height() - L::Margin - L::ButtonHeight, L::ButtonHeight);
}
