#include "printing/Unit_DesignMenu.h"

TForm_DesignMenu* Form_DesignMenu = nullptr;

TForm_DesignMenu::TForm_DesignMenu() : ui::Form("Form_DesignMenu") {
    Caption("Оформление печати  меню");
    M_Z.Text("Название предприятия\r\n\r\n\r\n                                                              М Е Н Ю");
    E_T.Text("Наименование                                                                                Выход          Цена");
    M_E.Text("\r\n                                                     Приятного аппетита\r\n\r\nтелефон администрации: Х-ХХХ-ХХХ\r\nwww.example.ru\r\ninfo@example.ru");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
