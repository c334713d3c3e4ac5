/*
 * Opens a shift for the chosen menu list, chief and date or, with MenuPickOnly, just confirms the
 * choice of a list. The grids draw from the data module's shared queries: FormShow fills them, and
 * the two timer handlers reload groups and then dishes. OK asks for confirmation, takes a new key,
 * and writes the shift, its basket order and the log line inside one retried block. FormHide
 * closes the shared queries and puts the staff query back to its full list.
 */
#include "core/Unit_NewSmena.h"

#include "core/Amounts.h"
#include "platform/ui/layout.h"

#include "core/Globals.h"
#include "core/Record.h"
#include "core/RecordWriter.h"
#include "core/ShiftRules.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "platform/text/codepage.h"
#include "platform/text/format.h"

TForm_NewSmena* Form_NewSmena = nullptr;

namespace {

// OpeningLogText cuts these two texts off by length, 29 characters for the head with its final
// space and 13 for the tail. Changing either wording means changing its count there.
const char* const kConfirmHead = "Параметры открываемой смены: ";
const char* const kConfirmTail = "Вы согласны ?";

// The shift row of an opening; NUMBER_ZAKAZ starts as a literal 0.
void InsertShift(db::Query& q, std::int64_t kod, std::int32_t status, text::DateTime date, text::DateTime time,
                 std::int64_t chief, std::int64_t menu, std::int64_t menuMerov) {
    // Works in the transaction the caller has set on q and neither commits nor rolls back, so the
    // caller decides what becomes of the row.
    q.Close();
    q.SQL = {"INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, KOD_PERSON, KOD_MENU, KOD_MENU_MEROV,",
             "  KOLVO_ZAKAZOV, SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV, TAKE_FROM_LS, SEND_TO_LS, NUMBER_ZAKAZ)",
             "VALUES (:KOD, :STATUS, :DATE_OPEN, :TIME_OPEN, :KOD_PERSON, :KOD_MENU, :KOD_MENU_MEROV,",
             "  :KOLVO_ZAKAZOV, :SUMMA_ZAKAZOV, :NEW_SUMMA_ZAKAZOV, :TAKE_FROM_LS, :SEND_TO_LS, 0)"};
    q.ParamByName("KOD").AsInt64(kod);
    q.ParamByName("STATUS").AsInteger(status);
    q.ParamByName("DATE_OPEN").AsDateTime(date);
    q.ParamByName("TIME_OPEN").AsDateTime(time);
    q.ParamByName("KOD_PERSON").AsInt64(chief);
    q.ParamByName("KOD_MENU").AsInt64(menu);
    q.ParamByName("KOD_MENU_MEROV").AsInt64(menuMerov);
    q.ParamByName("KOLVO_ZAKAZOV").AsInteger(0);
    // The sums start as real zeros and not as NULL, because in SQL adding to NULL gives NULL
    // again.
    for (const char* p : {"SUMMA_ZAKAZOV", "NEW_SUMMA_ZAKAZOV", "TAKE_FROM_LS", "SEND_TO_LS"}) q.ParamByName(p).AsFloat(0.0);
    q.ExecSQL();
}

// The shift's basket order, which collects the lines deleted from orders.
R_Record BasketOrder(std::int64_t shift, std::int64_t menu, std::int64_t chief, text::DateTime date,
                     text::DateTime time) {
    // The row is built in the global SharedRecord, overwriting what it held, and handed back as a
    // copy. The 8 in Start matches the slots 0 to 7 filled below.
    R_Record& r = SharedRecord;
    r.Start("ZAKAZ", 8);
    r.Set(0, "KOD_SMENA", kFieldInteger).IntValue = shift;
    r.Set(1, "KOD_MENU", kFieldInteger).IntValue = menu;
    r.Set(2, "KOD_PERSON", kFieldInteger).IntValue = chief;
    r.Set(3, "NUMBER_ZAKAZ", kFieldInteger).IntValue = 0;
    r.Set(4, "INFO_ZAKAZ", kFieldString).StrValue = "Корзина";
    r.Set(5, "DATE_OPEN", kFieldDate).DateValue = date;
    r.Set(6, "TIME_OPEN", kFieldTime).TimeValue = time;
    r.Set(7, "STATUS", kFieldInteger).IntValue = 0;
    return r;
}

}  // namespace

