#include "printing/Unit_Print.h"

TForm_Print* Form_Print = nullptr;

TForm_Print::TForm_Print() : ui::Form("Form_Print") {
    Caption("Настройка шаблонов печати");
    L_Show_Edit.Caption("Внесены измененения в шаблон");
    L_Show_Edit.Visible(false);
    L_Show_Edit.Font().Color(ui::clRed);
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
    Timer_Open_Forms.OnTimer = ui::method(this, &TForm_Print::Timer_Open_FormsTimer);
    Timer_Open_Var.OnTimer = ui::method(this, &TForm_Print::Timer_Open_VarTimer);
}

void TForm_Print::SE() {
    Edited = true;
    L_Show_Edit.Visible(true);
    BtnSave.Enabled(true);
    BtnCancel.Enabled(true);
}

void TForm_Print::HE() {
    Edited = false;
    L_Show_Edit.Visible(false);
    BtnSave.Enabled(false);
    BtnCancel.Enabled(false);
}

void TForm_Print::Zap_Forma() { HE(); }

void TForm_Print::Zap_Var() { HE(); }

void TForm_Print::Timer_Open_FormsTimer(ui::Object&) {
    Timer_Open_Forms.Enabled(false);
    Timer_Open_Var.Enabled(false);
}

void TForm_Print::Timer_Open_VarTimer(ui::Object&) { Timer_Open_Var.Enabled(false); }
