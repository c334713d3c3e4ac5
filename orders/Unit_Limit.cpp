/*
 * Shows the dish groups and the dishes of the current one, and writes a new LIMIT for the current
 * dish. Moving between groups or typing in the search field does not query at once: the change
 * goes through DishReload with TimerOpenStr, and the timer's tick runs either the group query or
 * the search, depending on CB_Context. Both buttons end in WriteLimit, which updates MENU_STR and
 * reopens QStr at the same dish. QGroup is read but not opened here, so it must be open, with KOD
 * and KOD_SPISOK_MENU, before dishes can be fetched; hiding the form closes both queries.
 */
#include "orders/Unit_Limit.h"

#include "core/Amounts.h"
#include "core/Unit_Main.h"

#include "core/Unit_Base.h"
#include "orders/OrderData.h"
#include "orders/Unit_Kolvo.h"
#include "platform/text/format.h"

using namespace orders;

TForm_Limit* Form_Limit = nullptr;

TForm_Limit::TForm_Limit() : ui::Form("Form_Limit") {
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    Caption("Редактирование лимитов");
    Grid_Group.Columns().Add("NAME_GROUP", "Наименование группы", 200);
    Grid_Str.Columns().Add("NAME", "Наименование блюда", 200);
    Grid_Str.Columns().Add("CENA", "Цена", 60).DisplayFormat(core::MoneyFormat);
    Grid_Str.Columns().Add("LIMIT", "Лимит", 60);
    Grid_Group.DataSource(&DSGroup);
    Grid_Str.DataSource(&DSStr);
    CB_Context.Caption("Контекстный поиск");
    E_Context.Enabled(false);
    E_Context.Color(ui::clBtnFace);
    BtnPlus.Caption("     Количество");
    BtnClear.Caption("Убрать лимит");
    BtnExit.Caption("Выход");
    BtnExit.ModalResult(ui::mrOk);
    BtnExit.Cancel(true);
    TimerOpenStr.Enabled(false);
    TimerOpenStr.Interval(350);

    Layout();
    OnShow = ui::method(this, &TForm_Limit::FormShow);
    OnHide = ui::method(this, &TForm_Limit::FormHide);
    TimerOpenStr.OnTimer = ui::method(this, &TForm_Limit::TimerOpenStrTimer);
    CB_Context.OnClick = ui::method(this, &TForm_Limit::CB_ContextClick);
    E_Context.OnKeyUp = ui::method(this, &TForm_Limit::E_ContextKeyUp);
    E_Context.OnKeyDown = ui::method(this, &TForm_Limit::E_ContextKeyDown);
    BtnPlus.OnClick = ui::method(this, &TForm_Limit::BtnPlusClick);
    // Copies the handler assigned just above, so it has to stay after that assignment.
    Grid_Str.OnDblClick = BtnPlus.OnClick;
    BtnClear.OnClick = ui::method(this, &TForm_Limit::BtnClearClick);
    // A double click runs the timer's handler at once, without waiting for the interval.
    Grid_Group.OnDblClick = [this](ui::Object& s) { TimerOpenStrTimer(s); };
    QGroup.BeforeScroll = [this](db::Query& q) { QGroupBeforeScroll(q); };
    QGroup.AfterScroll = [this](db::Query& q) { QGroupAfterScroll(q); };
}

void TForm_Limit::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 640, 480);
    L::Cells({{&CB_Context, 160}, {&E_Context, 456}}, L::Margin, L::Margin, L::FieldHeight);
    const int bar = L::ButtonsBottomRight(*this, {&BtnPlus, &BtnClear, &BtnExit}, 130);
    const int top = L::Margin + L::FieldHeight + L::Gap, height = bar - L::Gap - top;
    Grid_Group.SetBounds(L::Margin, top, 230, height);
    // The grid ends at 246 + 386 = 632, which leaves 8 of the form's 640 at the right.
    Grid_Str.SetBounds(246, top, 386, height);
}

// Scrolls raised while the form is hidden leave the dish query and the timer alone.
void TForm_Limit::QGroupBeforeScroll(db::Query& q) {
    if (Showing()) DishReload{QStr, Grid_Str, TimerOpenStr}.BeforeGroupMove(q);
}

void TForm_Limit::QGroupAfterScroll(db::Query&) {
    if (Showing()) DishReload{QStr, Grid_Str, TimerOpenStr}.Hold();
}

// Stops the timer first, so a pending tick does not run the same query again. STATUS > '0' leaves
// closed dishes out. Without a group row the key is bound as 0 and the query still opens.
void TForm_Limit::OpenDishes() {
    TimerOpenStr.Enabled(false);
    QStr.Close();
    QStr.SQL = {"Select * from MENU_STR WHERE KOD_MENU_GROUP = :KMG AND STATUS > '0' ORDER BY NAME"};
    QStr.ParamByName("KMG").AsInt64(HasRow(QGroup) ? QGroup.FieldByName("KOD").AsInt64() : 0);
    QStr.Open();
    Grid_Str.Enabled(true);
    Grid_Str.Color(ui::clWindow);
}

