/*
 * Sets up a dialog offering three groupings, closed by OK or Cancel; the choice is the item index
 * of RadioGroup1.
 */
#include "accounts/Unit_Vib.h"

#include "core/Unit_Main.h"

TForm_Vib* Form_Vib = nullptr;

TForm_Vib::TForm_Vib() : ui::Form("Form_Vib") {
    Caption("Выбор отчёта");
    BorderStyle(ui::BorderStyle::Dialog);
    RadioGroup1.Caption("Как производить группировку");
    // The order gives ItemIndex its meaning: 0 by account, 1 by partner, 2 by information text and
    // account.
    RadioGroup1.Items() = {"По лицевым счетам", "По партнёрам", "По доп.информации и лицевым счетам"};
    RadioGroup1.ItemIndex(0);
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    Layout();
}

void TForm_Vib::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 400, 150);
    L::Column({&RadioGroup1}, L::Margin, L::Margin, Width() - 2 * L::Margin, 80);
    L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}
