#include "printing/PrintServer.h"

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/Amounts.h"
#include "core/FiscalRegister.h"
#include "core/Globals.h"
#include "core/RecordWriter.h"
#include "core/ShiftRules.h"
#include "core/TestHold.h"
#include "core/Unit_Base.h"
#include "core/Unit_Net.h"
#include "core/WorkstationIdentity.h"
#include "core/WorkstationRun.h"
#include "platform/db/error.h"
#include "platform/shell/shell.h"
#include "platform/text/codepage.h"
#include "platform/text/datetime.h"
#include "platform/text/format.h"
#include "printing/BillNotes.h"
#include "printing/Unit_PrintTurn.h"
#include "printing/Unit_ThreadECR.h"
#include "printing/Unit_ThreadPrtToPrn.h"
#include "printing/Unit_ThreadSection.h"
#include "printing/Unit_VariantsPrint.h"

namespace printing::printserver {
namespace {

struct JobKind {
    const char* auditText;  // followed by the order's number and amounts
    JobStarter start;
};

// The workers of the job kinds (see the header for adding one).
const std::map<int, JobKind> kJobKinds = {
    {10, {"В очередь поставлена печать бланка заказа № ", &StartPrintThread}},
    {20, {"В очередь поставлена печать чека заказа № ", &StartJob<ThreadECR>}},
    {30, {"В очередь поставлена печать секций заказа № ", &StartJob<ThreadSection>}},
};

// The lines the last kitchen job sent, marked by the next tick, and that
// job's key in ACTIONS_TAKEN, which goes with the marks.
std::vector<std::int64_t> g_kitchenLines;
std::int64_t g_kitchenJob = 0;

// A worker of the server has started and its end is not yet handled.
bool g_busy = false;
// The program's run as the tick began to take or resume a job: a receipt
// of it is asked of the register only while that run is still the
// program's and fresh (another run since, and others may have settled the
// job as that of a stopped one).
std::int64_t g_takingUnder = 0;

const char* KindText(int kind) {
    return kind == 10 ? "печать бланка" : kind == 20 ? "печать чека" : kind == 30 ? "печать секций" : "задание";
}

// A writer of the user logged in here on a transaction and statement of its own.
WriteContext OwnWriter(db::Transaction& read, db::Transaction& t, db::Query& q) {
    WriteContext c;
    c.TransactionRead = &read;
    c.TransactionWrite = &t;
    c.QWrite1 = &q;
    c.QWriteLog = &q;
    c.CurrentUserKod = &CurrentUserKod;
    c.CurrentUserFio = &CurrentUserFio;
    return c;
}

// The server's audit lines go through its own write transaction, so that
// they commit with the job's deletion and apart from the shared one.
WriteContext ServerWriter(TForm_Base& b, db::Transaction& t, db::Query& q) { return OwnWriter(b.TransactionRead, t, q); }

// The one statement that removes a taken job's record; true when the row
// was there.
bool DeleteTaken(db::Query& w, std::int64_t jobKod) {
    w.Close();
    // The count of rows deleted comes back with the delete, not asked for after it.
    w.SQL = {"EXECUTE BLOCK (J BIGINT = :J) RETURNS (REMOVED INTEGER) AS",
             "BEGIN",
             "  DELETE FROM ACTIONS_TAKEN WHERE KOD = :J;",
             "  REMOVED = ROW_COUNT;",
             "  SUSPEND;",
             "END"};
    w.ParamByName("J").AsInt64(jobKod);
    w.Open();
    const bool removed = !w.IsEmpty() && w.FieldByName("REMOVED").AsInteger() > 0;
    w.Close();
    return removed;
}

void Rollback(db::Transaction& t) noexcept { core::writer::RollbackQuietly(&t); }

void SetText(db::Query& w, const std::vector<std::string>& sql) {
    w.SQL.Clear();
    for (const std::string& line : sql) w.SQL.Add(line);
}

// The order as the texts for a person name it.
std::string OrderNamed(std::int64_t orderKod, const std::string& orderNumber) {
    return orderNumber.empty() ? "(код заказа " + std::to_string(orderKod) + ", заказ удалён)"
                               : "№ " + orderNumber + " (код заказа " + std::to_string(orderKod) + ")";
}

// After a statement on a taken job's row failed: whether the row is still
// there. A delete that loses to another's committed delete of the row fails
// ("cannot update erased record") where the truth is that the row is gone.
bool TakenRowThere(db::Database& database, std::int64_t jobKod) {
    db::Transaction t(database);
    t.Params = db::ReadOnlyNoWaitParams();
    t.StartTransaction();
    db::Query q(database, t);
    q.SQL = {"SELECT KOD FROM ACTIONS_TAKEN WHERE KOD = :J"};
    q.ParamByName("J").AsInt64(jobKod);
    q.Open();
    const bool there = !q.IsEmpty();
    q.Close();
    t.Commit();
    return there;
}

void Restart(db::Transaction& t) {
    if (t.InTransaction()) t.Rollback();
    t.StartTransaction();
}

std::string Money(db::Query& q, const char* f) { return core::Money(q.FieldByName(f).AsFloat()); }

// Step 1 of the tick: the lines of the last kitchen job marked as sent, and
// its record released with them, in the hold that kept it.
void MarkKitchenLines(TForm_Base& b) {
    if (b.PendingKitchenOrder <= 0) return;
    db::Transaction& t = b.TransactionTaken;
    db::Query& w = b.QWTaken;
    try {
        if (!t.InTransaction()) t.StartTransaction();
        w.Close();
        // By key: a line taken while the worker printed waits for the next ticket.
        w.SQL = {"UPDATE ZAKAZ_STR SET PRINT_SECTION = 1 WHERE KOD = :L AND KOD_ZAKAZ = :K AND PRINT_SECTION = 0"};
        for (std::int64_t line : g_kitchenLines) {
            w.ParamByName("L").AsInt64(line);
            w.ParamByName("K").AsInt64(b.PendingKitchenOrder);
            w.ExecSQL();
        }
        w.Close();
        if (g_kitchenJob > 0) ReleaseTaken(ServerWriter(b, t, w), g_kitchenJob, {}, false);
        else t.Commit();
        b.PendingKitchenOrder = 0;
        g_kitchenLines.clear();
        g_kitchenJob = 0;
    } catch (...) {
        w.Close();
        Rollback(t);
        throw;
    }
}

// The job's row deleted with its audit line, in one commit, and for a job
// that runs, moved to the server's own table. False when the row was gone
// already (another server took it meanwhile): then nothing runs.
bool TakeJob(TForm_Base& b, const Job& job, const std::string& auditText, bool runs) {
    db::Transaction& t = b.TransactionThrStart;
    db::Query& w = b.QWThr1;
    try {
        Restart(t);
        w.Close();
        // The job's row deleted, then, when it was there, moved to the
        // server's table (a job that runs) and its audit line: one statement,
        // in that order.
        std::vector<std::string> head{"K BIGINT = :K", "R SMALLINT = :R", "A TYPE OF COLUMN ACTIONS_TAKEN.KOD_ACTION = :A",
                                      "Z BIGINT = :Z", "P BIGINT = :P", "S TYPE OF COLUMN ACTIONS_TAKEN.PRINT_SERVER = :S",
                                      "N TYPE OF COLUMN ACTIONS_TAKEN.SERVER_NAME = :N"},
            log;
        core::writer::LogLineInBlock(head, log);
        std::vector<std::string> sql = core::writer::BlockHead(head);
        sql.insert(sql.end(), {"RETURNS (TAKEN INTEGER)", "AS", "BEGIN", "  DELETE FROM ACTIONS_TURN WHERE KOD = :K;",
                               "  TAKEN = ROW_COUNT;", "  IF (TAKEN > 0) THEN", "  BEGIN",
                               "    IF (R = 1) THEN INSERT INTO ACTIONS_TAKEN (KOD, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON,",
                               "      PRINT_SERVER, SERVER_NAME, TAKEN_TIME) VALUES (:K, :A, :Z, :P, :S, :N,",
                               "      CURRENT_TIMESTAMP);",
                               "    " + log.front(), "  END", "  SUSPEND;", "END"});
        SetText(w, sql);
        w.ParamByName("K").AsInt64(job.kod);
        w.ParamByName("R").AsInteger(runs ? 1 : 0);
        w.ParamByName("A").AsInteger(job.kind);
        w.ParamByName("Z").AsInt64(job.orderKod);
        w.ParamByName("P").AsInt64(job.personKod);
        w.ParamByName("S").AsString(ServerId());
        w.ParamByName("N").AsString(ServerName());
        core::writer::BindLogLine(ServerWriter(b, t, w), w, kServerArea, auditText);
        w.Open();
        const bool taken = !w.IsEmpty() && w.FieldByName("TAKEN").AsInteger() > 0;
        w.Close();
        if (!taken) {
            t.Rollback();
            return false;
        }
        t.Commit();
        return true;
    } catch (...) {
        Rollback(t);
        throw;
    }
}

// The job's record goes: its worker has ended (or it is left to a person),
// released from the hold with the audit text in one commit. Left in place
// when the database refuses; the job is then carried out again. A text that
// leaves the job to a person is written only when the record was still
// there (a person who settled it meanwhile wrote theirs).
void FinishJob(TForm_Base& b, std::int64_t jobKod, const std::string& auditText = {}, bool onlyIfRemoved = false) {
    if (jobKod <= 0) return;
    db::Transaction& t = b.TransactionTaken;
    try {
        ReleaseTaken(ServerWriter(b, t, b.QWTaken), jobKod, auditText, onlyIfRemoved);
    } catch (const std::exception&) {
        b.QWTaken.Close();
        Rollback(t);
        return;
    }
    core::test_hold::At("released");
    // A bill's note goes with its record (one that a stop right here leaves
    // goes with the next job's).
    bill_notes::Finished();
}

const JobStarter* StarterOf(int kind) {
    const auto k = kJobKinds.find(kind);
    return k == kJobKinds.end() ? nullptr : &k->second.start;
}

// The forms of this server's identity that its rows may carry: its own;
// the id as it stands cut to the column, as the previous version recorded
// an id too long for it; an earlier program's host and folder. A form CP1251
// cannot hold was never recorded and stands in as the server's own.
struct OwnServerIds {
    std::string id, cut, legacy;
};
OwnServerIds OwnIds() {
    OwnServerIds o;
    o.id = ServerId();
    auto recorded = [&](const std::string& form) {
        return text::representable(form, text::CodePage::Cp1251) ? form : o.id;
    };
    o.cut = recorded(text::utf8_prefix(core::fiscal::WorkstationIdAsItStands(), kServerColumnWidth));
    o.legacy = recorded(text::utf8_prefix(shell::host_name() + ":" + shell::program_dir(), kServerColumnWidth));
    return o;
}

// Those forms as a statement's :S, :C and :L.
void BindOwnIds(db::Query& q) {
    const OwnServerIds own = OwnIds();
    q.ParamByName("S").AsString(own.id);
    q.ParamByName("C").AsString(own.cut);
    q.ParamByName("L").AsString(own.legacy);
}

// A job this server took and did not finish (it was stopped in it), carried
// out again, or left to a person when its order is gone, when its order's
// shift has closed since, or when it stopped the server at each of its
// kMaxJobStarts starts. True when it was there (the tick is then done).
bool ResumeUnfinished(TForm_Base& b, bool& started) {
    db::Query& q = b.QRThr1;
    q.Close();
    q.SQL = {"SELECT FIRST 1 T.KOD, T.KOD_ACTION, T.KOD_ZAKAZ, T.KOD_PERSON, T.TRIES, ZAKAZ.NUMBER_ZAKAZ,",
             "ZAKAZ.DATE_OPEN, ZAKAZ.KOD_SMENA, SMENA.KOD AS SHIFT_KOD, SMENA.STATUS AS SHIFT_STATUS, PERSON.FIO",
             "FROM ACTIONS_TAKEN T",
             "LEFT OUTER JOIN ZAKAZ ON ZAKAZ.KOD = T.KOD_ZAKAZ",
             "LEFT OUTER JOIN SMENA ON SMENA.KOD = ZAKAZ.KOD_SMENA",
             "LEFT OUTER JOIN PERSON ON PERSON.KOD = T.KOD_PERSON",
             "WHERE T.PRINT_SERVER IN (:S, :C, :L) ORDER BY T.KOD"};
    BindOwnIds(q);
    q.Open();
    if (q.IsEmpty()) {
        q.Close();
        return false;
    }
    Job job;
    job.kod = q.FieldByName("KOD").AsInt64();
    job.kind = q.FieldByName("KOD_ACTION").AsInteger();
    job.orderKod = q.FieldByName("KOD_ZAKAZ").AsInt64();
    job.personKod = q.FieldByName("KOD_PERSON").AsInt64();
    job.repeat = true;
    const int tries = q.FieldByName("TRIES").AsInteger();
    const bool orderGone = q.FieldByName("NUMBER_ZAKAZ").IsNull();
    if (!orderGone) job.orderNumber = q.FieldByName("NUMBER_ZAKAZ").AsString();
    // A pre-order (shift key below 3) has no shift; a shift that is gone was
    // closed (only a closed one is deleted).
    const bool shiftClosed =
        !orderGone && q.FieldByName("KOD_SMENA").AsInt64() >= 3 &&
        (q.FieldByName("SHIFT_KOD").IsNull() || q.FieldByName("SHIFT_STATUS").AsInteger() >= 10);
    const text::DateTime opened = orderGone ? text::DateTime{} : q.FieldByName("DATE_OPEN").AsDateTime();
    job.requester = q.FieldByName("FIO").IsNull() ? std::string() : q.FieldByName("FIO").AsString();
    q.Close();

    // A bill its printer took before the server stopped is done, whatever
    // has become of its order or shift since: it is not printed again.
    if (job.kind == 10 && bill_notes::Handed(job.kod, job.orderKod)) {
        core::test_hold::At("resumed");
        FinishJob(b, job.kod);
        return true;
    }

    const JobStarter* start = StarterOf(job.kind);
    if (shiftClosed) {
        // Its receipt would go into another fiscal day, its bill and tickets
        // to a shift that is over. A receipt the server recorded before it
        // stopped was carried out: only its record goes.
        if (job.kind == 20 && ReceiptRecorded(b.QRThr3, job.orderKod, job.orderNumber, opened)) {
            FinishJob(b, job.kod);
        } else {
            const bool maybe = job.kind == 20 && core::fiscal::ReceiptRegistered(job.orderKod);
            FinishJob(b, job.kod, ClosedShiftJobText(job.kind, job.orderKod, job.orderNumber, maybe), true);
        }
        return true;
    }
    // TRIES counts the starts again; the first start makes one more.
    if (orderGone || tries + 1 >= kMaxJobStarts || !start) {
        FinishJob(b, job.kod, LeftJobText(job.kind, job.orderKod, job.orderNumber), true);
        return true;
    }
    b.Timer_Start.Enabled(false);
    db::Transaction& t = b.TransactionThrStart;
    db::Query& w = b.QWThr1;
    try {
        Restart(t);
        w.Close();
        // The start counted and, when the row was still there, the audit
        // line: one statement, whose answer carries the count.
        std::vector<std::string> head{"J BIGINT = :J"}, log;
        core::writer::LogLineInBlock(head, log);
        std::vector<std::string> sql = core::writer::BlockHead(head);
        sql.insert(sql.end(), {"RETURNS (COUNTED INTEGER)", "AS", "BEGIN",
                               "  UPDATE ACTIONS_TAKEN SET TRIES = TRIES + 1 WHERE KOD = :J;", "  COUNTED = ROW_COUNT;",
                               "  IF (COUNTED > 0) THEN", "    " + log.front(), "  SUSPEND;", "END"});
        SetText(w, sql);
        w.ParamByName("J").AsInt64(job.kod);
        core::writer::BindLogLine(ServerWriter(b, t, w), w, kServerArea, RepeatJobText(job.kind, job.orderNumber));
        w.Open();
        const bool there = !w.IsEmpty() && w.FieldByName("COUNTED").AsInteger() > 0;
        w.Close();
        // Settled by a person meanwhile: nothing runs.
        if (!there) {
            t.Rollback();
            return true;
        }
        t.Commit();
    } catch (...) {
        Rollback(t);
        throw;
    }
    if (!HoldTaken(b.TransactionTaken, b.QWTaken, job.kod)) return true;
    core::test_hold::At("resumed");
    started = (*start)(b, job);
    if (!started) FinishJob(b, job.kod);
    return true;
}

}  // namespace

std::string RepeatJobText(int kind, const std::string& orderNumber) {
    return std::string("Повторно после остановки сервера печати: ") + KindText(kind) + " заказа № " + orderNumber;
}

std::string LeftJobText(int kind, std::int64_t orderKod, const std::string& orderNumber) {
    return std::string("Не выполнена после остановки сервера печати ") + KindText(kind) + " заказа " +
           OrderNamed(orderKod, orderNumber) + ": выполните вручную";
}

std::string ClosedShiftJobText(int kind, std::int64_t orderKod, const std::string& orderNumber, bool maybeRegistered) {
    std::string t = std::string("Не выполнена после остановки сервера печати ") + KindText(kind) + " заказа " +
                    OrderNamed(orderKod, orderNumber) + ": смена заказа закрыта";
    if (kind == 20)
        t += maybeRegistered ? ", чек мог быть пробит до остановки: сверьте с кассой" : ", зарегистрируйте чек вручную";
    return t;
}

std::string SettledJobText(int kind, std::int64_t orderKod, const std::string& orderNumber, const std::string& server) {
    const std::string head = std::string("Снято вручную задание, не выполненное сервером печати: ") + KindText(kind) +
                             " заказа " + OrderNamed(orderKod, orderNumber);
    // The server may have registered the receipt before it stopped: only
    // its register's journal tells. The advice comes before the server's
    // name, which gives way when the audit line's width is reached.
    const std::string t = kind == 20 ? head + ". Чек мог быть пробит: прежде чем пробивать его вручную, сверьте с "
                                              "журналом кассы сервера печати " + server
                                     : head + ", сервер печати " + server;
    return text::utf8_prefix(t, kLogTextWidth);
}

std::string RunningJobText(const std::string& server) {
    return "Это задание сейчас выполняет сервер печати " + server +
           ". Снять его можно, когда сервер печати его закончит или будет остановлен.";
}

std::string TickFailedText(const std::string& reason) {
    return "Сервер печати не может взять задание из очереди и пробует снова каждые 2 секунды. Причина: " +
           text::printable(reason);
}

std::string ServerId() { return core::fiscal::WorkstationId(kServerColumnWidth); }

std::string ServerName() { return text::utf8_prefix(core::fiscal::WorkstationName(), kServerColumnWidth); }

bool HoldTaken(db::Transaction& hold, db::Query& q, std::int64_t jobKod) {
    try {
        Restart(hold);
        q.Close();
        q.SQL = {"SELECT KOD FROM ACTIONS_TAKEN WHERE KOD = :J WITH LOCK"};
        q.ParamByName("J").AsInt64(jobKod);
        q.Open();
        const bool there = !q.IsEmpty();
        q.Close();
        if (!there) hold.Rollback();
        return there;
    } catch (const db::Error& e) {
        q.Close();
        Rollback(hold);
        if (!e.LockConflict() && hold.DefaultDatabase() && !TakenRowThere(*hold.DefaultDatabase(), jobKod)) return false;
        throw;
    } catch (...) {
        q.Close();
        Rollback(hold);
        throw;
    }
}

bool ReleaseTaken(const WriteContext& ctx, std::int64_t jobKod, const std::string& auditText, bool onlyIfRemoved) {
    db::Transaction& t = *ctx.TransactionWrite;
    db::Query& w = *ctx.QWrite1;
    try {
        if (!t.InTransaction()) t.StartTransaction();
        const bool removed = DeleteTaken(w, jobKod);
        if (!auditText.empty() && (removed || !onlyIfRemoved)) core::writer::AppendLog(ctx, kServerArea, auditText);
        t.Commit();
        return removed;
    } catch (...) {
        w.Close();
        Rollback(t);
        throw;
    }
}

namespace {

// The job's server by its lease: a run of its identity that runs, or that
// stopped less than a receipt's time ago, may still be in the job (one whose
// attachment the server dropped runs on without the row's lock); one stopped
// for longer has what the server keeps of it ended first, so that it commits
// nothing afterwards. Rows of an earlier program name no run: the lock tells.
bool ServerMayBeInJob(db::Database& database, std::int64_t jobKod) {
    std::vector<std::int64_t> runs;
    try {
        db::Transaction t(database);
        t.Params = db::ReadOnlyNoWaitParams();
        t.StartTransaction();
        db::Query q(database, t);
        q.SQL = {"SELECT R.RUN_ID FROM ACTIONS_TAKEN T JOIN WORKSTATION_RUNS R ON R.WORKSTATION_ID = T.PRINT_SERVER",
                 "WHERE T.KOD = :J"};
        q.ParamByName("J").AsInt64(jobKod);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) runs.push_back(q.Fields(0).AsInt64());
        q.Close();
        t.Commit();
    } catch (const db::Error& e) {
        if (e.ConnectionLost()) throw;
        return false;  // a database without leases yet
    }
    for (std::int64_t run : runs)
        if (core::run::MayBeWorking(database, run, std::nullopt)) return true;
    for (std::int64_t run : runs)
        if (run != core::run::Current() && !core::run::EndAttachments(database, run, std::nullopt)) return true;
    return false;
}

}  // namespace