// The order text goes in unchanged as the last line of the SQL, so it must be a complete ORDER BY
// clause from program text. With the box checked the WHERE line comes between the select and it.
// The query stays open even when the result is false, and callers read the lists from it.
bool OpenShiftMenuLists(const char* order) {
    db::Query& q = Form_Base->QMenuSpisok;
    q.Close();
    q.SQL.Clear();
    q.SQL.Add("Select * from SPISOK_MENU");
    if (Form_Main->CB_OnlyMerov.Checked()) q.SQL.Add("WHERE STATUS = 2");
    q.SQL.Add(order);
    q.Open();
    return !q.IsEmpty();
}

TForm_NewSmena::TForm_NewSmena() : ui::Form("Form_NewSmena") {
    Caption("Новая смена");
    SetBounds(0, 0, 790, 560);
    Label1.Caption("Сделайте выбор меню и начальника новой смены");
    Label1.Font().Color(ui::clRed);
    GridSpisok.Columns().Add("NAME_MENU", "Наименование меню", 200);
    GridSpisok.Columns().Add("DATE_MENU", "Дата", 80);
    GridGroup.Columns().Add("NAME_GROUP", "Раздел меню", 180);
    GridGroup.Columns().Add("NAME_PARTNER_MEROV_PROGRAM", "Партнёр", 100);
    // All six columns stand within the grid.
    GridStr.Columns().Add("NAME", "Блюдо", 168);
    GridStr.Columns().Add("VIHOD", "Выход", 60);
    GridStr.Columns().Add("CENA", "Цена", 60).DisplayFormat(core::MoneyFormat);
    GridStr.Columns().Add("LIMIT", "Лимит", 50);
    GridStr.Columns().Add("MAX_PERCENT", "Max%скид", 74);
    GridStr.Columns().Add("SECTION", "Секция", 50);
    JvDBGrid1.Columns().Add("FIO", "Начальник смены", 280);
    Label2.Caption("Дата открытыия смены");
    BitBtn1.Caption("OK");
    BitBtn1.Default(true);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    BitBtn3.Visible(false);
    // This hidden button is what closes the dialog as a success: BitBtn1Click presses it after the
    // shift is stored. BitBtn1 gets no modal result here, so a refused opening can leave the
    // window up.
    BitBtn3.ModalResult(ui::mrOk);
    // Both timers start switched off, and each handler switches its own off again, so one start
    // gives one reload, 350 or 400 ms later.
    Timer_Open_Group.Enabled(false);
    Timer_Open_Group.Interval(350);
    Timer_Open_Str.Enabled(false);
    Timer_Open_Str.Interval(400);
    Layout();

    OnCreate = ui::method(this, &TForm_NewSmena::FormCreate);
    OnShow = ui::method(this, &TForm_NewSmena::FormShow);
    OnHide = ui::method(this, &TForm_NewSmena::FormHide);
    BitBtn1.OnClick = ui::method(this, &TForm_NewSmena::BitBtn1Click);
    Timer_Open_Group.OnTimer = ui::method(this, &TForm_NewSmena::Timer_Open_GroupTimer);
    Timer_Open_Str.OnTimer = ui::method(this, &TForm_NewSmena::Timer_Open_StrTimer);
    // A double click runs the same handler as the timer and so loads the groups or dishes without
    // the delay.
    GridSpisok.OnDblClick = ui::method(this, &TForm_NewSmena::Timer_Open_GroupTimer);
    GridGroup.OnDblClick = ui::method(this, &TForm_NewSmena::Timer_Open_StrTimer);
    GridSpisok.OnGetCellParams = ui::method(this, &TForm_NewSmena::GridSpisokGetCellParams);
    GridGroup.OnGetCellParams = ui::method(this, &TForm_NewSmena::GridGroupGetCellParams);
    GridStr.OnGetCellParams = ui::method(this, &TForm_NewSmena::GridStrGetCellParams);
}

