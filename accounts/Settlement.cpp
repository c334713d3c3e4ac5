#include "accounts/Settlement.h"

#include "core/RecordWriter.h"

namespace accounts {

Settlement SettleDeferred(db::Transaction& write, db::Query& q, db::StoredProc& proc, std::int64_t orderKod,
                          std::int64_t shiftKod, const std::function<bool(std::string& failure)>& receipt,
                          const std::function<void()>& finish) {
    Settlement s;
    bool receipted = false;
    q.SetTransaction(write);
    proc.SetTransaction(write);
    core::writer::RunWriteUnit(write, [&] {
        s = {};
        if (q.Active()) q.Close();
        q.SQL = {"SELECT STATUS, KOD_SMENA_CLOSE FROM ZAKAZ WHERE KOD = :K WITH LOCK"};
        q.ParamByName("K").AsInt64(orderKod);
        q.Open();
        s.gone = q.IsEmpty() || q.FieldByName("STATUS").AsInteger() != 2 || !q.FieldByName("KOD_SMENA_CLOSE").IsNull();
        q.Close();
        if (s.gone) {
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
        finish();
        s.settled = true;
    });
    return s;
}

}  // namespace accounts
