#include "orders/Unit_Menu.h"

TForm_Menu* Form_Menu = nullptr;

TForm_Menu::TForm_Menu() : ui::Form("Form_Menu") {
    Caption("Обслуживание меню");
    Label1.Caption("Принять меню из\r\"Merovik\"");
    Timer_Open_Group.Enabled(false);
    Timer_Open_Group.Interval(380);
    Timer_Open_Var.Enabled(false);
    Timer_Open_Var.Interval(400);
}
