#include "orders/Unit_Alarm.h"

TForm_Alarm* Form_Alarm = nullptr;

TForm_Alarm::TForm_Alarm() : ui::Form("Form_Alarm") {
    Edit1.Text("4");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
