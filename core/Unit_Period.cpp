/*
 * Lets the user choose between one shift and a range of dates, and shows the date fields only for
 * the range. The dialog does no deleting itself: its caller reads the radio group and the dates
 * after OK.
 */
#include "core/Unit_Period.h"

#include "core/Unit_Main.h"
#include "platform/ui/layout.h"

TForm_Period* Form_Period = nullptr;

TForm_Period::TForm_Period() : ui::Form("Form_Period") {
    Caption("Удаление смен");
    SetBounds(0, 0, 330, 200);
    RadioGroup1.SetBounds(8, 8, 310, 50);
    RadioGroup1.Columns(2);
    RadioGroup1.Items() = {"Выбраная смена", "За период"};
    Label1.Caption("Начало периода");
    Label1.SetBounds(8, 66, 150, 16);
    DateStart.SetBounds(8, 84, 150, 24);
    Label2.Caption("Конец периода");
    Label2.SetBounds(168, 66, 150, 16);
    DateEnd.SetBounds(168, 84, 150, 24);
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    OnCreate = ui::method(this, &TForm_Period::FormCreate);
    OnShow = ui::method(this, &TForm_Period::FormShow);
    RadioGroup1.OnClick = ui::method(this, &TForm_Period::RadioGroup1Click);
    // OK and Cancel at the bottom right.
    ui::layout::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}

void TForm_Period::FormCreate(ui::Object&) {
    CommonFormPrologue(*this);
    // Later showings keep the dates last chosen.
    DateStart.DateTime(text::date_of(text::now()));
    DateEnd.DateTime(text::date_of(text::now()));
}

void TForm_Period::FormShow(ui::Object&) {
    // Each showing goes back to the first choice. The handler is then called directly, so the date
    // fields are hidden without relying on the assignment to raise a click.
    RadioGroup1.ItemIndex(0);
    RadioGroup1Click(RadioGroup1);
}

void TForm_Period::RadioGroup1Click(ui::Object&) {
    // The choice is known by position, so replaced item texts must keep the period second, at
    // index 1.
    const bool period = RadioGroup1.ItemIndex() == 1;
    for (ui::Control* c : {static_cast<ui::Control*>(&Label1), static_cast<ui::Control*>(&DateStart),
                           static_cast<ui::Control*>(&Label2), static_cast<ui::Control*>(&DateEnd)})
        c->Visible(period);
}

// Only the two choices and the caption are put back; other properties a borrower changes stay
// changed.
void TForm_Period::RestoreShiftDeletionLabels() {
    RadioGroup1.Items() = {"Выбранная смена", "За период"};
    Caption("Удаление смен");
}
