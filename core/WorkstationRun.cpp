#include "core/WorkstationRun.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "core/Attachments.h"
#include "core/RecordWriter.h"
#include "platform/text/codepage.h"
#include "platform/db/query.h"

namespace core::run {
namespace {

using Clock = std::chrono::steady_clock;

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// `body` on a query of a short transaction of its own on `database`.
template <class Body>
auto InTransaction(db::Database& database, const db::StringList& params, Body&& body) {
    db::Transaction t(database);
    t.Params = params;
    t.StartTransaction();
    db::Query q(database, t);
    auto result = body(q);
    q.Close();
    t.Commit();
    return result;
}

// One statement; the rows it changed.
int Exec(db::Database& database, const db::StringList& sql, const std::function<void(db::Query&)>& bind) {
    return InTransaction(database, core::writer::NoWaitTransactionParams(), [&](db::Query& q) {
        q.SQL = sql;
        if (bind) bind(q);
        q.ExecSQL();
        return q.RowsAffected();
    });
}

std::int64_t ReadOne(db::Database& database, const db::StringList& sql, const std::function<void(db::Query&)>& bind,
                     std::int64_t missing) {
    return InTransaction(database, db::ReadOnlyNoWaitParams(), [&](db::Query& q) {
        q.SQL = sql;
        if (bind) bind(q);
        q.Open();
        return q.IsEmpty() || q.Fields(0).IsNull() ? missing : q.Fields(0).AsInt64();
    });
}

void Tag(db::Database& database, std::int64_t run) {
    ReadOne(database, {"SELECT RDB$SET_CONTEXT('USER_SESSION', 'VORLANTO_RUN', :R) FROM RDB$DATABASE"},
            [&](db::Query& q) { q.ParamByName("R").AsString(std::to_string(run)); }, 0);
}

// The renewing thread's state, shared with it: a thread stuck in a call to a
// server that went silent is left behind at the program's end.
struct Lease {
    std::mutex m;
    std::condition_variable cv;
    bool stop = false;
    bool done = false;
    std::string databaseName;
    db::StringList params;
    std::string id, name;
    db::Database* program = nullptr;
    std::int64_t programAttachment = 0;
    std::unique_ptr<db::Database> own;
};

std::atomic<std::int64_t> g_run{0};
std::atomic<long long> g_renewedMs{0};  // when the last renewal that held was sent
std::mutex g_leaseMutex;                 // Begin and End
std::shared_ptr<Lease> g_lease;

std::unique_ptr<db::Database> Attach(const Lease& l) {
    auto d = std::make_unique<db::Database>(l.databaseName);
    d->Params = l.params;
    d->Open();
    return d;
}

void Drop(std::unique_ptr<db::Database>& d) {
    if (!d) return;
    try {
        d->Close();
    } catch (const std::exception&) {
    }
    d.reset();
}

// A new run on a new attachment of the lease: its row made, the program's
// attachment joined to it.
void NewRun(Lease& l) {
    Drop(l.own);
    l.own = Attach(l);
    const long long sent = NowMs();
    const std::int64_t run = core::attachment::Current(*l.own);
    Tag(*l.own, run);
    Exec(*l.own,
         {"INSERT INTO WORKSTATION_RUNS (RUN_ID, WORKSTATION_ID, WORKSTATION_NAME, ATTACHMENT_ID, STARTED, RENEWED)",
          "VALUES (:R, :I, :N, :A, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)"},
         [&](db::Query& q) {
             q.ParamByName("R").AsInt64(run);
             q.ParamByName("I").AsString(l.id);
             q.ParamByName("N").AsString(l.name);
             q.ParamByName("A").AsInt64(l.programAttachment);
         });
    g_run = run;
    g_renewedMs = sent;
    // A broken program attachment is the program's to make again, on its
    // own thread; it joins the run then.
    if (l.program && !l.program->Broken()) {
        try {
            Tag(*l.program, run);
        } catch (const db::Error&) {
            // Its connection is broken: the program connects again itself.
        }
    }
}

void Renew(Lease& l) {
    if (!l.own) {
        try {
            l.own = Attach(l);
            Tag(*l.own, g_run);
        } catch (const db::Error&) {
            Drop(l.own);
            return;
        }
    }
    const long long sent = NowMs();
    try {
        // Only a lease still fresh is renewed: a run that has counted as
        // stopped may have had its work taken over, and never comes back.
        const int rows = Exec(*l.own,
             {"UPDATE WORKSTATION_RUNS SET RENEWED = CURRENT_TIMESTAMP WHERE RUN_ID = :R",
              "AND DATEDIFF(MILLISECOND FROM RENEWED TO CURRENT_TIMESTAMP) < :F"},
             [&](db::Query& q) {
                 q.ParamByName("R").AsInt64(g_run);
                 q.ParamByName("F").AsInt64(Times().fresh);
             });
        if (rows > 0)
            g_renewedMs = sent;
        else
            NewRun(l);
    } catch (const db::Error&) {
        Drop(l.own);
    }
}

void Loop(std::shared_ptr<Lease> l) {
    std::unique_lock lock(l->m);
    while (!l->stop) {
        l->cv.wait_for(lock, std::chrono::milliseconds(Times().renew), [&] { return l->stop; });
        if (l->stop) break;
        lock.unlock();
        Renew(*l);
        if (l->own) l->own->FreeExpiredStatements();  // this thread's attachment, idle till the next renewal
        lock.lock();
    }
    lock.unlock();
    // The run ends: its lease goes, so it counts as ended at once.
    if (l->own) {
        try {
            Exec(*l->own, {"DELETE FROM WORKSTATION_RUNS WHERE RUN_ID = :R"},
                 [&](db::Query& q) { q.ParamByName("R").AsInt64(g_run); });
        } catch (const db::Error&) {
        }
    }
    Drop(l->own);
    lock.lock();
    l->done = true;
    l->cv.notify_all();
}

Timing ReadTimes() {
    Timing t;
    if (const char* v = std::getenv("VORLANTO_LEASE_MS"); v && *v) {
        std::istringstream in(v);
        char comma = 0;
        in >> t.renew >> comma >> t.fresh >> comma >> t.fence >> comma >> t.receipt;
    }
    return t;
}

}  // namespace

const Timing& Times() {
    static const Timing t = ReadTimes();
    return t;
}

std::chrono::milliseconds SilenceLimit() { return std::chrono::milliseconds(Times().fresh - Times().renew); }

void Begin(db::Database& program, const std::string& id, const std::string& name) {
    End();
    std::lock_guard guard(g_leaseMutex);
    auto l = std::make_shared<Lease>();
    l->databaseName = program.DatabaseName;
    l->params = program.Params;
    l->id = id;
    l->name = text::utf8_prefix(name, 1000);  // WORKSTATION_RUNS.WORKSTATION_NAME
    l->program = &program;
    try {
        l->programAttachment = core::attachment::Current(program);
        NewRun(*l);
        // Leases of runs that ended without removing theirs, once nothing can
        // ask for them any more.
        Exec(*l->own, {"DELETE FROM WORKSTATION_RUNS WHERE DATEDIFF(HOUR FROM RENEWED TO CURRENT_TIMESTAMP) > 24"},
             nullptr);
    } catch (const db::Error&) {
        Drop(l->own);
        g_run = 0;
        return;
    }
    g_lease = l;
    std::thread(Loop, l).detach();
}

void End() {
    std::lock_guard guard(g_leaseMutex);
    if (!g_lease) return;
    std::shared_ptr<Lease> l = std::move(g_lease);
    {
        std::unique_lock lock(l->m);
        l->stop = true;
        l->program = nullptr;
        l->cv.notify_all();
        // A renewal stuck on a silent server is not waited for.
        l->cv.wait_for(lock, std::chrono::seconds(2), [&] { return l->done; });
    }
    g_run = 0;
}

std::int64_t Current() { return g_run; }

void Join(db::Database& database) {
    if (const std::int64_t run = g_run) Tag(database, run);
}

bool Fenced() { return g_run != 0 && NowMs() - g_renewedMs > Times().fence; }

std::string FencedReason() {
    return "рабочее место " + std::to_string((Times().fence + 999) / 1000) +
           " с и дольше не может подтвердить серверу базы данных, что оно работает (нет связи с сервером)";
}

std::string FencedText() {
    return "Чек не пробит: " + FencedReason() +
           ". Проверьте сеть и сервер и повторите закрытие, когда связь вернётся.";
}

Standing StandOf(db::Database& database, std::int64_t run, std::optional<std::int64_t> attachment) {
    Standing s;
    if (run == 0) {
        // A row of an earlier program: running while its attachment is listed.
        if (attachment && core::attachment::AliveElsewhere(database, *attachment)) s.stand = Stand::Running;
        return s;
    }
    struct Seen {
        std::int64_t age = -1;
        bool gone = false;
    };
    // A run none of whose attachments is listed, while the server has run
    // since its last renewal (an attachment older than that is listed), has
    // lost them all: its program died and its connections closed, or an
    // administrator deleted them while it runs on and prints. (A server
    // restart ends every attachment, the old ones too.)
    const Seen seen = InTransaction(database, db::ReadOnlyNoWaitParams(), [&](db::Query& q) {
        q.SQL = {"SELECT DATEDIFF(MILLISECOND FROM R.RENEWED TO CURRENT_TIMESTAMP),",
                 "(SELECT COUNT(*) FROM MON$CONTEXT_VARIABLES V WHERE V.MON$VARIABLE_NAME = 'VORLANTO_RUN'",
                 "AND V.MON$VARIABLE_VALUE = :S),",
                 "(SELECT COUNT(*) FROM MON$ATTACHMENTS A WHERE A.MON$TIMESTAMP < R.RENEWED)",
                 "FROM WORKSTATION_RUNS R WHERE R.RUN_ID = :R"};
        q.ParamByName("R").AsInt64(run);
        q.ParamByName("S").AsString(std::to_string(run));
        q.Open();
        Seen v;
        if (!q.IsEmpty()) v = {q.Fields(0).AsInt64(), q.Fields(1).AsInt64() == 0 && q.Fields(2).AsInt64() > 0};
        return v;
    });
    const std::int64_t age = seen.age;
    const bool gone = seen.gone;
    s.silentMs = age;
    if (age < 0) return s;  // ended
    const Timing& t = Times();
    // A run that lost its attachments is no longer taken for running (its
    // identity and its kitchen orders may be taken at once), but a receipt
    // it began may still be printing, and a live one connects again and
    // renews: it counts as stopping as long as a silent one would. A receipt
    // asked for within `fence` of its last renewal is over by fresh +
    // receipt (fence <= fresh); one bound for every stopped run, however it
    // was seen to stop.
    if (age < t.fresh && !gone) {
        s.stand = Stand::Running;
    } else if (age < static_cast<std::int64_t>(t.fresh) + t.receipt) {
        s.stand = Stand::Stopping;
        s.waitSeconds = static_cast<int>((static_cast<std::int64_t>(t.fresh) + t.receipt - age + 999) / 1000);
    }
    return s;
}

bool MayBeWorking(db::Database& database, std::int64_t run, std::optional<std::int64_t> attachment) {
    if (run != 0 && run == g_run) return false;
    return StandOf(database, run, attachment).stand != Stand::Stopped;
}

bool RunningElsewhere(db::Database& database, std::int64_t run, std::optional<std::int64_t> attachment) {
    if (run != 0 && run == g_run) return false;
    return StandOf(database, run, attachment).stand == Stand::Running;
}

bool EndAttachments(db::Database& database, std::int64_t run, std::optional<std::int64_t> attachment) {
    // The run's own attachments by their session variable; the row's own one
    // unless it belongs to another run now (this program's, made again).
    const std::string which =
        "FROM MON$ATTACHMENTS A WHERE A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND ("
        " A.MON$ATTACHMENT_ID IN (SELECT V.MON$ATTACHMENT_ID FROM MON$CONTEXT_VARIABLES V"
        " WHERE V.MON$VARIABLE_NAME = 'VORLANTO_RUN' AND V.MON$VARIABLE_VALUE = :R)"
        " OR (A.MON$ATTACHMENT_ID = :A AND NOT EXISTS (SELECT 1 FROM MON$CONTEXT_VARIABLES W"
        " WHERE W.MON$ATTACHMENT_ID = :A AND W.MON$VARIABLE_NAME = 'VORLANTO_RUN' AND W.MON$VARIABLE_VALUE <> :R)))";
    auto bind = [&](db::Query& q) {
        q.ParamByName("R").AsString(run ? std::to_string(run) : std::string("-"));
        q.ParamByName("A").AsInt64(attachment.value_or(-1));
    };
    const db::StringList del = {"DELETE " + which}, count = {"SELECT COUNT(*) " + which};
    try {
        Exec(database, del, bind);
    } catch (const db::Error&) {
        // Not allowed to (another user's attachment): counted below.
    }
    // The server ends an attachment a moment after its row is deleted.
    for (int i = 0; i < 20; ++i) {
        if (ReadOne(database, count, bind, 0) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace core::run

namespace core::run {

void ForgetRun(db::Database& database, std::int64_t run) {
    Exec(database, {"DELETE FROM WORKSTATION_RUNS WHERE RUN_ID = :R"},
         [&](db::Query& q) { q.ParamByName("R").AsInt64(run); });
}

}  // namespace core::run
