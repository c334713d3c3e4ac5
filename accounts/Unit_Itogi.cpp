#include "accounts/Unit_Itogi.h"

TForm_Itogi* Form_Itogi = nullptr;

TForm_Itogi::TForm_Itogi() : ui::Form("Form_Itogi") {
    Caption("Итоги смен");
    CB_DateExist.Caption("Показывать в таблице дату");
    CB_DateExist.Font().Color(ui::clBlue);
    Image1.Hint("Передача итогов в программу учёта");
    Label1.Caption("Передача итогов в программу учёта");
    Timer_Open_Zakaz.Enabled(false);
    Timer_Open_Zakaz.Interval(380);
}