Settle SettleTaken(db::Database& database, std::int64_t jobKod, const std::string& auditText) {
    if (ServerMayBeInJob(database, jobKod)) return Settle::Running;
    db::Transaction t(database);
    // A lock held is the job's server in it: the answer comes at once.
    t.Params = core::writer::NoWaitTransactionParams();
    db::Query w(database, t);
    try {
        t.StartTransaction();
        if (!DeleteTaken(w, jobKod)) {
            t.Rollback();
            return Settle::Gone;
        }
        core::writer::AppendLog(OwnWriter(t, t, w), kServerArea, auditText);
        t.Commit();
        return Settle::Settled;
    } catch (const db::Error& e) {
        w.Close();
        Rollback(t);
        if (e.LockConflict()) return Settle::Running;
        if (!TakenRowThere(database, jobKod)) return Settle::Gone;
        throw;
    }
}

bool WorkerRunning() { return g_busy; }

void BillHandedOver(const PrintJobOutcome& o) {
    if (o.jobKod <= 0) return;
    core::test_hold::At("billed");
    bill_notes::NoteHanded(o.jobKod, o.orderKod);
}

void Launch(std::unique_ptr<PrintWorker> w, const Job& job) {
    w->Snapshot = TakePrintSettingsSnapshot();
    w->Outcome.orderNumber = job.orderNumber;
    w->Outcome.jobKod = job.kod;
    w->Outcome.fromServer = true;
    w->Outcome.takenUnder = g_takingUnder;
    w->Repeat = job.repeat;
    g_busy = true;
    StartPrintWorker(std::move(w));
}

