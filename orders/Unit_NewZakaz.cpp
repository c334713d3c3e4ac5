/*
 * Gathers the choices for a new order: who serves it, a table or guest name, and the opening date
 * and time. The grid shows the shared QPerson query, whose current row is the choice of person.
 * FormShow narrows that query to part of the staff, and FormHide puts the full list back on the
 * same person, so the choice outlives the dialog. OK goes through BitBtn1Click, which checks the
 * name and then presses a hidden button to finish.
 */
#include "orders/Unit_NewZakaz.h"

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderData.h"
#include "orders/OrderWindows.h"

using namespace orders;

TForm_NewZakaz* Form_NewZakaz = nullptr;

namespace {

// Orders go to the logged-in user.
bool OnLoggedInUser() { return Form_Main->CB_SimplyZak.Checked() || Form_Main->CB_FastFood.Checked(); }

// Puts the shared query on the current user's row, whatever row the grid was on.
void WalkToLoggedInUser() {
    db::Query& p = Form_Base->QPerson;
    p.First();
    LocateKod(p, CurrentUserKod);
}

}  // namespace

TForm_NewZakaz::TForm_NewZakaz() : ui::Form("Form_NewZakaz") {
    Caption("Оформление нового заказа");
    GridPerson.Columns().Add("FIO", "Кто обслуживает", 400);
    TimeOpen.Kind(ui::DateTimeKind::Time);
    CB_Names.Style(ui::ComboBoxStyle::DropDown);
    BitBtn1.Caption("OK");
    BitBtn1.Default(true);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    BitBtn3.Kind(ui::BitBtnKind::OK);
    // Hidden: BitBtn1Click presses it from code once the checks have passed, and its OK kind ends
    // the dialog.
    BitBtn3.Visible(false);
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    OnShow = ui::method(this, &TForm_NewZakaz::FormShow);
    OnHide = ui::method(this, &TForm_NewZakaz::FormHide);
    BitBtn1.OnClick = ui::method(this, &TForm_NewZakaz::BitBtn1Click);
    CB_Names.OnEnter = ui::method(this, &TForm_NewZakaz::CB_NamesEnter);

    // Who serves above, the order's particulars below, OK and Cancel at the
    // bottom right.
    using namespace ui::layout;
    Label1.Caption("Чей заказ");
    Label2.Caption("Дата открытия");
    Label3.Caption("Время открытия");
    L_NamesHint.AutoSize(false);
    L_NamesHint.WordWrap(true);
    L_NamesHint.Caption(
        "Впишите название стола или гостя. Список названий заполняет администратор: лист \"Настройки\", "
        "кнопка \"Таблица названий\".");
    L_NamesHint.Visible(false);
    SetBounds(0, 0, 440, 0);
    GridPerson.SetBounds(Margin, Margin, 440 - 2 * Margin, 220);
    orders::FieldsDialog(*this, 440, GridPerson.Top() + GridPerson.Height() + Gap, 110,
                         {{&Label1, &CB_Names, 0, 28},
                          {nullptr, &L_NamesHint, 0, 2 * LabelHeight},
                          {&Label2, &DateOpen, 150, 28},
                          {&Label3, &TimeOpen, 150, 28}},
                         {&BitBtn1, &BitBtn2});
}

void TForm_NewZakaz::FormShow(ui::Object&) {
    if (!Form_Base || !Form_Main) return;
    if (GridPerson.DataSource() != &Form_Base->DSPerson) GridPerson.DataSource(&Form_Base->DSPerson);
    db::Query& p = Form_Base->QPerson;
    // The query is shared and may be open with the full list, so it is closed before its SQL is
    // replaced.
    p.Close();
    p.SQL = {"SELECT * FROM PERSON WHERE STATUS_PERSON < 4 ORDER BY FIO"};
    p.Open();
    p.First();
    LocateKod(p, CurrentUserKod);
    DateOpen.DateTime(text::today());
    TimeOpen.DateTime(text::now());
    CB_Names.Enabled(Form_Main->CB_NameClient.Checked());
    // When orders go to the logged-in user, the grid is only for show and the row cannot be
    // changed by hand.
    GridPerson.Enabled(!OnLoggedInUser());
    // A height of 0 or less keeps the sizes set in the constructor.
    if (const int h = OwnRowHeight(); h > 0) {
        GridPerson.RowHeight(h);
        DateOpen.Height(h);
        TimeOpen.Height(h);
        CB_Names.Height(h);
    }
    if (Form_Main->CB_FastFood.Checked() && CurrentUserStatus > kStatusChief) WalkToLoggedInUser();
    // A name is asked for: the box takes the typing, and an empty list says
    // who fills it.
    L_NamesHint.Visible(CB_Names.Enabled() && CB_Names.Items().Count() == 0);
    if (CB_Names.Enabled()) CB_Names.SetFocus();
}

// A blank name is allowed, but only after the user confirms it; declining returns before BitBtn3
// is pressed, so the dialog stays open.
void TForm_NewZakaz::BitBtn1Click(ui::Object&) {
    if (Form_Main->CB_NameClient.Checked() && CB_Names.Text().empty() &&
        !Confirm("Вы не заполнили поле \"Чей заказ\", продолжить ?", "Новый заказ"))
        return;
    if (OnLoggedInUser()) WalkToLoggedInUser();
    BitBtn3.Click();
}

void TForm_NewZakaz::CB_NamesEnter(ui::Object&) { CB_Names.DroppedDown(true); }

void TForm_NewZakaz::FormHide(ui::Object&) {
    // The data module may go before this window at exit.
    GridPerson.DataSource(nullptr);
    if (!Form_Base) return;
    db::Query& p = Form_Base->QPerson;
    // The chosen KOD is read before Close, which loses the current row; 0 stands for no row.
    const std::int64_t kod = HasRow(p) ? p.FieldByName("KOD").AsInt64() : 0;
    p.Close();
    p.SQL = {"SELECT * FROM PERSON"};
    p.Open();
    p.First();
    LocateKod(p, kod);
}
