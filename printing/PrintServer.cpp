#include "printing/PrintServer.h"

#include <exception>
#include <map>
#include <vector>

#include "core/Globals.h"
#include "core/RecordWriter.h"
#include "core/ShiftRules.h"
#include "core/Unit_Base.h"
#include "core/Unit_Net.h"
#include "platform/text/format.h"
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

// The lines the last kitchen job sent, marked by the next tick.
std::vector<std::int64_t> g_kitchenLines;

// The server's audit lines go through its own write transaction, so that
// they commit with the job's deletion and apart from the shared one.
WriteContext ServerWriter(TForm_Base& b, db::Transaction& t, db::Query& q) {
    WriteContext c;
    c.TransactionRead = &b.TransactionRead;
    c.TransactionWrite = &t;
    c.QWrite1 = &q;
    c.QWriteLog = &q;
    c.CurrentUserKod = &CurrentUserKod;
    c.CurrentUserFio = &CurrentUserFio;
    return c;
}

void Rollback(db::Transaction& t) noexcept { core::writer::RollbackQuietly(&t); }

void Restart(db::Transaction& t) {
    if (t.InTransaction()) t.Rollback();
    t.StartTransaction();
}

std::string Money(db::Query& q, const char* f) { return text::format_float("0.00", q.FieldByName(f).AsFloat()); }

// Step 1 of the tick: the lines of the last kitchen job marked as sent.
void MarkKitchenLines(TForm_Base& b) {
    if (b.PendingKitchenOrder <= 0) return;
    db::Transaction& t = b.TransactionThrStart;
    db::Query& w = b.QWThr1;
    try {
        Restart(t);
        w.Close();
        // By key: a line taken while the worker printed waits for the next ticket.
        w.SQL = {"UPDATE ZAKAZ_STR SET PRINT_SECTION = 1 WHERE KOD = :L AND KOD_ZAKAZ = :K AND PRINT_SECTION = 0"};
        for (std::int64_t line : g_kitchenLines) {
            w.ParamByName("L").AsInt64(line);
            w.ParamByName("K").AsInt64(b.PendingKitchenOrder);
            w.ExecSQL();
        }
        w.Close();
        b.PendingKitchenOrder = 0;
        g_kitchenLines.clear();
        t.Commit();
    } catch (...) {
        Rollback(t);
        throw;
    }
}

// The job's row deleted with its audit line, in one commit. False when the
// row was gone already (another server took it meanwhile): then nothing runs.
bool TakeJob(TForm_Base& b, const Job& job, const std::string& auditText) {
    db::Transaction& t = b.TransactionThrStart;
    db::Query& w = b.QWThr1;
    try {
        Restart(t);
        w.Close();
        w.SQL = {"DELETE FROM ACTIONS_TURN WHERE KOD = :K"};
        w.ParamByName("K").AsInt64(job.kod);
        w.ExecSQL();
        if (w.RowsAffected() == 0) {
            t.Rollback();
            return false;
        }
        core::writer::AppendLog(ServerWriter(b, t, w), kServerArea, auditText);
        t.Commit();
        return true;
    } catch (...) {
        Rollback(t);
        throw;
    }
}

}  // namespace

std::string UnknownJobText(int kind, const std::string& orderNumber) {
    return "Удалено задание неизвестного вида " + std::to_string(kind) + " заказа № " + orderNumber;
}

std::string FailedJobText(const PrintJobOutcome& o) {
    const char* what = o.kind == 10 ? "печать бланка" : o.kind == 20 ? "печать чека" : o.kind == 30 ? "печать секций"
                                                                                                    : "задание";
    return std::string("Не выполнена ") + what + " заказа № " + o.orderNumber + ": " + o.failure;
}

