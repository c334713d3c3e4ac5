// The personal accounts sheet of the main window: the accounts with the
// orders of the current account and the lines of the current order (each
// detail list reloaded by a one-shot timer after the last row change), and
// new, edit, find, open order, clear, delete and print.

#include <functional>
#include <initializer_list>
#include <string>

#include "accounts/Unit_FindLS.h"
#include "accounts/Unit_LS.h"
#include "accounts/Unit_PrintLS.h"
#include "core/Amounts.h"
#include "core/Globals.h"
#include "core/Record.h"
#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderData.h"
#include "orders/Unit_Zakaz.h"

namespace {

// Log area under which both the deletion and the clearing of an account are written.
const char* const kAccountsArea = "Лицевые счета";
// Shared by the two shift checks of the deletion, one on the shift an order belongs to and one on
// the shift that closed it.
const char* const kInOpenShiftsText =
    "Заказы выбранного лицевого счёта имеются в неудалённых сменах, лицевой счёт не может быть удалён !";

// True only for the OK button, so any other answer leaves the caller's data as it is.
bool Confirm(const std::string& text, const std::string& caption) {
    return ui::Application::instance().MessageBox(text, caption, ui::MB_OKCANCEL | ui::MB_ICONQUESTION) == ui::IDOK;
}

// std::int64_t is long on some platforms and long long on others; the cast gives db::Value the
// same type on each.
db::Value Key(std::int64_t kod) { return db::Value(static_cast<long long>(kod)); }

// Needs a current row in QLS: the callers here test HasRow first.
std::int64_t CurrentAccount() { return Form_Base->QLS.FieldByName("KOD").AsInt64(); }

// A read of QRead1 with the account's key as :K; true when it finds a row.
bool AccountFinds(std::initializer_list<std::string> lines, std::int64_t kod) {
    // QRead1 is shared, so the query is closed before its text is replaced and again before
    // returning. Only the flag leaves this function, which lets callers run several checks in a
    // row. The SQL passed in must contain :K.
    db::Query& q = Form_Base->QRead1;
    q.Close();
    q.SQL.Clear();
    for (const std::string& l : lines) q.SQL.Add(l);
    q.ParamByName("K").AsInt64(kod);
    q.Open();
    const bool found = !q.IsEmpty();
    q.Close();
    return found;
}

// The account list read again and put back on `kod`.
void ReopenAccounts(std::int64_t kod) {
    // Reopening loses the current row, hence the search by key afterwards. An empty list is left
    // alone, as there is nothing to locate.
    db::Query& ls = Form_Base->QLS;
    ls.Close();
    ls.Prepare();
    ls.Open();
    if (!ls.IsEmpty()) {
        ls.First();
        ls.Locate("KOD", Key(kod), db::LocateCaseInsensitive);
    }
}

}  // namespace

// ------------------------------------------------------------------ set-up

