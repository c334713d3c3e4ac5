/*
 * Lets one user be picked from the staff list, or all of them at once. The grid shows the data
 * module's DSPerson, so moving through it moves that shared source, and CB_All decides whether the
 * grid can be used.
 */
#include "core/Unit_User.h"

#include "core/Unit_Base.h"
#include "core/Unit_Sutki.h"
#include "platform/ui/layout.h"

TForm_User* Form_User = nullptr;

TForm_User::TForm_User() : ui::Form("Form_User") {
    Caption("Выбор пользователя");
    SetBounds(0, 0, 420, 360);
    Grid_User.SetBounds(8, 8, 396, 250);
    Grid_User.RowSelect(true);
    Grid_User.Columns().Add("FIO", "Ф. И. О.", 220);
    Grid_User.Columns().Add("LOGIN", "Логин", 150);
    CB_All.Caption("Выбрать данные за всех пользователей");
    CB_All.SetBounds(8, 266, 396, 20);
    CB_All.Checked(true);
    // Set by hand to match the ticked box, as the click handler is not connected yet.
    Grid_User.Enabled(false);
    Grid_User.Color(ui::clBtnFace);
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    OnCreate = ui::method(this, &TForm_User::FormCreate);
    OnShow = ui::method(this, &TForm_User::FormShow);
    CB_All.OnClick = ui::method(this, &TForm_User::CB_AllClick);
    // OK and Cancel at the bottom right.
    ui::layout::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}

void TForm_User::FormCreate(ui::Object&) { ScaleByScreenHeight(*this); }

// Attached at each showing rather than at creation, and skipped while Form_Base is still null.
void TForm_User::FormShow(ui::Object&) {
    // The data module comes after this window at start-up.
    if (Form_Base) Grid_User.DataSource(&Form_Base->DSPerson);
}

void TForm_User::CB_AllClick(ui::Object&) {
    const bool all = CB_All.Checked();
    Grid_User.Enabled(!all);
    Grid_User.Color(all ? ui::clBtnFace : ui::clWindow);
}
