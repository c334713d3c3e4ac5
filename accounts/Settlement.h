#pragma once
// The settlement of a deferred payment as one write unit on any attachment,
// so that several workstations settling one order register one receipt:
// the order's row is locked while it is still deferred, the receipt is
// registered while that lock is held and uncommitted, the shift's row is
// locked last (as every close takes it), CLOSE_ZAKAZ settles the order in
// the shift and `finish` writes the audit line and commits. A workstation
// that finds the order settled meanwhile registers nothing; a unit that runs
// again after its receipt does not register it again.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/db/db.h"

namespace accounts {

struct Settlement {
    bool settled = false;
    bool gone = false;     // no longer deferred when claimed: nothing done
    std::string failure;   // the receipt's failure: nothing written
};

// `write` is the unit's transaction, `q` and `proc` run on it. `receipt`
// returns false with its message when the register fails.
Settlement SettleDeferred(db::Transaction& write, db::Query& q, db::StoredProc& proc, std::int64_t orderKod,
                          std::int64_t shiftKod, const std::function<bool(std::string& failure)>& receipt,
                          const std::function<void()>& finish);

}  // namespace accounts
