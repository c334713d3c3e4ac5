#include "core/Unit_RG.h"

#include "core/Unit_Main.h"
#include "platform/ui/layout.h"

TForm_RG* Form_RG = nullptr;

TForm_RG::TForm_RG() : ui::Form("Form_RG") {
    Caption("Выбор");
    BorderStyle(ui::BorderStyle::Dialog);
    SetBounds(0, 0, 360, 300);
    RadioGroup1.SetBounds(12, 12, 330, 210);
    // The caller names the choice and its items; this stands until it does.
    RadioGroup1.Caption("Выберите вариант");
    RadioGroup1.Font().Height(-13);
    RadioGroup1.Font().Style(ui::fsBold);
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    OnCreate = ui::method(this, &TForm_RG::FormCreate);
    // OK and Cancel at the bottom right.
    ui::layout::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}

void TForm_RG::FormCreate(ui::Object&) { CommonFormPrologue(*this); }