void TForm_NewSmena::Layout() {
    namespace L = ui::layout;
    // The lists of menus and chiefs with the date on top, the chosen menu's
    // groups and dishes below them, OK and Cancel at the bottom right.
    const int buttonsTop = L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2}, 150);
    // The lower grids begin at 230 plus the gap; their height is whatever remains above the
    // buttons.
    const int topH = 200, top = 30, lower = top + topH + L::Gap;
    for (ui::DataGrid* g : {&GridSpisok, &GridGroup, &GridStr, &JvDBGrid1}) g->RowSelect(true);
    Label1.AutoSize(false);
    Label1.SetBounds(L::Margin, 4, Width() - 2 * L::Margin, 20);
    L::Row({&GridSpisok, &JvDBGrid1}, L::Margin, top, 300, topH);
    Label2.AutoSize(false);
    L::Column({&Label2}, 2 * 300 + 3 * L::Gap, top, 150, L::LabelHeight);
    L::Column({&DateTimePicker1}, 2 * 300 + 3 * L::Gap, top + L::LabelHeight + 2, 150, L::FieldHeight);
    const int h = buttonsTop - L::Gap - lower;
    GridGroup.SetBounds(L::Margin, lower, 300, h);
    GridStr.SetBounds(L::Margin + 300 + L::Gap, lower, Width() - 2 * L::Margin - 300 - L::Gap, h);
}

void TForm_NewSmena::FormCreate(ui::Object&) {
    // Scaled like the other windows, but kept at the top left corner: the
    // dialog is nearly as large as the screen.
    CommonFormPrologue(*this);
    if (ScaleForms) SetBounds(0, 0, Width(), Height());
    // The window starts out in the shift-opening mode. Code that wants a menu pick must set the
    // flag after this handler has run, or it is reset here.
    MenuPickOnly = false;
    MarkedMenuKod = 0;
    if (Form_Base) {
        GridSpisok.DataSource(&Form_Base->DSMenuSpisok);
        GridGroup.DataSource(&Form_Base->DSMenuGroup);
        GridStr.DataSource(&Form_Base->DSMenuStr);
        JvDBGrid1.DataSource(&Form_Base->DSPerson);
    }
}

void TForm_NewSmena::FormShow(ui::Object&) {
    // In pick mode nothing is loaded or closed by this window, so whoever sets MenuPickOnly must
    // open the menu lists beforehand and look after them afterwards.
    if (MenuPickOnly || !Form_Base) return;
    // The data module is created after this window: bind the grids now.
    GridSpisok.DataSource(&Form_Base->DSMenuSpisok);
    GridGroup.DataSource(&Form_Base->DSMenuGroup);
    GridStr.DataSource(&Form_Base->DSMenuStr);
    JvDBGrid1.DataSource(&Form_Base->DSPerson);

    DateTimePicker1.DateTime(text::date_of(text::now()));
    db::Query& person = Form_Base->QPerson;
    person.Close();
    // This narrows the shared staff query for the chief's grid; FormHide sets the unfiltered text
    // again.
    person.SQL = {"SELECT * FROM PERSON WHERE STATUS_PERSON < 2 ORDER BY FIO"};
    person.Open();
    // Offers the current user as chief. OK takes whichever row is current at that moment.
    if (!person.IsEmpty()) person.Locate("KOD", db::Value(static_cast<long long>(CurrentUserKod)));

    // All three are closed before the lists are opened, so that with no menu list, where the
    // method returns early, no groups or dishes of an earlier showing remain in the grids.
    for (db::Query* q : {&Form_Base->QMenuSpisok, &Form_Base->QMenuGroup, &Form_Base->QMenuStr}) q->Close();
    OpenShiftMenuLists("ORDER BY KOD DESCENDING, STATUS");
    db::Query& lists = Form_Base->QMenuSpisok;
    if (lists.IsEmpty()) return;
    // After opening, the first row is current, the list with the highest KOD, so its groups and
    // the first group's dishes are shown at once.
    Form_Base->OpenGroups(lists.FieldByName("KOD").AsInt64());
    db::Query& groups = Form_Base->QMenuGroup;
    if (groups.Active() && !groups.IsEmpty()) Form_Base->OpenDishes(groups.FieldByName("KOD").AsInt64());
}

