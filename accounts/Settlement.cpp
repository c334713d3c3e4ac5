#include "accounts/Settlement.h"

#include "core/FiscalRegister.h"
#include "core/ReceiptClose.h"
#include "core/ShiftRules.h"

namespace accounts {
namespace {

// The shift's row locked; false, with `s` saying so, when it is closed.
bool OpenShift(db::Query& q, std::int64_t shiftKod, Settlement& s) {
    s.shiftClosed = !core::shift_rules::LockShiftRow(q, shiftKod);
    return !s.shiftClosed;
}

}  // namespace

Settlement SettleDeferred(db::Transaction& write, db::Query& q, db::StoredProc& proc, std::int64_t orderKod,
                          std::int64_t shiftKod, bool onRegister, std::int64_t person, const SettlementReceipt& receipt,
                          const std::function<void()>& finish) {
    Settlement s;
    // The order's sums as the last claim read them, for the receipt.
    std::optional<core::receipt_mark::OrderSums> sums;
    // A routine action: its statements are kept for the attachment.
    const db::KeptStatementsScope keep(*write.DefaultDatabase());
    q.SetTransaction(write);
    proc.SetTransaction(write);
    const core::fiscal::ReceiptCloseResult done = core::fiscal::CloseWithReceipt(
        write, q, orderKod, person, onRegister,
        {.claim = [&](bool& ownMark) {
             // The order locked and judged: still deferred, and no receipt of
             // it unfinished on another workstation.
             s = {};
             const core::fiscal::LockedForReceipt locked = core::fiscal::LockOrderForWrite(q, orderKod, onRegister);
             const core::receipt_mark::LockedOrder& o = locked.order;
             s.number = o.number;
             sums = o.sums;
             s.gone = !o.found || o.status != 2 || o.closedInShift;
             if (!s.gone && locked.mark == core::fiscal::MarkStand::Other) s.marked = o.mark;
             ownMark = locked.mark == core::fiscal::MarkStand::Own;
             return !s.gone && !s.marked;
         },
         // The shift it settles into, still open: a shift close meanwhile
         // either finds this mark or has closed before it.
         .marking = [&] { return OpenShift(q, shiftKod, s); },
         .claimed = {},
         .receipt = [&](std::string& failure) { return receipt(sums, failure); },
         .close = [&] {
             s.shiftClosed = !core::shift_rules::LockShiftRowAndCloseOrder(q, proc, shiftKod, orderKod, 10, shiftKod, true);
             if (s.shiftClosed) return false;
             finish();
             return true;
         }});
    s.settled = done.result == core::fiscal::ReceiptCloseResult::Closed;
    s.unmarked = done.result == core::fiscal::ReceiptCloseResult::Unmarked;
    s.failure = done.failure;
    return s;
}

Settlement SettleDeferred(db::Transaction& write, db::Query& q, db::StoredProc& proc, std::int64_t orderKod,
                          std::int64_t shiftKod, bool onRegister, std::int64_t person,
                          const std::function<bool(std::string& failure)>& receipt,
                          const std::function<void()>& finish) {
    return SettleDeferred(
        write, q, proc, orderKod, shiftKod, onRegister, person,
        [&](const std::optional<core::receipt_mark::OrderSums>&, std::string& failure) { return receipt(failure); },
        finish);
}

}  // namespace accounts