std::string UnknownJobText(int kind, const std::string& orderNumber) {
    return "Удалено задание неизвестного вида " + std::to_string(kind) + " заказа № " + orderNumber;
}

std::string FailedJobText(const PrintJobOutcome& o) {
    return std::string("Не выполнена ") + KindText(o.kind) + " заказа № " + o.orderNumber + ": " + o.failure;
}

namespace {

// The tick's work; true when the tick is to run again (it took a job and
// started no worker for it). A statement the database refuses is thrown.
// The tick's first read, one statement on the program's read transaction:
// this workstation's identity row, whether a job this server took is there,
// and the oldest job waiting in the queue with its order's number, waiter and
// amounts and its requester (the person who queued it). An idle tick reads
// nothing else.
struct Probe {
    core::fiscal::SeenIdentity identity;
    bool ownTaken = false;
    std::optional<Job> queued;
    std::string amounts;  // of the queued job's audit line
};
Probe ReadProbe(TForm_Base& b) {
    db::Query& q = b.QRThr1;
    q.Close();
    q.SQL = {"SELECT CASE WHEN I.WORKSTATION_ID IS NULL THEN 0 ELSE 1 END AS FOUND, I.ATTACHMENT_ID, I.RUN_ID,",
             "COALESCE((SELECT FIRST 1 1 FROM ACTIONS_TAKEN WHERE PRINT_SERVER IN (:S, :C, :L)), 0) AS OWN_TAKEN,",
             "J.KOD, J.KOD_ACTION, J.KOD_ZAKAZ, J.KOD_PERSON, J.NUMBER_ZAKAZ, J.SUMMA, J.SKIDKA, J.KASSA, J.FIO,",
             "J.REQUESTER_FIO",
             "FROM RDB$DATABASE",
             "LEFT OUTER JOIN WORKSTATION_IDENTITY I ON I.WORKSTATION_ID = :I",
             "LEFT OUTER JOIN (SELECT FIRST 1 ACTIONS_TURN.KOD, ACTIONS_TURN.KOD_ACTION, ACTIONS_TURN.KOD_ZAKAZ,",
             "  ACTIONS_TURN.KOD_PERSON, ZAKAZ.NUMBER_ZAKAZ, ZAKAZ.SUMMA, ZAKAZ.SKIDKA, ZAKAZ.KASSA, PERSON.FIO,",
             "  REQUESTER.FIO AS REQUESTER_FIO",
             "  FROM ACTIONS_TURN",
             "  JOIN ZAKAZ ON ZAKAZ.KOD = ACTIONS_TURN.KOD_ZAKAZ",
             "  JOIN PERSON ON PERSON.KOD = ZAKAZ.KOD_PERSON",
             "  LEFT OUTER JOIN PERSON REQUESTER ON REQUESTER.KOD = ACTIONS_TURN.KOD_PERSON",
             "  WHERE ACTIONS_TURN.STATUS > 0 ORDER BY ACTIONS_TURN.KOD) J ON 1 = 1"};
    BindOwnIds(q);
    q.ParamByName("I").AsString(core::fiscal::WorkstationId(core::fiscal::kIdentityWidth));
    q.Open();
    Probe p;
    p.identity.found = q.FieldByName("FOUND").AsInteger() != 0;
    if (p.identity.found) {
        p.identity.attachment = q.FieldByName("ATTACHMENT_ID").AsInt64();
        if (!q.FieldByName("RUN_ID").IsNull()) p.identity.run = q.FieldByName("RUN_ID").AsInt64();
    }
    p.ownTaken = q.FieldByName("OWN_TAKEN").AsInteger() > 0;
    if (!q.FieldByName("KOD").IsNull()) {
        Job job;
        job.kod = q.FieldByName("KOD").AsInt64();
        job.kind = q.FieldByName("KOD_ACTION").AsInteger();
        job.orderKod = q.FieldByName("KOD_ZAKAZ").AsInt64();
        job.personKod = q.FieldByName("KOD_PERSON").AsInt64();
        job.orderNumber = q.FieldByName("NUMBER_ZAKAZ").AsString();
        job.requester = q.FieldByName("REQUESTER_FIO").IsNull() ? std::string() : q.FieldByName("REQUESTER_FIO").AsString();
        p.amounts = job.orderNumber + ", Обслуживает: " + q.FieldByName("FIO").AsString() + ", Сумма: " + Money(q, "SUMMA") +
                    ", Скидка: " + Money(q, "SKIDKA") + ", Касса: " + Money(q, "KASSA");
        p.queued = job;
    }
    q.Close();
    return p;
}

bool TakeNextJob(TForm_Base& b, const Probe& probe) {
    g_takingUnder = core::run::Current();
    bool started = false;
    MarkKitchenLines(b);
    if (probe.ownTaken && ResumeUnfinished(b, started)) return !started;
    // Nothing to take: the timer stays as it is.
    if (!probe.queued) return false;
    b.Timer_Start.Enabled(false);
    const Job& job = *probe.queued;
    const std::string& amounts = probe.amounts;

    const auto kind = kJobKinds.find(job.kind);
    if (kind == kJobKinds.end()) {
        // Written by an outside client: dropped with a trace, the queue goes on.
        TakeJob(b, job, UnknownJobText(job.kind, job.orderNumber), false);
    } else if (TakeJob(b, job, kind->second.auditText + amounts, true) &&
               HoldTaken(b.TransactionTaken, b.QWTaken, job.kod)) {
        core::test_hold::At("taken");
        started = kind->second.start(b, job);
        if (!started) FinishJob(b, job.kod);
    }
    return !started;
}

// One audit line of the server in its own transaction; false when the
// database refused it.
bool LogServerLine(TForm_Base& b, const std::string& text) {
    db::Transaction& t = b.TransactionThrStart;
    try {
        Restart(t);
        core::writer::AppendLog(ServerWriter(b, t, b.QWThr1), kServerArea, text);
        t.Commit();
        return true;
    } catch (const std::exception&) {
        b.QWThr1.Close();
        Rollback(t);
        return false;
    }
}

// What is told of the trouble as it stands.
std::string TroubleText(const TForm_Base& b) {
    return b.ServerTroubleKind.empty() ? std::string(kTickWorksAgainText) : b.ServerTrouble;
}

// The server's screen follows its trouble: a box for each change of kind
// since the last one shown, one box at a time (the server ticks on while it
// shows).
void ShowTrouble(TForm_Base& b) {
    static bool showing = false;
    if (showing) return;
    showing = true;
    try {
        while (b.ServerTroubleShown != b.ServerTroubleKind) {
            b.ServerTroubleShown = b.ServerTroubleKind;
            ui::ShowMessage(TroubleText(b));
        }
    } catch (...) {
        showing = false;
        throw;
    }
    showing = false;
}

// The tick's outcome told where its kind changed: the log until it takes
// the line (a database that is gone takes none), the screen at once. A
// failure of the database is of the kind of its Firebird error code, so
// that one whose text names a transaction or a key is told once; any other
// is of the kind of its text.
void ReportTick(TForm_Base& b, const std::exception* failure) {
    b.ServerTrouble = failure ? TickFailedText(failure->what()) : std::string();
    const auto* dbError = dynamic_cast<const db::Error*>(failure);
    b.ServerTroubleKind = !failure                              ? std::string()
                          : dbError && dbError->GDSCode() != 0 ? "Firebird " + std::to_string(dbError->GDSCode())
                                                               : b.ServerTrouble;
    if (b.ServerTroubleLogged != b.ServerTroubleKind && LogServerLine(b, TroubleText(b)))
        b.ServerTroubleLogged = b.ServerTroubleKind;
    ShowTrouble(b);
}

}  // namespace

