/*
 * The open calls pass through Prepare first, so one query object can serve the full list and then
 * each new search. ShowNote reads from whichever row that query stands on.
 */
#include "accounts/AccountSearch.h"

#include "core/Unit_Base.h"

namespace accounts {

namespace {

void Prepare(db::Query& q) {
    if (q.Active()) q.Close();
    q.SetDatabase(Form_Base->MyDB);
    q.SetTransaction(Form_Base->TransactionRead);
}

}  // namespace

void OpenAllAccounts(db::Query& q) {
    Prepare(q);
    q.SQL = {"SELECT * FROM LS", "ORDER BY FIO"};
    q.Open();
}

void OpenAccountsContaining(db::Query& q, const std::string& text) {
    Prepare(q);
    q.SQL = {"SELECT * FROM LS", "WHERE UPPER(FIO) CONTAINING UPPER(CAST(:CT AS VARCHAR(100)))", "ORDER BY FIO"};
    q.ParamByName("CT").AsString(text);
    q.Open();
}

void ShowNote(db::Query& q, ui::Memo& note) {
    // A closed query or an empty result clears the note, so no text of an earlier row stays.
    note.Text(q.Active() && !q.IsEmpty() ? q.FieldByName("DOP").AsString() : std::string());
}

void Whiten(ui::DataGrid& grid, ui::Memo& note, bool white) {
    grid.Color(white ? ui::clWindow : ui::clBtnFace);
    note.Color(white ? ui::clWindow : ui::clBtnFace);
}

}  // namespace accounts
