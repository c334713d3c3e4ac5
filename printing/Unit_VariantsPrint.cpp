#include "printing/Unit_VariantsPrint.h"

TForm_VariantsPrint* Form_VariantsPrint = nullptr;

TForm_VariantsPrint::TForm_VariantsPrint() : ui::Form("Form_VariantsPrint") {
    Caption("Настройка печати заказов");
    RG_KS.Caption("Режимы печати заказов");
    RG_KS.Items() = {"Обычный", "Клиент", "Сервер"};
    RG_KS.ItemIndex(0);
    RadioGroup1.Caption("Варианты печати отчётов");
    RadioGroup1.Items() = {"MS Office (EXCEL)", "Прямая печать", "OpenOffice"};
    RadioGroup1.ItemIndex(0);
    CBCom.Caption("Печать заказа на COM порт");
    Label1.Caption("Величина символьного буфера принтера (байт):");
    E_Bufer.Text("1000");
    E_Bufer.Enabled(false);
    E_Bufer.Color(ui::clBtnFace);
    CB_Section.Caption("Сортировать блюда  по секциям + сумма секции");
    CB_Section.Enabled(false);
    RG_NameZakaz.Caption("При печати чека на COM брать информацию из поля");
    RG_NameZakaz.Items() = {"Чей заказ", "Лицевой счёт"};
    RG_NameZakaz.ItemIndex(0);
    RG_NameZakaz.Enabled(false);
    CB_AutoPrint.Caption("При закрытии заказа печатать его на принтере");
    CB_SelectSab.Caption("Перед печатью заказа выбрать шаблон");
    CB_ItogPartner.Caption("Печатать в заказе итог по каждому партнёру");
    CB_BanAndroid.Caption("Запрет на закрытие и печать заказов с Андроид клиентов");
    CB_GroupStrings.Caption("Группировка одинаковых блюд при печати  === >>");
    BitBtn1.Caption("Настройка шаблонов (EXCEL)");
    BitBtn2.Caption("Настройка прямой печати");
    Button1.Caption("Настройка COM");
    Button2.Caption("Дополнительно");
    BtnClearTurn.Caption("Очередь документов");
}