void TForm_Limit::FormShow(ui::Object&) {
    CB_Context.Checked(false);
    E_Context.Text("");
    E_Context.Enabled(false);
    E_Context.Color(ui::clBtnFace);
}

void TForm_Limit::FormHide(ui::Object&) {
    TimerOpenStr.Enabled(false);
    QGroup.Close();
    QStr.Close();
}

// Even a search needs a current group row, because the menu to search is taken from it.
void TForm_Limit::TimerOpenStrTimer(ui::Object&) {
    TimerOpenStr.Enabled(false);
    if (!HasRow(QGroup)) return;
    if (!CB_Context.Checked()) return OpenDishes();
    QStr.Close();
    QStr.SQL = {"Select * from MENU_STR WHERE KOD_MENU = :KM AND STATUS > '0' AND UPPER(NAME) CONTAINING UPPER(:T)"};
    // The key of the menu, not of the group: the search covers dishes of all the menu's groups.
    QStr.ParamByName("KM").AsInt64(QGroup.FieldByName("KOD_SPISOK_MENU").AsInt64());
    QStr.ParamByName("T").AsString(E_Context.Text());
    QStr.Open();
    Grid_Str.Enabled(true);
    Grid_Str.Color(ui::clWindow);
}

void TForm_Limit::CB_ContextClick(ui::Object& Sender) {
    const bool on = CB_Context.Checked();
    Grid_Group.Enabled(!on);
    Grid_Group.Color(on ? ui::clBtnFace : ui::clWindow);
    E_Context.Enabled(on);
    E_Context.Color(on ? ui::clWindow : ui::clBtnFace);
    // On a hidden form the box changes just the controls' look and state; no query runs.
    if (!Showing()) return;
    TimerOpenStrTimer(Sender);
}

void TForm_Limit::E_ContextKeyUp(ui::Object&, int& Key, ui::ShiftState) {
    // 38 and 40 are the Up and Down arrows, which do not change the text and so ask for no new
    // search.
    if (Key != 38 && Key != 40) DishReload{QStr, Grid_Str, TimerOpenStr}.Hold();
}

// Holding the timer from the key press on keeps a query from starting in the middle of typing.
void TForm_Limit::E_ContextKeyDown(ui::Object&, int&, ui::ShiftState) {
    TimerOpenStr.Enabled(false);
    Grid_Str.Color(ui::clBtnFace);
}

void TForm_Limit::BtnPlusClick(ui::Object&) {
    if (!HasRow(QStr)) return;
    const db::Field& limit = QStr.FieldByName("LIMIT");
    Form_Kolvo->E_Name.Text(QStr.FieldByName("NAME").AsString());
    // A dish without a limit opens as 0.00, the same as a real zero; a limit of 2.5 opens as 2.50.
    Form_Kolvo->E_Kolvo.Text(text::format_float("0.00", limit.IsNull() ? 0.0 : limit.AsFloat()));
    if (Form_Kolvo->ShowModal() == ui::mrOk) SaveLimit();
}

// Reads the dialog's field after it has closed. Text that is not a number is reported and nothing
// is written.
void TForm_Limit::SaveLimit() {
    double v = 0.0;
    if (!text::try_str_to_float(Form_Kolvo->E_Kolvo.Text(), v)) {
        Inform("Количество должно быть числом !");
        return;
    }
    WriteLimit(db::Value(v));
}

void TForm_Limit::BtnClearClick(ui::Object&) {
    if (!HasRow(QStr)) return;
    // An empty Value is NULL and takes the limit off, which differs from writing 0.
    WriteLimit(db::Value());
}

void TForm_Limit::WriteLimit(const db::Value& limit) {
    // Read before the write, because the reopened query needs it to find the dish again.
    const std::int64_t kod = QStr.FieldByName("KOD").AsInt64();
    WriteUnit([&] {
        db::Query& w = WriteStatement({"UPDATE MENU_STR SET LIMIT = :K WHERE KOD = :KOD"});
        // std::get throws when the value holds another type, so callers pass either a double or an
        // empty Value.
        if (limit.IsNull())
            w.ParamByName("K").Clear();
        else
            w.ParamByName("K").AsFloat(std::get<double>(limit.get()));
        w.ParamByName("KOD").AsInt64(kod);
        w.ExecSQL();
    });
    ReopenAt(QStr, kod);
}

TForm_Limit::~TForm_Limit() {
    // The grids go after the sources declared behind them.
    Grid_Group.DataSource(nullptr);
    Grid_Str.DataSource(nullptr);
}