void ServerTick(TForm_Base& b) {
    // One job at a time: a tick while a worker runs (the timer armed again
    // meanwhile) waits for that worker's end.
    if (!DataReady || g_busy) return;
    // A routine action: its statements are kept for the attachment.
    const db::KeptStatementsScope keep(b.MyDB);
    try {
        // Another running program holds this workstation's identity: its
        // register's notes would be taken for this one's. No job is taken at
        // all (they wait in the queue), and the trouble is told once. Its
        // row is read with the tick's first read, not in a transaction of
        // its own.
        const Probe probe = ReadProbe(b);
        if (const std::optional<std::string> holder = core::fiscal::TakeIdentity(b.MyDB, probe.identity)) {
            const std::runtime_error held(core::fiscal::IdentityTakenText(*holder));
            ReportTick(b, &held);
            return;
        }
        // A server that could not tell the database lately that it runs may
        // count as stopped there, and a job it took be settled by a person:
        // it takes none until it has told it again.
        if (core::run::Fenced()) {
            const std::runtime_error fenced(core::run::FencedReason());
            ReportTick(b, &fenced);
            return;
        }
        if (TakeNextJob(b, probe)) b.Timer_Start.Enabled(true);
    } catch (const std::exception& e) {
        // A failing statement of the tick (the database gone for a moment)
        // must not stop the server: it tries again at the next tick.
        b.QRThr1.Close();
        b.QRThr2.Close();
        b.Timer_Start.Enabled(true);
        ReportTick(b, &e);
        return;
    }
    ReportTick(b, nullptr);
}

