/*
 * Shows the account list of the Form_ItogiPrint dialog in a read-only grid by borrowing that
 * form's data source, so the row picked here is already the current row there and nothing is
 * copied back on OK.
 */
#include "accounts/Unit_SelectLS.h"

#include "accounts/Unit_ItogiPrint.h"
#include "core/Unit_Main.h"

TForm_SelectLS* Form_SelectLS = nullptr;

TForm_SelectLS::TForm_SelectLS() : ui::Form("Form_SelectLS") {
    Caption("Выбор лицевого счёта");
    Grid1.Columns().Add("FIO", "Наименование лицевого счёта", 300);
    Grid1.ReadOnly(true);
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    OnShow = ui::method(this, &TForm_SelectLS::FormShow);
    Grid1.OnDblClick = ui::method(this, &TForm_SelectLS::Grid1DblClick);
    Layout();
}

void TForm_SelectLS::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 400, 380);
    L::Fill(Grid1, L::Margin, L::ButtonHeight + L::Gap);
    L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}

void TForm_SelectLS::FormShow(ui::Object&) {
    // Bound on showing, since the other form may not exist yet at construction; later shows keep
    // the binding.
    if (Form_ItogiPrint && Grid1.DataSource() != &Form_ItogiPrint->DS) Grid1.DataSource(&Form_ItogiPrint->DS);
}

// Goes through the button, so a disabled OK also blocks the double click.
void TForm_SelectLS::Grid1DblClick(ui::Object&) { BitBtn1.ClickIfEnabled(); }
