#include "orders/Unit_Klaviatura.h"

TForm_Klaviatura* Form_Klaviatura = nullptr;

TForm_Klaviatura::TForm_Klaviatura() : ui::Form("Form_Klaviatura") {
    Caption("Виртуальная клавиатура");
    E_Nabor.ReadOnly(true);
    E_Klava.ReadOnly(true);
    BitBtn12.Caption("OK");
    Btn_Section.Caption("Секции");
    BtnExit.ModalResult(ui::mrCancel);
}