void TForm_NewSmena::FormHide(ui::Object&) {
    if (MenuPickOnly || !Form_Base) return;
    // Stopped before the queries close, so that no tick left from scrolling reloads groups or
    // dishes behind a hidden window.
    Timer_Open_Group.Enabled(false);
    Timer_Open_Str.Enabled(false);
    for (db::Query* q : {&Form_Base->QMenuSpisok, &Form_Base->QMenuGroup, &Form_Base->QMenuStr, &Form_Base->QPerson})
        q->Close();
    // QPerson is shared with other windows, such as the password check, which must not be left
    // with the narrowed list.
    Form_Base->QPerson.SQL = {"SELECT * FROM PERSON ORDER BY FIO"};
    Form_Base->QPerson.Open();
    if (Form_Main) Form_Main->Timer_Open_MenuTimer(*Form_Main);
}

// Reloads the groups of the current menu list, then calls the dish handler directly. That is why
// the dish timer is stopped here too: its tick would only repeat the load. Setting clWindow takes
// back the grey the data module put on the grid while the list was moving.
void TForm_NewSmena::Timer_Open_GroupTimer(ui::Object&) {
    Timer_Open_Group.Enabled(false);
    Timer_Open_Str.Enabled(false);
    if (!Form_Base) return;
    db::Query& lists = Form_Base->QMenuSpisok;
    if (!lists.Active() || lists.IsEmpty()) return;
    Form_Base->QMenuGroup.Close();
    Form_Base->OpenGroups(lists.FieldByName("KOD").AsInt64());
    GridGroup.Color(ui::clWindow);
    Timer_Open_StrTimer(*this);
}

// Loads the dishes of the current group. The grey is cleared even if there is no group to load.
void TForm_NewSmena::Timer_Open_StrTimer(ui::Object&) {
    Timer_Open_Str.Enabled(false);
    if (!Form_Base) return;
    db::Query& groups = Form_Base->QMenuGroup;
    if (groups.Active() && !groups.IsEmpty()) Form_Base->OpenDishes(groups.FieldByName("KOD").AsInt64());
    GridStr.Color(ui::clWindow);
}

void TForm_NewSmena::GridSpisokGetCellParams(ui::Object&, ui::CellParams& p) {
    // The menu of the newest shift (or of the open one, in a menu change).
    if (Form_Base->QMenuSpisok.FieldByName("KOD").AsInt64At(p.Row) != MarkedMenuKod) return;
    p.Font.Style(p.Font.Style() | ui::fsBold);
    p.Background = ui::clBtnFace;
}

void TForm_NewSmena::GridGroupGetCellParams(ui::Object&, ui::CellParams& p) {
    // A closed group.
    if (Form_Base->QMenuGroup.FieldByName("STATUS").AsStringAt(p.Row) != "1") p.Background = ui::clBtnFace;
}

void TForm_NewSmena::GridStrGetCellParams(ui::Object&, ui::CellParams& p) {
    // A closed dish.
    if (Form_Base->QMenuStr.FieldByName("STATUS").AsStringAt(p.Row) != "1") p.Background = ui::clBtnFace;
}

// Reads the current rows of both queries, so they must be open and not empty; the OK handler
// checks this before calling.
std::string TForm_NewSmena::ConfirmationText() const {
    db::Query& person = Form_Base->QPerson;
    db::Query& list = Form_Base->QMenuSpisok;
    return std::string(kConfirmHead) + " 1) Дата открытия - " + text::date_to_str(DateTimePicker1.Date()) +
           ".  2) Начальник смены \"" + person.FieldByName("FIO").AsString() + "\".  3) Использовать меню  \"" +
           list.FieldByName("NAME_MENU").AsString() + "\" от " +
           text::date_to_str(list.FieldByName("DATE_MENU").AsDateTime()) + ".  " + kConfirmTail;
}

std::string TForm_NewSmena::OpeningLogText(const std::string& confirmation) {
    // Cut by characters: the texts are Cyrillic.
    std::u32string chars = text::utf8_to_u32(confirmation);
    // With 100 characters, 58 are kept, starting at index 29. A text of 42 or fewer gives an empty
    // string; without that test the unsigned subtraction below would wrap for shorter ones.
    const std::size_t head = 29, tail = 13;
    if (chars.size() <= head + tail) return {};
    return text::u32_to_utf8(chars.substr(head, chars.size() - head - tail));
}