void TForm_Main::SetupAccountsSheet() {
    // The first argument of each Add is a field name of the query behind the grid. The order and
    // line lists are read with SELECT *, so these names must exist as columns of ZAKAZ and
    // ZAKAZ_STR.
    ui::GridColumns& ls = GridLS.Columns();
    ls.Add("FIO", "Ф.И.О.", 200);
    ls.Add("PASPORT", "Паспорт", 180);
    ls.Add("SUMMA", "Сумма", 80).DisplayFormat(core::MoneyFormat);
    ls.Add("PERCENT", "% скидки", 70);
    ls.Add("PERCENT_NAC", "% наценки", 76);
    ls.Add("DATE_REG", "Дата", 80);
    ui::GridColumns& z = GridLsZakaz.Columns();
    z.Add("DATE_OPEN", "Дата", 80);
    z.Add("SUMMA", "Сумма", 80).DisplayFormat(core::MoneyFormat);
    z.Add("SKIDKA", "Скидка", 70).DisplayFormat(core::MoneyFormat);
    z.Add("KASSA", "Касса", 80).DisplayFormat(core::MoneyFormat);
    ui::GridColumns& s = GridLsStr.Columns();
    s.Add("NAME_BLUDO", "Наименование", 150);
    s.Add("CENA", "Цена", 60).DisplayFormat(core::MoneyFormat);
    s.Add("KOLVO", "к-во", 40);
    s.Add("SUMMA", "Сумма", 60).DisplayFormat(core::MoneyFormat);
    s.Add("SKIDKA", "Скидка", 60).DisplayFormat(core::MoneyFormat);
    s.Add("MY_SUMMA", "Касса", 60).DisplayFormat(core::MoneyFormat);
    L_DopLS.Caption("Дополнительная информация");
    L_TipLs.Caption("Тип лицевого счёта");
    L_TipSkidki.Caption("Тип скидки");
    DBMemoLS.ReadOnly(true);
    // The searches compare the typed text as VARCHAR(100): a longer text
    // would be a database error.
    E_Context.MaxLength(100);

    Sheet_LS.OnShow = ui::method(this, &TForm_Main::Sheet_LSShow);
    PageControl1.OnChange = ui::method(this, &TForm_Main::PageControl1Change);
    GridLS.OnDblClick = ui::method(this, &TForm_Main::GridLSDblClick);
    GridLsZakaz.OnDblClick = ui::method(this, &TForm_Main::GridLsZakazDblClick);
    GridLsZakaz.OnGetCellParams = ui::method(this, &TForm_Main::GridLsZakazGetCellParams);
    Btn_NewLS.OnClick = ui::method(this, &TForm_Main::Btn_NewLSClick);
    Btn_EditLS.OnClick = ui::method(this, &TForm_Main::Btn_EditLSClick);
    Btn_FindLS.OnClick = ui::method(this, &TForm_Main::Btn_FindLSClick);
    Btn_ClearLS.OnClick = ui::method(this, &TForm_Main::Btn_ClearLSClick);
    Btn_DelLS.OnClick = ui::method(this, &TForm_Main::Btn_DelLSClick);
    BtnOpenZak.OnClick = ui::method(this, &TForm_Main::BtnOpenZakClick);
    BtnPrintZakazLs.OnClick = ui::method(this, &TForm_Main::BtnPrintZakazLsClick);
}

// ------------------------------------------------------------------ the lists

void TForm_Main::Sheet_LSShow(ui::Object& Sender) {
    // The sheet can be shown before the data is ready; the queries must not be touched until then.
    if (!DataReady) return;
    db::Query& ls = Form_Base->QLS;
    ls.Close();
    ls.Prepare();
    ls.Open();
    // Calls the timer's handler directly, so the orders and lines of the first account appear at
    // once instead of after the delay.
    TimerOpenLsZakazTimer(Sender);
}

void TForm_Main::PageControl1Change(ui::Object&) {
    if (!DataReady) return;
    // Changing the page moves no row, so the after-scroll handler is called by hand when this
    // sheet becomes the active one.
    if (PageControl1.ActivePage() == &Sheet_LS) Form_Base->QLSAfterScroll(Form_Base->QLS);
}

// Goes through the button, so a double click does nothing while editing is disabled.
void TForm_Main::GridLSDblClick(ui::Object&) { Btn_EditLS.ClickIfEnabled(); }

// Loads the lines of the order at once, without waiting for the timer.
void TForm_Main::GridLsZakazDblClick(ui::Object& Sender) { TimerOpenLsStrTimer(Sender); }

void TForm_Main::GridLsZakazGetCellParams(ui::Object&, ui::CellParams& p) {
    db::Query& z = Form_Base->QLsZakaz;
    // The grid may ask about a row with no record behind it, for instance while the query is
    // closed or has fewer rows than the grid shows.
    if (!z.Active() || p.Row < 0 || p.Row >= z.RecordCount()) return;
    // Reads the status of the row being painted, not of the current record, so painting does not
    // move the query. Status 2 gives bold blue text, 3 and above a grey background, and 0 or 1
    // keeps the default look.
    const int status = z.FieldByName("STATUS").AsIntegerAt(p.Row);
    if (status == 2) {
        p.Font.Color(ui::rgb(0, 0, 255));
        p.Font.Style(p.Font.Style() | ui::fsBold);
    } else if (status > 2) {
        p.Background = ui::clBtnFace;
    }
}

