#include "orders/Unit_Vibor.h"

TForm_Vibor* Form_Vibor = nullptr;

TForm_Vibor::TForm_Vibor() : ui::Form("Form_Vibor") {
    E_Context.Enabled(false);
    E_Context.Color(ui::clBtnFace);
    E_Klava.ReadOnly(true);
    BtnAdd.Caption("Добавить в заказ");
    BtnDelete.Caption("Удалить из заказа");
    BtnPlus.Caption("К-во");
    BtnPrintSection.Caption("Секции");
    BitBtn13.Caption("Поиск");
    BitBtn14.Caption("Выбор");
    BtnExit.ModalResult(ui::mrOk);
    Btn_ScreenSaver.ModalResult(ui::mrCancel);
    TimerOpenStr.Enabled(false);
    TimerOpenStr.Interval(350);
}
