#include "orders/Unit_Itog.h"

TForm_Itog* Form_Itog = nullptr;

TForm_Itog::TForm_Itog() : ui::Form("Form_Itog") {
    Caption("Итоги смены");
    GroupBox1.Caption("Все заказы");
    Edit1.ReadOnly(true);
    Edit2.ReadOnly(true);
    Edit3.ReadOnly(true);
    Edit4.ReadOnly(true);
    GroupBox2.Caption("Закрытые заказы");
    Edit5.ReadOnly(true);
    Edit6.ReadOnly(true);
    Edit7.ReadOnly(true);
    Edit8.ReadOnly(true);
    Btn_Print.Caption("Печать итогов открытой смены");
    CB_PrtItog.Caption("Разрешить сотрудникам печатать итоги смены.");
}