// Both timers are stopped first because this call does their work. OpenLsZakaz loads the lines too
// when there is an account; without one it returns early, and the line handler then finds no order
// and leaves that list closed. The timer is stopped once more at the end, since opening a list
// changes its row and can start it again.
void TForm_Main::TimerOpenLsZakazTimer(ui::Object& Sender) {
    TimerOpenLsZakaz.Enabled(false);
    TimerOpenLsStr.Enabled(false);
    OpenLsZakaz();
    TimerOpenLsStrTimer(Sender);
    TimerOpenLsZakaz.Enabled(false);
}

void TForm_Main::TimerOpenLsStrTimer(ui::Object&) {
    TimerOpenLsStr.Enabled(false);
    OpenLsStr();
    TimerOpenLsStr.Enabled(false);
}

void TForm_Main::OpenLsZakaz() {
    TimerOpenLsZakaz.Enabled(false);
    TimerOpenLsStr.Enabled(false);
    TForm_Base& base = *Form_Base;
    // Both detail lists are closed before the test for a current account, so with no account
    // neither keeps showing rows of the previous one.
    base.QLsZakaz.Close();
    base.QLsStr.Close();
    // The notes of the current account, beside its orders.
    DBMemoLS.Text(HasRow(base.QLS) ? base.QLS.FieldByName("DOP").AsString() : std::string());
    if (!HasRow(base.QLS)) return;
    db::Query& z = base.QLsZakaz;
    // Sorting by STATUS first puts unclosed orders, those below 3, ahead of the closed ones; date
    // and time order them within a status.
    z.SQL = {"SELECT * FROM ZAKAZ", "WHERE KOD_LS = :K", "ORDER BY STATUS, DATE_OPEN, TIME_OPEN"};
    z.ParamByName("K").AsInt64(CurrentAccount());
    z.Open();
    // Opening the orders can start the timers through the row change; they are stopped because the
    // lines are loaded directly below.
    TimerOpenLsZakaz.Enabled(false);
    TimerOpenLsStr.Enabled(false);
    GridLsZakaz.Color(ui::clWindow);
    OpenLsStr();
}

void TForm_Main::OpenLsStr() {
    TimerOpenLsStr.Enabled(false);
    TForm_Base& base = *Form_Base;
    // Closed before the test, so an account without orders shows no lines left over from another
    // order.
    base.QLsStr.Close();
    if (!HasRow(base.QLsZakaz)) return;
    db::Query& s = base.QLsStr;
    s.SQL = {"SELECT * FROM ZAKAZ_STR", "WHERE KOD_ZAKAZ = :K", "ORDER BY KOD_GROUP, NAME_BLUDO"};
    s.ParamByName("K").AsInt64(base.QLsZakaz.FieldByName("KOD").AsInt64());
    s.Open();
    TimerOpenLsStr.Enabled(false);
    GridLsStr.Color(ui::clWindow);
}

// ------------------------------------------------------------------ new, edit, find, print

void TForm_Main::Btn_NewLSClick(ui::Object&) {
    Form_LS->PrepareNew();
    // After OK the key of the account is taken from SharedRecord, and the reread list is put on
    // that account. Any other result leaves the list as it was.
    if (Form_LS->ShowModal() == ui::mrOk) ReopenAccounts(SharedRecord.KOD);
}

void TForm_Main::Btn_EditLSClick(ui::Object&) {
    db::Query& ls = Form_Base->QLS;
    if (!HasRow(ls)) return;
    Form_LS->PrepareFromCurrent(ls);
    if (Form_LS->ShowModal() == ui::mrOk) ReopenAccounts(SharedRecord.KOD);
}

