#include "accounts/Settlement.h"

#include "core/FiscalRegister.h"
#include "core/RecordWriter.h"

namespace accounts {
namespace {

// First in a unit: the order locked and judged; false (the unit rolled
// back, `s` says why) when it may not be settled here now. `hasMark`: the
// order carries this workstation's mark.
bool Claim(db::Transaction& write, db::Query& q, std::int64_t kod, bool ownReceipt, Settlement& s, bool& hasMark) {
    const core::fiscal::LockedForReceipt locked = core::fiscal::LockOrderForWrite(q, kod, ownReceipt);
    const core::receipt_mark::LockedOrder& o = locked.order;
    s.number = o.number;
    s.gone = !o.found || o.status != 2 || o.closedInShift;
    if (!s.gone && locked.mark == core::fiscal::MarkStand::Other) s.marked = o.mark;
    hasMark = locked.mark == core::fiscal::MarkStand::Own;
    if (s.gone || s.marked) {
        write.Rollback();
        return false;
    }
    return true;
}

}  // namespace

Settlement SettleDeferred(db::Transaction& write, db::Query& q, db::StoredProc& proc, std::int64_t orderKod,
                          std::int64_t shiftKod, bool onRegister, std::int64_t person,
                          const std::function<bool(std::string& failure)>& receipt,
                          const std::function<void()>& finish) {
    Settlement s;
    bool receipted = false;
    q.SetTransaction(write);
    proc.SetTransaction(write);
    const core::receipt_mark::Workstation me = core::fiscal::ThisWorkstation();
    if (onRegister) {
        core::writer::RunWriteUnit(write, [&] {
            s = {};
            bool hasMark = false;
            if (!Claim(write, q, orderKod, true, s, hasMark)) return;
            if (!hasMark) core::receipt_mark::Put(q, orderKod, me, person);
            write.Commit();
        });
        if (s.gone || s.marked) return s;
    }
    core::writer::RunWriteUnit(write, [&] {
        s = {};
        bool hasMark = false;
        if (!Claim(write, q, orderKod, onRegister, s, hasMark)) return;
        if (onRegister && !hasMark) {
            s.unmarked = true;
            write.Rollback();
            return;
        }
        if (!receipted) {
            if (!receipt(s.failure)) {
                write.Rollback();
                return;
            }
            receipted = true;
        }
        q.SQL = {"SELECT KOD FROM SMENA WHERE KOD = :KS WITH LOCK"};
        q.ParamByName("KS").AsInt64(shiftKod);
        q.Open();
        q.Close();
        proc.StoredProcName = "CLOSE_ZAKAZ";
        proc.ParamByName("KOD_ZAKAZA").AsInt64(orderKod);
        proc.ParamByName("STATUS_CLOSE").AsInteger(10);
        proc.ParamByName("MY_KOD_SMENA").AsInt64(shiftKod);
        proc.ExecProc();
        if (onRegister) core::receipt_mark::DropOwn(q, orderKod, me);
        finish();
        s.settled = true;
    });
    // The register has printed nothing for the order: this workstation's mark goes.
    if (onRegister && !receipted && (s.gone || !s.failure.empty()))
        core::writer::RunWriteUnit(write, [&] {
            core::receipt_mark::DropOwn(q, orderKod, me);
            write.Commit();
        });
    return s;
}

}  // namespace accounts