void ServerTick(TForm_Base& b) {
    if (!DataReady) return;
    bool started = false;
    try {
        MarkKitchenLines(b);
        db::Query& q = b.QRThr1;
        q.Close();
        q.SQL = {"SELECT ACTIONS_TURN.*, ZAKAZ.NUMBER_ZAKAZ, ZAKAZ.SUMMA, ZAKAZ.SKIDKA, ZAKAZ.KASSA, PERSON.FIO",
                 "FROM ACTIONS_TURN",
                 "JOIN ZAKAZ ON ZAKAZ.KOD = ACTIONS_TURN.KOD_ZAKAZ",
                 "JOIN PERSON ON PERSON.KOD = ZAKAZ.KOD_PERSON",
                 "WHERE ACTIONS_TURN.STATUS > 0 ORDER BY ACTIONS_TURN.KOD"};
        q.Open();
        if (q.IsEmpty()) {
            q.Close();
            return;
        }
        b.Timer_Start.Enabled(false);
        q.First();
        Job job;
        job.kod = q.FieldByName("KOD").AsInt64();
        job.kind = q.FieldByName("KOD_ACTION").AsInteger();
        job.orderKod = q.FieldByName("KOD_ZAKAZ").AsInt64();
        job.personKod = q.FieldByName("KOD_PERSON").AsInt64();
        job.orderNumber = q.FieldByName("NUMBER_ZAKAZ").AsString();
        const std::string amounts = job.orderNumber + ", Обслуживает: " + q.FieldByName("FIO").AsString() +
                                    ", Сумма: " + Money(q, "SUMMA") + ", Скидка: " + Money(q, "SKIDKA") +
                                    ", Касса: " + Money(q, "KASSA");
        q.Close();
        db::Query& who = b.QRThr2;
        who.Close();
        who.SQL = {"SELECT FIO FROM PERSON  WHERE KOD = :K"};
        who.ParamByName("K").AsInt64(job.personKod);
        who.Open();
        job.requester = who.IsEmpty() ? std::string() : who.FieldByName("FIO").AsString();
        who.Close();

        const auto kind = kJobKinds.find(job.kind);
        if (kind == kJobKinds.end()) {
            // Written by an outside client: dropped with a trace, the queue goes on.
            TakeJob(b, job, UnknownJobText(job.kind, job.orderNumber));
        } else if (TakeJob(b, job, kind->second.auditText + amounts)) {
            started = kind->second.start(b, job);
        }
    } catch (const std::exception&) {
        // A failing statement of the tick (the database gone for a moment)
        // must not stop the server: it tries again at the next tick.
        b.QRThr1.Close();
        b.QRThr2.Close();
        started = false;
    }
    if (!started) b.Timer_Start.Enabled(true);
}

void ClearTick(TForm_Base& b) {
    if (!DataReady) return;
    db::Transaction& t = b.TransactionClearTurn;
    db::Query& w = b.QWThr2;
    try {
        w.Close();
        Restart(t);
        // The stale jobs one by one, so that each receipt job dropped is
        // named in the log (the queue is short; FLG_DEL has no index).
        w.SQL = {"SELECT ACTIONS_TURN.KOD, ACTIONS_TURN.KOD_ACTION, ACTIONS_TURN.KOD_ZAKAZ, ZAKAZ.NUMBER_ZAKAZ",
                 "FROM ACTIONS_TURN LEFT OUTER JOIN ZAKAZ ON ZAKAZ.KOD = ACTIONS_TURN.KOD_ZAKAZ",
                 "WHERE ACTIONS_TURN.FLG_DEL >= 3 ORDER BY ACTIONS_TURN.KOD"};
        w.Open();
        struct Stale {
            std::int64_t kod, order;
            int kind;
            std::string number;
        };
        std::vector<Stale> stale;
        for (w.First(); !w.Eof(); w.Next())
            stale.push_back({w.FieldByName("KOD").AsInt64(), w.FieldByName("KOD_ZAKAZ").AsInt64(),
                             w.FieldByName("KOD_ACTION").AsInteger(),
                             w.FieldByName("NUMBER_ZAKAZ").IsNull() ? std::string()
                                                                     : w.FieldByName("NUMBER_ZAKAZ").AsString()});
        w.Close();
        for (const Stale& s : stale) {
            w.SQL = {"DELETE FROM ACTIONS_TURN WHERE KOD = :K"};
            w.ParamByName("K").AsInt64(s.kod);
            w.ExecSQL();
            const bool gone = w.RowsAffected() > 0;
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
    if (o.kitchenOrder > 0) {
        b->PendingKitchenOrder = o.kitchenOrder;
        g_kitchenLines = o.kitchenLines;
    }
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
    if (!o.failed) return;
    db::Transaction& t = b->TransactionThrStart;
    try {
        Restart(t);
        core::writer::AppendLog(ServerWriter(*b, t, b->QWThr1), kServerArea, FailedJobText(o));
        t.Commit();
    } catch (const std::exception&) {
        Rollback(t);
    }
}

}  // namespace printing::printserver