namespace {

// A job's age from which the clean-up drops it: FLG_DEL's whole minutes
// (rounded) reach 3.
constexpr long long kStaleJobMs = 150 * 1000;

// When (on the program's boot clock) a job was queued, as the clean-up
// counts it: the server's clock says only how old the job was when the
// clean-up first read it (a job from the future: new), and no older than
// the clean-up's previous read of the whole queue, which did not list it;
// from then on the program's own clock counts. So a server clock set a day
// forward or back while jobs wait drops none of them at once, and none a
// day late.
long long QueuedAt(TForm_Base& b, std::int64_t kod, long long serverAgeMs, long long now) {
    if (const auto i = b.QueuedAtMs.find(kod); i != b.QueuedAtMs.end()) return i->second;
    long long age = std::max(serverAgeMs, 0LL);
    if (b.QueueReadMs >= 0) age = std::min(age, std::max(now - b.QueueReadMs, 0LL));
    return b.QueuedAtMs[kod] = now - age;
}

}  // namespace

void ClearTick(TForm_Base& b) {
    if (!DataReady) return;
    db::Transaction& t = b.TransactionClearTurn;
    db::Query& w = b.QWThr2;
    try {
        w.Close();
        Restart(t);
        // The whole queue (it is short), each job's age on the server's
        // clock; the stale jobs are dropped one by one, so that each receipt
        // job dropped is named in the log.
        w.SQL = {"SELECT ACTIONS_TURN.KOD, ACTIONS_TURN.KOD_ACTION, ACTIONS_TURN.KOD_ZAKAZ, ZAKAZ.NUMBER_ZAKAZ,",
                 "DATEDIFF(MILLISECOND FROM ACTIONS_TURN.START_TIME TO CURRENT_TIMESTAMP) AS AGE_MS",
                 "FROM ACTIONS_TURN LEFT OUTER JOIN ZAKAZ ON ZAKAZ.KOD = ACTIONS_TURN.KOD_ZAKAZ",
                 "ORDER BY ACTIONS_TURN.KOD"};
        w.Open();
        struct Stale {
            std::int64_t kod, order;
            int kind;
            std::string number;
        };
        std::vector<Stale> stale;
        const long long now = core::run::BootMs();
        std::map<std::int64_t, long long> queued;
        for (w.First(); !w.Eof(); w.Next()) {
            // A job without its time is never stale, as FLG_DEL is NULL.
            if (w.FieldByName("AGE_MS").IsNull()) continue;
            const std::int64_t kod = w.FieldByName("KOD").AsInt64();
            const long long at = queued[kod] = QueuedAt(b, kod, w.FieldByName("AGE_MS").AsInt64(), now);
            if (now - at < kStaleJobMs) continue;
            stale.push_back({kod, w.FieldByName("KOD_ZAKAZ").AsInt64(), w.FieldByName("KOD_ACTION").AsInteger(),
                             w.FieldByName("NUMBER_ZAKAZ").IsNull() ? std::string()
                                                                     : w.FieldByName("NUMBER_ZAKAZ").AsString()});
        }
        w.Close();
        // Jobs gone from the queue are forgotten.
        b.QueuedAtMs = std::move(queued);
        b.QueueReadMs = now;
        for (const Stale& s : stale) {
            // The count of rows deleted comes back with the delete.
            w.SQL = {"EXECUTE BLOCK (K BIGINT = :K) RETURNS (GONE INTEGER) AS", "BEGIN",
                     "  DELETE FROM ACTIONS_TURN WHERE KOD = :K;", "  GONE = ROW_COUNT;", "  SUSPEND;", "END"};
            w.ParamByName("K").AsInt64(s.kod);
            w.Open();
            const bool gone = !w.IsEmpty() && w.FieldByName("GONE").AsInteger() > 0;
            w.Close();
            if (gone && s.kind == 20)
                core::writer::AppendLog(ServerWriter(b, t, w), kServerArea, core::shift_rules::LostReceiptText(s.order, s.number));
        }
        t.Commit();
    } catch (const std::exception&) {
        // Tried again at the next tick.
        w.Close();
        Rollback(t);
    }
}

