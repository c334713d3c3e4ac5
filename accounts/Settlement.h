#pragma once
// The settlement of a deferred payment as one write unit on any attachment,
// so that several workstations settling one order register one receipt:
// the order's row is locked while it is still deferred, the receipt is
// registered while that lock is held and uncommitted, the shift's row is
// locked last (as every close takes it) and must still be open, CLOSE_ZAKAZ
// settles the order in the shift and `finish` writes the audit line and
// commits. A workstation
// that finds the order settled meanwhile registers nothing; a unit that runs
// again after its receipt does not register it again.
//
// A receipt on this workstation's register is announced first, by the one
// routine the order close uses too (core/ReceiptClose.h): the order's mark
// is committed before the register is asked and removed by the settlement's
// commit, so a workstation that dies in between leaves the order to itself
// or to a shift chief, never to a second receipt elsewhere; a settlement that
// fails before its register was asked takes its mark away again. The mark
// is made behind the open shift's row, so a shift close either finds it (and
// is refused) or has closed first (and the settlement is refused). A
// settlement refuses while another workstation's receipt of the order is
// unfinished.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/ReceiptMark.h"
#include "platform/db/db.h"

namespace accounts {

struct Settlement {
    bool settled = false;
    bool gone = false;     // no longer deferred when claimed: nothing done
    bool shiftClosed = false;  // the shift to settle into closed meanwhile: nothing done
    std::string failure;   // the receipt's failure: nothing written
    // A receipt of the order unfinished on another workstation: nothing done.
    std::optional<core::receipt_mark::Mark> marked;
    // The mark this settlement made was settled elsewhere meanwhile.
    bool unmarked = false;
    std::int64_t number = 0;  // the order's NUMBER_ZAKAZ
};

// The settlement's receipt: given the order's markup and discounts as the
// unit's claim read them with the locked row (none where the claim could
// not), so that it does not read the row again; false with its message
// when the register fails.
using SettlementReceipt =
    std::function<bool(const std::optional<core::receipt_mark::OrderSums>& sums, std::string& failure)>;

// `write` is the unit's transaction, `q` and `proc` run on it. `onRegister`:
// `receipt` goes to this workstation's register (the mark is made first, in
// a unit of its own, for `person`).
Settlement SettleDeferred(db::Transaction& write, db::Query& q, db::StoredProc& proc, std::int64_t orderKod,
                          std::int64_t shiftKod, bool onRegister, std::int64_t person, const SettlementReceipt& receipt,
                          const std::function<void()>& finish);
// The same with a receipt that reads the order's sums itself.
Settlement SettleDeferred(db::Transaction& write, db::Query& q, db::StoredProc& proc, std::int64_t orderKod,
                          std::int64_t shiftKod, bool onRegister, std::int64_t person,
                          const std::function<bool(std::string& failure)>& receipt,
                          const std::function<void()>& finish);

}  // namespace accounts
