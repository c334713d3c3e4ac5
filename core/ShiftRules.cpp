/*
 * Orders competing work on shifts through row locks in the database, and empties the print queue.
 * The lock functions run a WITH LOCK select on the caller's write transaction and close the query;
 * the row stays locked until that transaction ends, so the work it protects must follow in the
 * same one. A writer that loses a race gets a database error, which IsConflict recognises, while
 * RetryOnConflict gives a whole unit to the record writer to repeat.
 */
#include "core/ShiftRules.h"

#include <string>
#include <utility>
#include <vector>

#include "core/RecordWriter.h"

namespace core::shift_rules {

namespace {

// Firebird's status codes for losing a race on a row.
constexpr long kDeadlock = 335544336;
constexpr long kLockConflict = 335544345;
constexpr long kUpdateConflict = 335544451;

}  // namespace

void LockShiftOpening(db::Query& write) {
    write.Close();
    write.SQL = {kOpeningLockSql};
    write.Open();
    write.Close();
}

// The system catalogue keeps unquoted names in upper case, so the literal has to be upper case
// too. COUNT gives one row even for no match, hence no check for an empty result.
bool HasNewOrderTurnTable(db::Query& q) {
    q.Close();
    q.SQL = {"SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'NEW_ORDER_TURN'"};
    q.Open();
    const bool has = q.Fields(0).AsInt64() > 0;
    q.Close();
    return has;
}

void TakeNewOrderTurn(db::Query& write) {
    // Without this exit a database lacking the table would fail on the select below. The check
    // also leaves the query closed, ready for new text.
    if (!HasNewOrderTurnTable(write)) return;
    write.SQL = {"SELECT KOD FROM NEW_ORDER_TURN WITH LOCK"};
    write.Open();
    write.Close();
}

bool LockShiftRow(db::Query& write, std::int64_t shiftKod) {
    write.Close();
    write.SQL = {"SELECT STATUS FROM SMENA WHERE KOD = :KS WITH LOCK"};
    write.ParamByName("KS").AsInt64(shiftKod);
    write.Open();
    // A missing row counts as closed. Status 9 still gives true, 10 gives false.
    const bool open = !write.IsEmpty() && write.FieldByName("STATUS").AsInteger() < 10;
    write.Close();
    return open;
}

void CloseOrder(db::StoredProc& proc, std::int64_t orderKod, int statusClose, std::int64_t shiftKod) {
    proc.StoredProcName = "CLOSE_ZAKAZ";
    proc.ParamByName("KOD_ZAKAZA").AsInt64(orderKod);
    proc.ParamByName("STATUS_CLOSE").AsInteger(statusClose);
    proc.ParamByName("MY_KOD_SMENA").AsInt64(shiftKod);
    proc.ExecProc();
}

bool LockShiftRowAndCloseOrder(db::Query& write, db::StoredProc& proc, std::int64_t lockedShift, std::int64_t orderKod,
                               int statusClose, std::int64_t shiftKod, bool onlyOpen) {
    proc.StoredProcName = "CLOSE_ZAKAZ";
    std::string args;
    // Arguments follow the order InputNames gives, and an input with another name is passed as
    // NULL. For KOD_ZAKAZA, STATUS_CLOSE, MY_KOD_SMENA the text becomes " :K, :SC, :MS".
    for (const std::string& name : proc.InputNames()) {
        args += args.empty() ? " " : ", ";
        args += name == "KOD_ZAKAZA" ? ":K" : name == "STATUS_CLOSE" ? ":SC" : name == "MY_KOD_SMENA" ? ":MS" : "NULL";
    }
    write.Close();
    // The row is locked before the procedure runs. With status 10, O = 1 skips the procedure and O
    // = 0 runs it, yet both return 0. A NULL status counts as open, a missing row as closed.
    // SUSPEND is what hands the result row to Open.
    write.SQL = {"EXECUTE BLOCK (KS BIGINT = :KS, K BIGINT = :K, SC INTEGER = :SC, MS BIGINT = :MS, O SMALLINT = :O)",
                 "RETURNS (SHIFT_OPEN SMALLINT)",
                 "AS",
                 "DECLARE ST SMALLINT;",
                 "BEGIN",
                 "  SHIFT_OPEN = 0;",
                 "  FOR SELECT STATUS FROM SMENA WHERE KOD = :KS WITH LOCK INTO :ST DO",
                 "    IF (COALESCE(ST, 0) < 10) THEN SHIFT_OPEN = 1;",
                 "  IF (SHIFT_OPEN = 1 OR O = 0) THEN EXECUTE PROCEDURE CLOSE_ZAKAZ" + args + ";",
                 "  SUSPEND;",
                 "END"};
    write.ParamByName("KS").AsInt64(lockedShift);
    write.ParamByName("K").AsInt64(orderKod);
    write.ParamByName("SC").AsInteger(statusClose);
    write.ParamByName("MS").AsInt64(shiftKod);
    write.ParamByName("O").AsInteger(onlyOpen ? 1 : 0);
    write.Open();
    const bool open = !write.IsEmpty() && write.FieldByName("SHIFT_OPEN").AsInteger() != 0;
    write.Close();
    return open;
}

// Takes no lock, so the answer may be out of date as soon as another workstation commits.
bool ShiftOpen(db::Query& q) {
    q.Close();
    q.SQL = {"Select STATUS from SMENA WHERE STATUS < 3"};
    q.Open();
    const bool open = !q.IsEmpty();
    q.Close();
    return open;
}

bool IsConflict(const db::Error& e) {
    if (e.LockConflict()) return true;
    const long c = e.GDSCode();
    if (c == kDeadlock || c == kLockConflict || c == kUpdateConflict) return true;
    // Last resort for a conflict reported under some other code: the engine's message is searched.
    const std::string text = e.what();
    return text.find("update conflicts with concurrent update") != std::string::npos;
}

// The attempt may run more than once, so it must not change anything outside the transaction that
// a repeat would double.
void RetryOnConflict(db::Transaction& write, const std::function<void()>& attempt) {
    core::writer::RunWriteUnit(write, attempt);
}

std::string LostReceiptText(std::int64_t kodZakaz, const std::string& numberZakaz) {
    return "Из очереди печати удалён не выданный фискальный чек заказа № " +
           (numberZakaz.empty() ? std::string("?") : numberZakaz) + " (код заказа " + std::to_string(kodZakaz) +
           "). Зарегистрируйте чек вручную";
}

void EmptyPrintQueue(const WriteContext& ctx, std::string_view area) {
    std::vector<std::pair<std::int64_t, std::string>> lost;
    {
        // Read before the delete, which would leave nothing to name. The outer join keeps a job
        // whose order row is gone; its number then shows as "?".
        db::Query& q = core::writer::Statement(ctx, {"SELECT ACTIONS_TURN.KOD_ZAKAZ, ZAKAZ.NUMBER_ZAKAZ FROM ACTIONS_TURN",
                                   "LEFT OUTER JOIN ZAKAZ ON ZAKAZ.KOD = ACTIONS_TURN.KOD_ZAKAZ",
                                   "WHERE ACTIONS_TURN.KOD_ACTION = 20 AND ACTIONS_TURN.STATUS > 0",
                                   "ORDER BY ACTIONS_TURN.KOD"});
        q.Open();
        for (int row = 0; row < q.RecordCount(); ++row)
            lost.emplace_back(q.FieldByName("KOD_ZAKAZ").AsInt64At(row),
                              q.FieldByName("NUMBER_ZAKAZ").IsNullAt(row) ? std::string()
                                                                          : q.FieldByName("NUMBER_ZAKAZ").AsStringAt(row));
        q.Close();
    }
    // Removes jobs of every kind, not just the receipts collected above.
    core::writer::Statement(ctx, {"DELETE FROM ACTIONS_TURN"}).ExecSQL();
    for (const auto& [kod, number] : lost) core::writer::AppendLog(ctx, area, LostReceiptText(kod, number));
}

}  // namespace core::shift_rules
