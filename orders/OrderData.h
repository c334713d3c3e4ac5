#pragma once
// Small steps that the order screens repeat on the data module's datasets:
// reopening a list and finding a row again, a statement of the shared write
// transaction, a one-row read, the question boxes.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/db/db.h"
#include "platform/ui/ui.h"

namespace orders {

void CloseIfOpen(db::Query& q);
// Close, prepare, open, first row.
void Reopen(db::Query& q);
// Reopens and puts the cursor on the row whose KOD is `kod`; false when gone.
bool ReopenAt(db::Query& q, std::int64_t kod);
bool HasRow(const db::Query& q);
bool LocateKod(db::Query& q, std::int64_t kod);

// QWrite1 on the write transaction with the given text (closed, unbound).
db::Query& WriteStatement(std::initializer_list<std::string> lines);
// Rolls the write transaction back when active and starts it.
void StartWrite();

// The next order number of the open shift, taken and committed in its own
// write transaction before the order is inserted, so that two workstations
// never give the same number (0 + 1 when no shift is open). Every creator of
// an order in the shift takes its number here.
std::int64_t NextOrderNumber();

// The order list's columns and joins (orders without an account included),
// without its condition: the shift sheet, the pre-order sheet and the
// accounts sheet add their own "where" and order.
void SetOrderListHead(db::Query& q);

// QRead1 with the given text, parameters bound by `bind`, opened.
db::Query& ReadStatement(std::initializer_list<std::string> lines,
                         const std::function<void(db::Query&)>& bind = {});

// An OK/Cancel question; true for OK.
bool Confirm(const std::string& text, const std::string& caption);
// An information box with one button.
void Inform(const std::string& text);

bool IsShowing(const ui::Form* f);

// The debounced dish list of the dish-choice and limit windows: the list is
// closed and its grid disabled while the group moves or the search text changes,
// and reloads once `timer` (350 ms) runs out.
struct DishReload {
    db::Query& dishes;
    ui::DataGrid& grid;
    ui::Timer& timer;
    // Before the group cursor moves (not at the list's first or last row).
    void BeforeGroupMove(const db::Query& groups) const;
    // After a move or a keystroke: greyed, and the wait starts again.
    void Hold() const;
};

// The configured own row height of the grids; 0 while it is off or not a number.
int OwnRowHeight();

// Stores the sums of an order's lines in its row (SUMMA, NEW_SUMMA) and commits;
// no audit line. Returns the two sums.
std::pair<double, double> StoreLineTotals(std::int64_t orderKod);

// The database's time (MYDATETIME through the read-side procedure).
text::DateTime ServerTime();
// "N 12 в 14:05.09 Иванов": where a line moved into the shift's basket came from.
std::string BasketNote(std::int64_t orderNumber, text::DateTime serverTime, const std::string& userFio);

}  // namespace orders
