/*
 * Presents a list of templates to choose from: the grid shows the rows of Q through DS, and a cell
 * handler marks the default ones. Q is not opened here, so the list stays empty until the form's
 * user opens it.
 */
#include "printing/Unit_SelectSab.h"

#include "core/Unit_Main.h"
#include "platform/ui/prologue.h"

TForm_SelectSab* Form_SelectSab = nullptr;

TForm_SelectSab::TForm_SelectSab() : ui::Form("Form_SelectSab") {
    OnCreate = [this](ui::Object&) {
        ScaleFormToScreen(*this);
        ui::CenterOnScreen(*this);
    };
    Caption("Выбор шаблона");
    Grid1.Columns().Add("NAME_SHABLON", "Имя шаблона", 340);
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    Grid1.DataSource(&DS);
    Grid1.OnGetCellParams = ui::method(this, &TForm_SelectSab::Grid1GetCellParams);
    Layout();
}

void TForm_SelectSab::Grid1GetCellParams(ui::Object&, ui::CellParams& p) {
    // A closed query, a row outside the records or a result without DEFAUL leaves the cell's font
    // as it was.
    if (!Q.Active() || p.Row < 0 || p.Row >= Q.RecordCount() || !Q.FindField("DEFAUL")) return;
    if (Q.FieldByName("DEFAUL").AsIntegerAt(p.Row) == 1) p.Font.Style(p.Font.Style() | ui::fsBold);
}

void TForm_SelectSab::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 400, 360);
    L::Fill(Grid1, L::Margin, L::ButtonHeight + L::Gap);
    L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}
