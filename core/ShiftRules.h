#pragma once
// Rules of the shift life cycle that the shift dialogs and the chief's sheet
// share: at most one open shift on every workstation of the database, and
// the print queue emptied when a shift opens or closes.

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/RecordWriter.h"
#include "platform/db/db.h"

namespace core::shift_rules {

// Openings of a shift on all workstations take this row lock in their write
// transaction before they look for an open shift: a second opening waits for
// the first and then fails with an update conflict, so a retry sees the shift
// the first one opened. Run on a query of the write transaction.
inline constexpr const char* kOpeningLockSql =
    "SELECT KOD FROM MY_PARAM WHERE NAME_PARAM = 'ONLY_MEROV' WITH LOCK";
void LockShiftOpening(db::Query& write);
// Inside a shift close's unit, on `write`'s transaction, before the shift's
// row: the new orders' turn locked where the database has it (read anew each
// time: another workstation's start may have made it). A new order takes its
// number in a unit of its own and then writes the order holding the turn, so
// a close that holds the turn meets every such order committed, and one that
// waited for it finds the shift closed.
void TakeNewOrderTurn(db::Query& write);
// Whether the database has the new orders' turn's table, read on `q`'s
// transaction.
bool HasNewOrderTurnTable(db::Query& q);
// Inside a unit, on `write`'s transaction: the shift's row locked. Every unit
// that recomputes the shift (a close or settlement, a line moved into the
// basket, a new order) takes it, so that they queue on that one row. True
// while the shift is open, as the lock found it.
bool LockShiftRow(db::Query& write, std::int64_t shiftKod);
// CLOSE_ZAKAZ on `proc`'s transaction: `statusClose` 3 closes, 2 defers, 10
// settles in `shiftKod` (0 for the others).
void CloseOrder(db::StoredProc& proc, std::int64_t orderKod, int statusClose, std::int64_t shiftKod);
// LockShiftRow of `lockedShift` on `write`, then CloseOrder, in one
// statement (one round trip): the procedure is called by `proc`'s
// parameter names. With `onlyOpen` the order is not closed when the lock
// finds the shift closed. True while the shift is open, as the lock found it.
bool LockShiftRowAndCloseOrder(db::Query& write, db::StoredProc& proc, std::int64_t lockedShift, std::int64_t orderKod,
                               int statusClose, std::int64_t shiftKod, bool onlyOpen);

// Whether a shift is open, as the transaction of `q` sees it.
bool ShiftOpen(db::Query& q);

// A write that lost a race with another workstation (a lock or update
// conflict, a deadlock): worth one more try in a fresh transaction.
bool IsConflict(const db::Error& e);
// Runs `attempt` as one unit of the write transaction `write`: after a
// conflict it is rolled back and run again (core::writer::RunWriteUnit).
void RetryOnConflict(db::Transaction& write, const std::function<void()>& attempt);

// Empties the print queue in the write transaction of `ctx`. A fiscal
// receipt still waiting in it would be lost without trace: each one gets an
// audit line naming its order (area `area`), not yet committed.
void EmptyPrintQueue(const WriteContext& ctx, std::string_view area);
// The audit text for such a receipt.
std::string LostReceiptText(std::int64_t kodZakaz, const std::string& numberZakaz);

}  // namespace core::shift_rules
