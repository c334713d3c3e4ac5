#include "orders/Unit_Monitor.h"

TForm_Monitor* Form_Monitor = nullptr;

TForm_Monitor::TForm_Monitor() : ui::Form("Form_Monitor") {
    Caption("Настройки лимитов");
    GroupBox1.Caption("Лимиты на количество блюд можно вводить");
    CheckBox1.Caption("С кухонного монитора");
    CheckBox2.Caption("В окне смены");
    CheckBox3.Caption("Минимальный лимит");
    Edit1.Enabled(false);
    Edit1.Color(ui::clBtnFace);
    CheckBox4.Caption("Время подачи на мониторе доступно");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
