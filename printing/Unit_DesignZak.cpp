#include "printing/Unit_DesignZak.h"

TForm_DesignZak* Form_DesignZak = nullptr;

TForm_DesignZak::TForm_DesignZak() : ui::Form("Form_DesignZak") {
    Caption("Оформление печати заказа");
    E_Nac.Text("Наценка:");
    E_Skid.Text("Скидка:");
    E_Itog.Text("ИТОГО:");
    E_Tab.Text("N   Наименование                                 К-во     Цена       Сумма");
    CB_Tab.Caption("Печатать");
    CB_Tab.Checked(true);
    M_Z.Text("Название предприятия");
    M_E.Text("                            = С П А С И Б О =\r\nwww.example.ru\r\nтелефон администрации: X-XXX-XXX");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
