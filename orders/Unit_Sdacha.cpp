#include "orders/Unit_Sdacha.h"

TForm_Sdacha* Form_Sdacha = nullptr;

TForm_Sdacha::TForm_Sdacha() : ui::Form("Form_Sdacha") {
    Caption("Расчёт сдачи");
    Btn_Exit.ModalResult(ui::mrCancel);
}