void TForm_Main::Btn_FindLSClick(ui::Object& Sender) {
    db::Query& ls = Form_Base->QLS;
    if (!HasRow(ls)) return;
    TForm_FindLS& find = *Form_FindLS;
    // The box is cleared and its click handler run by hand, so the dialog's state agrees with the
    // unchecked box before it is shown.
    find.CB_Context.Checked(false);
    find.CB_ContextClick(Sender);
    if (find.ShowModal() == ui::mrOk) {
        if (HasRow(find.QLS)) {
            // The key is copied out before the dialog's own query is closed. The main list is only
            // repositioned, not read again.
            const std::int64_t kod = find.QLS.FieldByName("KOD").AsInt64();
            ls.First();
            ls.Locate("KOD", Key(kod));
        }
        find.QLS.Close();
    }
}

void TForm_Main::BtnPrintZakazLsClick(ui::Object&) {
    if (HasRow(Form_Base->QLS)) Form_PrintLS->ShowModal();
}

// ------------------------------------------------------------------ delete and clear

void TForm_Main::Btn_DelLSClick(ui::Object&) {
    db::Query& ls = Form_Base->QLS;
    if (!HasRow(ls)) return;
    if (!Confirm("Вы действительно желаете удалить выбраный лицевой счёт ?", "Удаление лицевого счёта")) return;
    // Key and name are taken while the row still exists; the name is needed for the log after the
    // account is deleted.
    const std::int64_t kod = CurrentAccount();
    const std::string name = ls.FieldByName("FIO").AsString();
    // An order with a status of 0, 1 or 2 blocks the deletion. FIRST 1 is enough, as only the
    // existence of a row matters.
    if (AccountFinds({"SELECT FIRST 1 KOD FROM ZAKAZ WHERE KOD_LS = :K AND STATUS < 3"}, kod))
        return ui::ShowMessage("У лицевого счёта имеются незакрытые заказы, лицевой счёт не может быть удалён !");
    // The join keeps only orders whose shift still has a row in SMENA, whatever that shift's
    // status. A closed order in shift 7 therefore blocks the deletion for as long as row 7 exists.
    if (AccountFinds({"SELECT FIRST 1 ZAKAZ.KOD FROM ZAKAZ", "JOIN SMENA ON SMENA.KOD = ZAKAZ.KOD_SMENA",
                      "WHERE ZAKAZ.KOD_LS = :K"},
                     kod))
        return ui::ShowMessage(kInOpenShiftsText);
    // An order can be closed in another shift than the one it belongs to, so the closing shift is
    // checked separately.
    if (AccountFinds({"SELECT FIRST 1 ZAKAZ.KOD FROM ZAKAZ", "JOIN SMENA ON SMENA.KOD = ZAKAZ.KOD_SMENA_CLOSE",
                      "WHERE ZAKAZ.KOD_LS = :K"},
                     kod))
        return ui::ShowMessage(kInOpenShiftsText);

    // The procedure and the log entry run in one write unit, so the entry belongs to the same
    // transaction as the deletion.
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        db::StoredProc& proc = Form_Base->MyStoredProc;
        proc.StoredProcName = "DEL_LS";
        proc.ParamByName("KOD_LS").AsInt64(kod);
        proc.ExecProc();
        WriteLog(kAccountsArea, "Удалён лицевой счёт " + name);
    });
    // ReopenAccounts is not used here, because the key it would look for has just been deleted.
    ls.Close();
    ls.Open();
}

