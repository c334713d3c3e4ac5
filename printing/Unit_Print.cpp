#include "printing/Unit_Print.h"

TForm_Print* Form_Print = nullptr;

TForm_Print::TForm_Print() : ui::Form("Form_Print") {
    Caption("Настройка шаблонов печати");
    GroupBox1.Caption("Общие параметры шаблона");
    BtnSave.Caption("Сохранить");
    BtnSave.Enabled(false);
    BtnCancel.Caption("Отмена");
    BtnCancel.Enabled(false);
    Btn_ExpImp.Caption("Экспорт/Импорт");
    Timer_Open_Forms.Enabled(false);
    Timer_Open_Forms.Interval(350);
    Timer_Open_Var.Enabled(false);
    Timer_Open_Var.Interval(400);
}
