/*
 * Gathers the filter for the list of deferred payments and applies none of it itself; the controls
 * simply hold the choices. FormShow derives the enabled fields from the check boxes, both on
 * showing and on a click of either "all" box. Typing restarts a timer whose tick reloads the
 * account list in QLS. OK checks the dates and then ends the dialog through a hidden button.
 */
#include "accounts/Unit_FindLSSmena.h"

#include "accounts/AccountSearch.h"
#include "core/Unit_Main.h"
#include "platform/text/datetime.h"

TForm_FindLSSmena* Form_FindLSSmena = nullptr;

namespace {

// Enabling and colour change together, so a field that cannot be used also looks grey.
void Paint(ui::Control& c, bool on) {
    c.Enabled(on);
    c.Color(on ? ui::clWindow : ui::clBtnFace);
}

}  // namespace

TForm_FindLSSmena::TForm_FindLSSmena() : ui::Form("Form_FindLSSmena") {
    Caption("Поиск отложенных платежей");
    L_Dates.Caption("Период открытия заказов");
    Start_Date.Date(text::today());
    Stop_Date.Date(text::today());
    CB_AllDates.Caption("Все даты");
    // Both "all" boxes start checked, so the first show has the date and name fields disabled.
    CB_AllDates.Checked(true);
    L_Names.Caption("Имя лицевого счёта");
    GridLS.DataSource(&DSLS);
    GridLS.ReadOnly(true);
    GridLS.Columns().Add("FIO", "Имя лицевого счёта", 260);
    CB_AllNames.Caption("Все имена");
    CB_AllNames.Checked(true);
    CB_Context.Caption("Контекст");
    // The search compares the typed text as VARCHAR(100).
    E_Context.MaxLength(100);
    RGSort.Caption("Сортировать в очерёдности :");
    RGSort.Items() = {"Дата, Имя", "Имя, Дата"};
    RGSort.ItemIndex(0);
    BitBtn1.Caption("OK");
    BitBtn1.Default(true);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    BitBtn2.ModalResult(ui::mrCancel);
    // BitBtn1 has no modal result, so a refused date range keeps the window open; this button
    // carries mrOk after the check.
    BitBtn3.ModalResult(ui::mrOk);
    BitBtn3.Visible(false);
    Timer1.Enabled(false);
    Timer1.Interval(500);

    OnCreate = ui::method(this, &TForm_FindLSSmena::FormCreate);
    OnShow = ui::method(this, &TForm_FindLSSmena::FormShow);
    OnHide = ui::method(this, &TForm_FindLSSmena::FormHide);
    CB_AllDates.OnClick = ui::method(this, &TForm_FindLSSmena::FormShow);
    CB_AllNames.OnClick = ui::method(this, &TForm_FindLSSmena::FormShow);
    CB_Context.OnClick = ui::method(this, &TForm_FindLSSmena::CB_ContextClick);
    E_Context.OnKeyUp = ui::method(this, &TForm_FindLSSmena::E_ContextKeyUp);
    Timer1.OnTimer = ui::method(this, &TForm_FindLSSmena::Timer1Timer);
    BitBtn1.OnClick = ui::method(this, &TForm_FindLSSmena::BtnOkClick);
    Layout();
}

void TForm_FindLSSmena::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

void TForm_FindLSSmena::FormShow(ui::Object&) {
    // Only a closed list is opened, so a further show or a click on an "all" box keeps the
    // accounts found before.
    if (!QLS.Active()) accounts::OpenAllAccounts(QLS);
    const bool dates = !CB_AllDates.Checked();
    Paint(Start_Date, dates);
    Paint(Stop_Date, dates);
    const bool names = !CB_AllNames.Checked();
    Paint(GridLS, names);
    Paint(CB_Context, names);
    // The text field needs both conditions: with all names chosen it stays disabled even if the
    // context box is checked.
    Paint(E_Context, names && CB_Context.Checked());
}

void TForm_FindLSSmena::CB_ContextClick(ui::Object&) {
    const bool context = CB_Context.Checked();
    // The box is itself disabled while all names are chosen, so for a user's click its own state
    // is enough here.
    Paint(E_Context, context);
    if (!context) accounts::OpenAllAccounts(QLS);
}

void TForm_FindLSSmena::E_ContextKeyUp(ui::Object&, int&, ui::ShiftState) {
    GridLS.Color(ui::clBtnFace);
    // Switching off and on restarts the interval, so a run of keys gives one search after the last
    // of them.
    Timer1.Enabled(false);
    Timer1.Enabled(true);
}

void TForm_FindLSSmena::Timer1Timer(ui::Object&) {
    Timer1.Enabled(false);
    // The box is read at the tick, as it may have been cleared since the key was released.
    if (CB_Context.Checked())
        accounts::OpenAccountsContaining(QLS, E_Context.Text());
    else
        accounts::OpenAllAccounts(QLS);
    GridLS.Color(ui::clWindow);
}

void TForm_FindLSSmena::BtnOkClick(ui::Object&) {
    if (Stop_Date.Date() < Start_Date.Date()) {
        ui::ShowMessage("Дата начала периода не может быть больше даты конца периода !");
        // With all dates chosen the field is disabled and cannot take the focus.
        if (Showing() && Start_Date.Enabled()) Start_Date.SetFocus();
        return;
    }
    BitBtn3.Click();
}

void TForm_FindLSSmena::FormHide(ui::Object&) {
    // A search still waiting must not run once the window is hidden.
    Timer1.Enabled(false);
    // Leaving by cancel skips the check in BtnOkClick, so a reversed range is put right here: from
    // the 10th to the 5th becomes the 5th to the 5th.
    if (Stop_Date.Date() < Start_Date.Date()) Start_Date.Date(Stop_Date.Date());
}

void TForm_FindLSSmena::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 420, 470);
    const int w = Width() - 2 * L::Margin;
    constexpr int dateW = 130;
    int y = L::Column({&L_Dates}, L::Margin, L::Margin, w, L::LabelHeight) + 2;
    L::Cells({{&Start_Date, dateW}, {&Stop_Date, dateW}, {&CB_AllDates, w - 2 * dateW - 2 * L::Gap}}, L::Margin, y,
             L::FieldHeight);
    y += L::FieldHeight + L::Gap;
    y = L::Column({&L_Names}, L::Margin, y, w, L::LabelHeight) + 2;
    L::Cells({{&CB_AllNames, 120}, {&CB_Context, 100}, {&E_Context, w - 220 - 2 * L::Gap}}, L::Margin, y,
             L::FieldHeight);
    y += L::FieldHeight + L::Gap;
    // Counted from the bottom edge, so the grid fills the space between the name row and the sort
    // box.
    const int sortTop = Height() - L::Margin - L::ButtonHeight - L::Gap - 62;
    L::Column({&GridLS}, L::Margin, y, w, sortTop - L::Gap - y);
    L::Column({&RGSort}, L::Margin, sortTop, w, 62);
    L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}