bool StartPrintThread(TForm_Base& b, const Job& job) {
    if (Form_VariantsPrint->CBCom.Checked()) return StartJob<ThreadPrtToCom>(b, job);
    // Direct printing prints no bill on the server.
    if (Form_VariantsPrint->RadioGroup1.ItemIndex() == 1) return false;
    return StartJob<ThreadPrtToPrn>(b, job);
}

void WorkerCompleted(const PrintJobOutcome& o) {
    TForm_Base* b = Form_Base;
    if (!b) return;
    // A routine action: its statements are kept for the attachment.
    const db::KeptStatementsScope keep(b->MyDB);
    if (o.fromServer) g_busy = false;
    core::test_hold::At("ended");
    // Re-armed first: a log that cannot be written does not stop the server.
    // Not while the queue viewer or the network settings show: they re-arm
    // when they close.
    const bool paused = (Form_PrintTurn && Form_PrintTurn->Showing()) || (Form_Net && Form_Net->Showing());
    if (paused) {
    } else if (Form_VariantsPrint && Form_VariantsPrint->RG_KS.ItemIndex() >= 2) {
        b->TimerClearTurn.Enabled(false);
        b->TimerClearTurn.Enabled(true);
        b->Timer_Start.Enabled(true);
    } else {
        b->ArmPrintServer(false);
    }
    const std::string failure = o.failed ? FailedJobText(o) : std::string();
    if (o.kitchenOrder > 0) {
        // The kitchen job's record goes with its lines' marks, at the next tick.
        b->PendingKitchenOrder = o.kitchenOrder;
        g_kitchenLines = o.kitchenLines;
        g_kitchenJob = o.jobKod;
    } else if (o.jobKod > 0) {
        // The record and the failure's trace in one commit.
        FinishJob(*b, o.jobKod, failure);
        return;
    }
    if (!failure.empty()) LogServerLine(*b, failure);
}

}  // namespace printing::printserver