// Nothing is written until the user has confirmed: a missing row or a declined question returns
// with the dialog still open and no key taken.
void TForm_NewSmena::BitBtn1Click(ui::Object&) {
    if (MenuPickOnly) {
        ModalResult(ui::mrOk);
        return;
    }
    db::Query& person = Form_Base->QPerson;
    db::Query& list = Form_Base->QMenuSpisok;
    if (!person.Active() || person.IsEmpty() || !list.Active() || list.IsEmpty()) {
        ui::ShowMessage(Label1.Caption());
        return;
    }
    // Kept in a variable because the log line is later cut from the very text the user agreed to.
    const std::string confirmation = ConfirmationText();
    ui::Application& app = ui::Application::instance();
    if (app.MessageBox(confirmation, "Параметры открываемой смены", ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
        return;

    db::Query& read = Form_Base->QRead1;
    read.Close();
    // The key is drawn once, ahead of the retried block, so each attempt uses the same one.
    // Generators are not undone by a rollback, so an abandoned opening leaves a gap in the
    // numbers.
    read.SQL = {"SELECT GEN_ID(MY_GEN, 1) FROM RDB$DATABASE"};
    read.Open();
    NewShiftKod = read.FieldByName("GEN_ID").AsInt64();
    read.Close();

    // The choices and the time are copied out of the queries first, so a repeated attempt writes
    // the same values as the first.
    const std::int64_t chief = person.FieldByName("KOD").AsInt64();
    const std::int64_t menu = list.FieldByName("KOD").AsInt64();
    const std::int64_t menuMerov = list.FieldByName("KOD_MENU").AsInt64();
    const std::int32_t status = list.FieldByName("STATUS").AsInteger();
    const text::DateTime date = DateTimePicker1.Date();
    const text::DateTime time = text::time_of(text::now());

    // The test for an open shift and the insert run in one write transaction
    // behind the opening lock, so two workstations cannot both open one.
    bool anotherOpen = false;
    core::shift_rules::RetryOnConflict(Form_Base->TransactionWrite, [&] {
        // The block may run more than once, so the flag has to describe the latest attempt alone.
        anotherOpen = false;
        core::writer::StartWrite(Form_Base->TransactionWrite);
        db::Query& write = Form_Base->QWrite1;
        try {
            write.SetTransaction(Form_Base->TransactionWrite);
            // The lock must come before the test; the other way round, two workstations could both
            // find no open shift and both insert.
            core::shift_rules::LockShiftOpening(write);
            if (core::shift_rules::ShiftOpen(write)) {
                anotherOpen = true;
                // Finding an open shift is a normal outcome, not a conflict: the transaction ends
                // here and the block returns without an exception.
                Form_Base->TransactionWrite.Rollback();
                return;
            }
            InsertShift(write, NewShiftKod, status, date, time, chief, menu, menuMerov);
        } catch (...) {
            // The failed transaction is ended first, then the exception passes on to
            // RetryOnConflict, which wraps this block.
            core::writer::RollbackQuietly(&Form_Base->TransactionWrite);
            throw;
        }
        // The order carries the same NewShiftKod as the row just inserted, which ties the basket
        // to its shift.
        Form_Main->InsertRecord(BasketOrder(NewShiftKod, menu, chief, date, time));
        Form_Main->WriteLog("Новая смена", OpeningLogText(confirmation));
    });
    if (anotherOpen) {
        ui::ShowMessage("У Вас уже открыта смена !");
        // The caller must go by the modal result, since NewShiftKod already holds the drawn key
        // although no shift has it.
        ModalResult(ui::mrCancel);
        return;
    }

    db::Query& shifts = Form_Base->QSmena;
    // Reopened so that the new row is in the result; Locate then makes it the current shift.
    shifts.Close();
    shifts.Open();
    shifts.Locate("KOD", db::Value(static_cast<long long>(NewShiftKod)));
    // With both flags down, the panels no longer count as loaded once the shift has changed.
    QuickPanelLoaded = false;
    TouchPanelLoaded = false;
    BitBtn3.Click();
}
