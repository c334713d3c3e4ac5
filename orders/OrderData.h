#pragma once
// Small steps that the order screens repeat on the data module's datasets:
// reopening a list and finding a row again, a statement of the shared write
// transaction, a one-row read, the question boxes.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/ReceiptMark.h"
#include "core/ShiftCloseBlocks.h"
#include "platform/db/db.h"
#include "platform/ui/ui.h"

namespace orders {

// Close, prepare, open, first row.
void Reopen(db::Query& q);
// Reopens and puts the cursor on the row whose KOD is `kod`; false when gone.
bool ReopenAt(db::Query& q, std::int64_t kod);
bool LocateKod(db::Query& q, std::int64_t kod);
// The staff list (QPerson) on the logged-in user's row, read anew when the
// list as read does not hold them (added on another workstation since);
// false when the database has no such person: a new order then goes to
// nobody, never to the list's current row.
bool LocateCurrentUser(db::Query& person);
// What a new order refused so says.
std::string NoCurrentUserText();

// QWrite1 on the write transaction with the given text (closed, unbound).
db::Query& WriteStatement(std::initializer_list<std::string> lines);
// Rolls the write transaction back when active and starts it.
void StartWrite();

// Runs `body` as one unit of the shared write transaction (core::writer::RunWriteUnit).
void WriteUnit(const std::function<void()>& body);
// Inside a unit, first: the shift's row locked. Every unit that recomputes
// the shift (the close, a line moved into the basket, a new order) takes it
// before anything else, so that it waits or loses at its start and not
// after its work.
void LockShiftRow(std::int64_t shiftKod);

// What a unit found when it claimed an order.
struct Claim {
    enum Result {
        Claimed,
        Gone,      // closed or deleted elsewhere meanwhile
        Marked,    // a receipt of it is unfinished (core/ReceiptMark.h)
        Unmarked,  // a close found the mark it made settled elsewhere meanwhile
    };
    Result result = Gone;
    std::int64_t kod = 0;
    core::receipt_mark::LockedOrder order;  // the row as locked
    explicit operator bool() const { return result == Claimed; }
};

// Inside a write unit, first: the order's row locked, and claimed while its
// status is at most `maxStatus` (1: still open) and no receipt of it is
// unfinished on another workstation. Anything else rolls the unit back: a
// dialog that was open all the while then writes nothing. Every path that
// writes an order takes it this way (the print server's receipt job and the
// settlement of a deferred payment, on attachments of their own, through
// core::fiscal::LockOrderForWrite). `ownReceipt`: the unit makes or
// finishes the receipt of this workstation's register (the close in local
// print mode), so this workstation's own mark does not stand in its way.
Claim ClaimOrder(std::int64_t kod, int maxStatus, bool ownReceipt = false);
inline Claim ClaimOpenOrder(std::int64_t kod, bool ownReceipt = false) { return ClaimOrder(kod, 1, ownReceipt); }

// After a unit whose claim failed, the user is told why: an order gone is
// learnt by the order window as from its own check (CheckZakazStatus), or
// told where that check does not run; a receipt unfinished elsewhere is
// refused with the text that names the workstation, and a shift chief or an
// administrator is offered to settle it there and then. True when claimed.
bool ClaimHeld(const Claim& c);

// After a unit found the order gone: the order window learns it as from its
// own check (CheckZakazStatus), or is told so where that check does not run.
void OrderChangedElsewhere();
inline constexpr const char* kChangedElsewhereText =
    "Заказ закрыт или удалён другим пользователем. Изменения не сохранены.";

// The refusal of a path that met another workstation's unfinished receipt
// of the order; a shift chief or an administrator may settle it at once,
// unless the workstation that began it is running.
void RefuseMarked(std::int64_t kod, std::int64_t orderNumber, const core::receipt_mark::Mark& mark);

// The shift close refused for what `blocks` holds, on one screen
// (core::shift_rules::RefusalText). A shift chief or an administrator may
// then settle the unfinished receipts one by one.
void RefuseShiftClose(const core::shift_rules::CloseBlocks& blocks);

// CLOSE_ZAKAZ through the data module's MyStoredProc, in the running unit:
// `statusClose` 3 closes, 2 defers, 10 settles in `shift` (0 for the others).
void CloseZakaz(std::int64_t kod, int statusClose, std::int64_t shift);
// In the write unit: LockShiftRow of `lockedShift`, then CloseZakaz, in
// one statement.
void LockShiftRowAndCloseZakaz(std::int64_t lockedShift, std::int64_t kod, int statusClose, std::int64_t shift);

// Before work that no rollback undoes (a kitchen notice of a deleted line):
// true, with the refusal shown, while another workstation's receipt of the
// order is unfinished. The unit that follows claims the order all the same.
bool RefusedForMark(std::int64_t kod);

// One unit (WriteUnit) on the order the order window shows: its row claimed
// first, at the status the window shows (or open), then `body`. False, with
// nothing written and the window told, when the order was closed or deleted
// elsewhere meanwhile, when a receipt of it is unfinished on another
// workstation, or when the unit lost every attempt (the user is told).
bool WriteOrderUnit(std::int64_t kod, const std::function<void()>& body);

// A new order of the shift. Where the database has the new orders' turn
// (NEW_ORDER_TURN), in two units, each at the turn, so that of all
// workstations' new orders one at a time queues on the shift's row with the
// closes. The first holds the shift's row, which every close of the shift
// queues on, only for the number: the shift must
// still be `shiftKod` and open, its counter (SMENA.NUMBER_ZAKAZ) is raised
// by one and committed at once. The second `write()`s the order row (which
// returns its key), takes the turn, which every shift close takes before the
// shift's row, finds the shift still open (a close that held the turn first
// has committed by then; a later one waits for this unit and meets the
// order), writes the number into the order row and the audit line of area
// "Смена", `log` with that number, and commits. Without the turn (a
// database whose start could not make it, or its row deleted) the shift's
// row is held from the number to the commit instead. So two workstations
// never give the same number and no order enters a shift closed meanwhile;
// a number whose order is then not written (the shift closed between the
// two units, a lost connection) stays unused, as a failed order's did
// before. Every creator of an order in the shift goes through here.
// The audit line of a new order: its number between `head` and `tail`.
struct NumberedText {
    std::string head, tail;
};
struct NewOrder {
    std::int64_t kod = 0;
    std::int64_t number = 0;
};
// Nothing is written and `ok` is false when the shift is closed, or (`gone`)
// when `claim` refused.
struct NewOrderResult {
    bool ok = false;
    bool gone = false;
    NewOrder order;
};
// `claim`, when given, runs first in each unit: it locks the row the order
// is made from and says whether it may still become one (nothing is
// numbered or written when the first unit finds it may not).
// CreateOrder's units count under this kind (core::writer::UnitKind).
inline constexpr const char* kNewOrderUnit = "new order";
NewOrderResult CreateOrder(std::int64_t shiftKod, const std::function<std::int64_t()>& write, const NumberedText& log,
                           const std::function<bool()>& claim = {});

// The order list's columns and joins (orders without an account included),
// without its condition: the shift sheet, the pre-order sheet and the
// accounts sheet add their own "where" and order.
void SetOrderListHead(db::Query& q);

// The data module's order dataset QZakaz on the one order (with the list's
// columns) and QZakazStr on its lines, as an opener of the order window
// loads them; false when the order is gone.
bool LoadOneOrder(std::int64_t kod);

// QRead1 with the given text, parameters bound by `bind`, opened.
db::Query& ReadStatement(std::initializer_list<std::string> lines,
                         const std::function<void(db::Query&)>& bind = {});
// The same for a read that every order line runs again with other values:
// its statement is prepared once for the attachment and taken back after
// QRead1 served other texts (db::Query::KeepPrepared).
db::Query& KeptReadStatement(std::initializer_list<std::string> lines, const std::function<void(db::Query&)>& bind);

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
// StoreLineTotals, with the row's markup (SUMMA_NACENKA) and sum discount
// (KASSA_SUMMA) as they stand after it: the usual order, whose sums are
// stored already, costs one read.
struct OrderTotals {
    double summa = 0, newSumma = 0, markup = 0, kassaSumma = 0;
};
OrderTotals StoreLineTotalsAndRead(std::int64_t orderKod);
// The same sums stored by one statement of a block in a unit that holds the
// order's row and has just written its lines (a line added, changed or
// deleted), so that they commit with the line and the window's next
// StoreLineTotalsAndRead finds them stored. `order` names the block's
// parameter or variable that holds the order's key.
std::string StoreLineTotalsInBlock(const std::string& order);

// The database's time (MYDATETIME through the read-side procedure).
text::DateTime ServerTime();
// "N 12 в 14:05.09 Иванов": where a line moved into the shift's basket came from.
std::string BasketNote(std::int64_t orderNumber, text::DateTime serverTime, const std::string& userFio);

}  // namespace orders