void TForm_Main::Btn_ClearLSClick(ui::Object&) {
    // A lower number means more rights: users above kStatusAdmin are turned away before anything
    // is read.
    if (CurrentUserStatus > kStatusAdmin) return ui::ShowMessage("Данная операция доступна только администратору !");
    TForm_Base& base = *Form_Base;
    db::Query& ls = base.QLS;
    if (!HasRow(ls)) return;
    const std::int64_t kod = CurrentAccount();
    const std::string name = ls.FieldByName("FIO").AsString();
    // Milder than the check for deletion: only a shift with a status below 10 blocks the clearing,
    // and an existing shift at 10 or above does not.
    if (AccountFinds({"SELECT FIRST 1 ZAKAZ.KOD FROM ZAKAZ", "JOIN SMENA ON SMENA.KOD = ZAKAZ.KOD_SMENA",
                      "WHERE ZAKAZ.KOD_LS = :K AND SMENA.STATUS < 10"},
                     kod))
        return ui::ShowMessage("Заказы лицевого счёта имеются в открытой смене, очистка невозможна !");
    if (!Confirm("Данная операция удалит все заказы с этого лицевого счёта. Вы ещё можете отказаться от этого. В "
                 "случае согласия, восстановить заказы лицевого счёта будет невозможно !!!",
                 "Очистить лицевой счёт"))
        return;

    // The detail lists show the very rows about to be deleted, so they are closed before the write
    // starts.
    base.QLsZakaz.Close();
    base.QLsStr.Close();
    core::writer::RunWriteUnit(base.TransactionWrite, [&] {
        const auto bindKey = [kod](db::Query& q) { q.ParamByName("K").AsInt64(kod); };
        // Lines go first: they are found through their orders, and once the ZAKAZ rows were gone
        // the subquery would return nothing and the lines would be left behind.
        ExecWrite({"DELETE FROM ZAKAZ_STR", "WHERE KOD_ZAKAZ IN (SELECT KOD FROM ZAKAZ WHERE KOD_LS = :K)"}, bindKey);
        ExecWrite({"DELETE FROM ZAKAZ WHERE KOD_LS = :K"}, bindKey);
        // The account itself stays; with its orders deleted, its sum goes back to zero.
        ExecWrite({"UPDATE LS SET SUMMA = 0 WHERE KOD = :K"}, bindKey);
        WriteLog(kAccountsArea, "Удалены заказы лицевого счёта <  " + name + "  >");
    });
    ReopenAccounts(kod);
}

// ------------------------------------------------------------------ viewing an order

void TForm_Main::BtnOpenZakClick(ui::Object&) {
    TForm_Base& base = *Form_Base;
    if (!HasRow(base.QLsZakaz)) return;
    // Copied now because the key is needed after the order window closes, for the totals and for
    // finding the row again.
    const std::int64_t kod = base.QLsZakaz.FieldByName("KOD").AsInt64();

    orders::LoadOneOrder(kod);
    db::Query& z = base.QZakaz;

    // These fields must be set before ShowModal, which returns only when the window is closed. The
    // order is opened for viewing only, and its markup counts as 0 if the order was not found.
    Form_Zakaz->CanEdit = false;
    Form_Zakaz->MarkupPercent = z.IsEmpty() ? 0 : z.FieldByName("PERCENT_NACENKA").AsInteger();
    Form_Zakaz->JustOpened = true;
    Form_Zakaz->ShowModal();

    // The order's totals follow its lines, in a transaction of their own.
    core::writer::RunWriteUnit(base.TransactionWrite, [&] {
        // COALESCE turns the sum of an order without lines into 0 instead of NULL. With two lines
        // of SUMMA 100 and 50 and MY_SUMMA 90 and 45, the order gets SUMMA 150 and NEW_SUMMA 135.
        ExecWrite({"UPDATE ZAKAZ SET",
                   "SUMMA = (SELECT COALESCE(SUM(SUMMA), 0) FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :K),",
                   "NEW_SUMMA = (SELECT COALESCE(SUM(MY_SUMMA), 0) FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :K)",
                   "WHERE KOD = :K"},
                  [kod](db::Query& q) { q.ParamByName("K").AsInt64(kod); });
    });

    z.Close();
    base.QZakazStr.Close();
    db::Query& orders = base.QLsZakaz;
    // Reopened with the query text set by OpenLsZakaz, so the new totals show, and then put back
    // on the order that was viewed.
    orders.Close();
    orders.Open();
    if (!orders.IsEmpty()) orders.Locate("KOD", Key(kod));
}
