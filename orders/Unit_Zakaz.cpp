#include "orders/Unit_Zakaz.h"

TForm_Zakaz* Form_Zakaz = nullptr;

TForm_Zakaz::TForm_Zakaz() : ui::Form("Form_Zakaz") {
    Caption("Заказ");
    Label1.Caption("Используйте: Tab,  Insert,  Delete,  Esc,  +,  -,  цифры, стрелки,  двойной клик мышкой");
    CB_EnableSkidka.Caption("Скидки разрешены");
    Btn_Add.Caption("Добавить");
    BtnDel.Caption("Удалить");
    BtnClose.Caption("Закрыть заказ");
    BtnPrint.Caption("Печать заказа");
    BtnPrintSection.Caption("Секции");
    BtnExit.Caption("Выход");
    BtnExit.ModalResult(ui::mrOk);
    Btn_ScreenSaver.ModalResult(ui::mrCancel);
    Btn_ScreenSaver.Cancel(true);
    Btn_Nacenka.Caption("Наценка");
    Btn_SkidSumm.Caption("Скидка суммой");
    BtnLS.Caption("На лицевой счёт");
    BtnOtlog.Caption("Отложенный платёж");
    Btn05.Caption("0,5");
    Btn_Vibor.Caption("Выбор");
    BitBtn1.Caption("Время");
    E_Klava.ReadOnly(true);
    Btn_Zero.Caption("0");
    Btn_Zero.Tag(0);
    Btn_One.Caption("1");
    Btn_One.Tag(1);
    Btn_Two.Caption("2");
    Btn_Two.Tag(2);
    Btn_Three.Caption("3");
    Btn_Three.Tag(3);
    Btn_Four.Caption("4");
    Btn_Four.Tag(4);
    Btn_Five.Caption("5");
    Btn_Five.Tag(5);
    Btn_Six.Caption("6");
    Btn_Six.Tag(6);
    Btn_Seven.Caption("7");
    Btn_Seven.Tag(7);
    Btn_Eight.Caption("8");
    Btn_Eight.Tag(8);
    Btn_Nine.Caption("9");
    Btn_Nine.Tag(9);
    Btn_Koma.Caption(",");
    Btn_Kod.Caption("K");
    Btn_Sdacha.Caption("Сдача");
    QLS_NAC.SQL = {"SELECT USE_NAC FROM LS WHERE KOD = :K"};
    QReadZakaz.SQL = {"SELECT PRINT FROM ZAKAZ WHERE KOD = :KD"};
}
