#pragma once
// An order closed with its receipt on this workstation's register: the
// order close in local print mode and the settlement of a deferred payment
// both go through CloseWithReceipt, so that the receipt mark
// (core/ReceiptMark.h) is kept by one set of rules:
//   1. the mark unit: the order claimed, `marking`, this workstation's mark
//      made (again, when it is its own already: with this program's
//      attachment), committed before the register is asked;
//   2. the closing unit: the order claimed again, and refused when the mark
//      has gone meanwhile (a shift chief settled it elsewhere); `claimed`;
//      the receipt, asked once however often the unit runs; the mark removed;
//      `close` with the shift's row, CLOSE_ZAKAZ and the commit;
//   3. after anything that stops it (a claim refused, the register's failure,
//      core::writer::Busy, a database error, any exception): the mark goes
//      unless the register was asked and not known to have failed, in which
//      case the receipt may have gone through and only this workstation (its
//      register's notes) or a shift chief may finish the order.
// Without this workstation's register the closing unit alone runs, without
// mark or receipt.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/db/db.h"

namespace core::fiscal {

struct ReceiptCloseSteps {
    // First in each unit, on the units' transaction: the order's row locked
    // (core::fiscal::LockOrderForWrite, finishing) and judged by the path's
    // own rule. False when the path may not take the order now; `ownMark` set
    // when it carries this workstation's mark.
    std::function<bool(bool& ownMark)> claim;
    // In the mark unit, after its claim: what the mark is made behind (the
    // settlement: the open shift's row, still open, so that a shift close
    // either sees the mark or has closed before it). False refuses the order.
    // May be empty.
    std::function<bool()> marking;
    // In the closing unit, right after its claim each time it runs: what
    // comes before the receipt (the close's audit line). May be empty.
    std::function<void()> claimed;
    // The receipt on this workstation's register; false with `failure` when
    // the register refused it (none is left open then).
    std::function<bool(std::string& failure)> receipt;
    // The rest of the closing unit after the receipt: the shift's row locked
    // last, CLOSE_ZAKAZ and the commit (a transaction left active is
    // committed). False refuses the order (nothing of the unit is written; a
    // receipt already asked keeps the mark).
    std::function<bool()> close;
};

struct ReceiptCloseResult {
    enum Result {
        Closed,    // the closing unit committed
        Refused,   // a claim refused the order: nothing written
        Unmarked,  // the mark made for this receipt was settled elsewhere before the register was asked
        Failed,    // the register refused the receipt (`failure`): nothing written
    };
    Result result = Refused;
    std::string failure;
};

// `write` runs the units (core::writer::RunWriteUnit) and `q` the mark's
// statements on it; `person` is who the mark names. `onRegister`: the
// receipt goes to this workstation's register. Busy and any other failure of
// a unit go to the caller, after the mark is dealt with as above.
ReceiptCloseResult CloseWithReceipt(db::Transaction& write, db::Query& q, std::int64_t orderKod, std::int64_t person,
                                    bool onRegister, const ReceiptCloseSteps& steps);

}  // namespace core::fiscal
