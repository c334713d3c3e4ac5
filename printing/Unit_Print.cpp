#include "printing/Unit_Print.h"

#include "printing/LeaveButton.h"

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
    GroupBox2.Caption("Параметры переменных шаблона");
    GridSpis.Columns().Add("NAME_SPISOK", "Наименование формы печати", 184);
    GridForms.Columns().Add("NAME_SHABLON", "Наименование шаблона", 184);
    GridVar.Columns().Add("NAME", "Наименование переменной", 172);
    BtnNewSab.Caption("Копия шаблона");
    BtnDelete.Caption("Удалить");
    LeaveButton(BtnExit, "Выход", ui::mrCancel);
    Btn_Constructor.Caption("Конструктор");
    BitBtn1.Caption("Справка");
    Layout();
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

void TForm_Print::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 780, 540);
    // Lists and templates on the left, the template's parameters over its
    // variables in the middle, the commands in a column on the right.
    constexpr int listW = 200, buttonW = 130, varW = 184;
    const int buttonX = Width() - L::Margin - buttonW;
    const int midX = L::Margin + listW + L::Gap;
    const int midW = buttonX - L::Gap - midX;
    const int bottom = Height() - L::Margin - L::LabelHeight - L::Gap;  // the edited mark below
    L::Cells({{&GridSpis, listW}}, L::Margin, L::Margin, 150);
    const int formsTop = L::Margin + 150 + L::Gap;
    L::Cells({{&GridForms, listW}}, L::Margin, formsTop, bottom - formsTop);
    L::Cells({{&GroupBox1, midW}}, midX, L::Margin, 200);
    const int varTop = L::Margin + 200 + L::Gap;
    L::Cells({{&GridVar, varW}, {&GroupBox2, midW - varW - L::Gap}}, midX, varTop, bottom - varTop);
    L::Column({&BtnNewSab, &BtnDelete, &BtnSave, &BtnCancel, &Btn_Constructor, &Btn_ExpImp, &BitBtn1}, buttonX,
              L::Margin, buttonW, L::ButtonHeight);
    L::Cells({{&BtnExit, buttonW}}, buttonX, Height() - L::Margin - L::ButtonHeight, L::ButtonHeight);
    L::Cells({{&L_Show_Edit, 240}}, L::Margin, Height() - L::Margin - L::LabelHeight, L::LabelHeight);
}
