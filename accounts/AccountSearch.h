#pragma once
// The account list that the search windows share: all accounts, or those
// whose name contains a typed text, on the data module's read connection;
// the list and its note greyed while a search is pending.

#include <string>

#include "platform/db/db.h"
#include "platform/ui/ui.h"

namespace accounts {

void OpenAllAccounts(db::Query& q);
// The typed text is a value, never part of the statement.
void OpenAccountsContaining(db::Query& q, const std::string& text);
void ShowNote(db::Query& q, ui::Memo& note);
void Whiten(ui::DataGrid& grid, ui::Memo& note, bool white);

}  // namespace accounts
