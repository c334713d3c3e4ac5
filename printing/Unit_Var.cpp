/*
 * Builds a small fixed window whose label tells the user where template variables are set, with OK
 * and Cancel buttons below it.
 */
#include "printing/Unit_Var.h"

#include "core/Unit_Main.h"

TForm_Var* Form_Var = nullptr;

TForm_Var::TForm_Var() : ui::Form("Form_Var") {
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    Caption("Переменные шаблона");
    L_Info.AutoSize(false);
    L_Info.WordWrap(true);
    L_Info.Caption("Переменные шаблона задаются в окне \"Настройка шаблонов печати\": выберите шаблон, затем "
                   "переменную в его списке.");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    Layout();
}

void TForm_Var::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 320, 140);
    const int buttonsTop = L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
    // The label starts one margin down, so taking two margins off buttonsTop leaves one margin
    // free above the buttons.
    L_Info.SetBounds(L::Margin, L::Margin, clientRect().width() - 2 * L::Margin, buttonsTop - 2 * L::Margin);
}
