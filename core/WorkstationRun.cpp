#include "core/WorkstationRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>
#include <map>
#include <random>
#include <set>
#include <time.h>

#include "core/Attachments.h"
#include "core/RecordWriter.h"
#include "platform/text/codepage.h"
#include "platform/db/query.h"

namespace core::run {

namespace {

long long KernelBootMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::atomic<BootClock> g_bootClock{&KernelBootMs};

}  // namespace

long long BootMs() { return g_bootClock.load()(); }

void UseBootClock(BootClock clock) { g_bootClock = clock ? clock : &KernelBootMs; }

namespace {

long long NowMs() { return BootMs(); }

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

// No intervals: what the longer of two sets leaves out.
constexpr Timing kNoTimes{0, 0, 0, 0};

// The four intervals from `first` on of the current row (an empty one: 0,
// which the longer of two sets leaves out).
Timing RowTimes(db::Query& q, int first) {
    auto at = [&](int i) { return q.Fields(first + i).IsNull() ? std::int64_t{0} : q.Fields(first + i).AsInt64(); };
    return {at(0), at(1), at(2), at(3)};
}

std::mutex g_stateMutex;             // what follows
Timing g_times;                      // read at Begin
std::vector<std::string> g_logLines; // for the program's log (TakeLogLines)
std::set<std::string> g_said;        // said there once already
std::string g_why;                   // why this program has no run yet
// WORKSTATION_RUNS carries each run's intervals (a database upgraded at
// this start whose columns could not be added yet does not).
std::atomic<bool> g_rowIntervals{true};
// This program is on a database with leases: without a run it is fenced.
std::atomic<bool> g_leased{false};

// A line for the program's log, once in the program's life.
void SayOnce(const std::string& line) {
    std::lock_guard guard(g_stateMutex);
    if (g_said.insert(line).second) g_logLines.push_back(line);
}

// What a db::Error says, its first line, for a short text.
std::string FirstLine(const std::exception& e) {
    std::string what = e.what();
    if (const std::size_t end = what.find('\n'); end != std::string::npos) what.erase(end);
    return what;
}
std::set<std::int64_t> g_joined;     // attachments this program joined to its runs
std::set<std::int64_t> g_ownRuns;    // the runs this program began
// What this program saw of other runs' renewals: the count, and when (its
// own boot clock) it first saw that count. kMissing: the run's row gone
// while an attachment still names the run.
constexpr std::int64_t kMissing = -2;
struct Watch {
    std::int64_t renewals = -1;
    long long since = 0, last = 0;
    bool moved = false;  // `since` is when this program saw the count change
};
std::map<std::int64_t, Watch> g_watched;

struct Observation {
    long long ms = 0;     // since this program first saw the count it has now
    bool moved = false;   // and it saw the count change then (a renewal)
};

// Since when this program has seen `run`'s lease with `renewals` renewals.
Observation Observed(std::int64_t run, std::int64_t renewals, long long now) {
    std::lock_guard guard(g_stateMutex);
    Watch& w = g_watched[run];
    if (w.renewals != renewals) w = {renewals, now, now, w.renewals != -1};
    w.last = now;
    // Runs not seen for an hour are forgotten, so that the map stays small.
    for (auto i = g_watched.begin(); i != g_watched.end();)
        i = now - i->second.last > 3600 * 1000 ? g_watched.erase(i) : std::next(i);
    return {now - w.since, w.moved};
}

// The run as the session variable of the attachment, and the run it named
// before, if another (VORLANTO_RUN_BEFORE: a run whose row is gone may still
// be printing, as long as an attachment names it); the attachment's number.
// The run's `fresh` and `receipt` go with it (VORLANTO_RUN_FRESH_MS,
// VORLANTO_RUN_RECEIPT_MS, the longer of the run before's and this one's):
// a row deleted by hand no longer says how long its run may print, and an
// observer started after the intervals row was written shorter would judge
// it by its own alone.
std::int64_t Tag(db::Database& database, std::int64_t run) {
    const Timing t = Times();
    const std::int64_t attachment = ReadOne(
        database,
        {"EXECUTE BLOCK (R VARCHAR(20) = :R, F BIGINT = :F, C BIGINT = :C) RETURNS (A BIGINT) AS",
         "DECLARE WAS VARCHAR(255); DECLARE KEPT INTEGER;",
         "BEGIN",
         "  WAS = RDB$GET_CONTEXT('USER_SESSION', 'VORLANTO_RUN');",
         "  IF (WAS IS NOT NULL AND WAS <> R) THEN",
         "  BEGIN",
         "    KEPT = RDB$SET_CONTEXT('USER_SESSION', 'VORLANTO_RUN_BEFORE', WAS);",
         "    F = MAXVALUE(F, COALESCE(CAST(RDB$GET_CONTEXT('USER_SESSION', 'VORLANTO_RUN_FRESH_MS') AS BIGINT), 0));",
         "    C = MAXVALUE(C, COALESCE(CAST(RDB$GET_CONTEXT('USER_SESSION', 'VORLANTO_RUN_RECEIPT_MS') AS BIGINT), 0));",
         "  END",
         "  KEPT = RDB$SET_CONTEXT('USER_SESSION', 'VORLANTO_RUN', R);",
         "  KEPT = RDB$SET_CONTEXT('USER_SESSION', 'VORLANTO_RUN_FRESH_MS', F);",
         "  KEPT = RDB$SET_CONTEXT('USER_SESSION', 'VORLANTO_RUN_RECEIPT_MS', C);",
         "  A = CURRENT_CONNECTION;",
         "  SUSPEND;",
         "END"},
        [&](db::Query& q) {
            q.ParamByName("R").AsString(std::to_string(run));
            q.ParamByName("F").AsInt64(t.fresh);
            q.ParamByName("C").AsInt64(t.receipt);
        },
        0);
    std::lock_guard guard(g_stateMutex);
    g_joined.insert(attachment);
    return attachment;
}

std::int64_t NewRunId() {
    static std::mutex m;
    static std::mt19937_64 random{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), static_cast<unsigned>(BootMs())};
        return std::mt19937_64(seed);
    }()};
    std::lock_guard guard(m);
    std::int64_t id = 0;
    while (id == 0) id = static_cast<std::int64_t>(random() >> 1);
    return id;
}

// The renewing thread's state, shared with it: a thread stuck in a call to a
// server that went silent is left behind at the program's end; it then
// writes nothing that belongs to a newer run (its generation is old).
struct Lease {
    std::mutex m;
    std::condition_variable cv;
    bool stop = false;
    bool done = false;
    bool renewNow = false;  // a close waits for the lease to be confirmed
    std::uint64_t generation = 0;
    std::string databaseName;
    db::StringList params;
    std::string id, name;
    db::Database* program = nullptr;  // under m
    std::int64_t programAttachment = 0;
    std::int64_t run = 0;
    Timing times;             // the run's own, held to while it runs
    long long renewedMs = 0;  // when the last renewal that held was sent
    long long housekeptMs = 0;  // when old rows were last looked for
    // The lease's attachment, its kept statements and the renewal's
    // transaction object: each renewal a transaction of its own, started,
    // run on the kept statement and committed, so that between renewals the
    // lease holds no transaction (an open one, even retained, holds its
    // table's lock against an administrator's validation and CREATE INDEX,
    // and the database's oldest snapshot at its start).
    std::unique_ptr<db::Database> own;
    std::unique_ptr<db::KeptStatementsScope> keep;
    std::unique_ptr<db::Transaction> tr;
    std::unique_ptr<db::Query> renewal;
};

std::atomic<std::uint64_t> g_generation{0};
std::atomic<void (*)()> g_whenRunBegins{nullptr};
std::atomic<std::int64_t> g_run{0};
std::atomic<long long> g_renewedMs{0};
// When the renewal under way was sent (0: none under way), and whether one
// failed since the last that held: what the fence's text says.
std::atomic<long long> g_sendingMs{0};
std::atomic<bool> g_failed{false};
std::mutex g_leaseMutex;  // Begin and End
std::atomic<std::uint64_t> g_statusReads{0};

// A run this program began: one whose row is gone it knows it left (it asks
// its register for nothing under it), though its attachments name it.
bool OwnRun(std::int64_t run) {
    std::lock_guard guard(g_stateMutex);
    return g_ownRuns.count(run) > 0;
}

// Since when this program has seen no renewal of `run`, whose row is gone:
// a row it watched stood still from the count it last saw (no renewal can
// come any more); one it never saw, from now.
long long ObservedGone(std::int64_t run, long long now) {
    {
        std::lock_guard guard(g_stateMutex);
        if (const auto i = g_watched.find(run); i != g_watched.end()) {
            i->second.last = now;
            return now - i->second.since;
        }
    }
    return Observed(run, kMissing, now).ms;
}
std::shared_ptr<Lease> g_lease;
// Each renewal's end (held or failed), counted, for a close that waits.
std::mutex g_turnMutex;
std::condition_variable g_turnDone;
std::uint64_t g_turns = 0;  // under g_turnMutex

// How long a close waits for the lease to be confirmed (Confirm): a
// renewal or two on a network that answers, and no window held up longer.
constexpr auto kConfirmBound = std::chrono::seconds(2);

// The lease's run and renewal made this program's, unless a newer run began.
void Publish(const Lease& l) {
    std::lock_guard guard(g_stateMutex);
    g_ownRuns.insert(l.run);
    if (l.generation != g_generation) return;
    g_run = l.run;
    g_renewedMs = l.renewedMs;
    g_failed = false;
}

// A renewal sent at `sent` begins (`ended` false) or ends, as it `held`.
void Turn(const Lease& l, long long sent, bool ended, bool held) {
    {
        std::lock_guard guard(g_stateMutex);
        if (l.generation != g_generation) return;
        g_sendingMs = ended ? 0 : sent;
        if (ended && !held) g_failed = true;
    }
    if (!ended) return;
    {
        std::lock_guard guard(g_turnMutex);
        ++g_turns;
    }
    g_turnDone.notify_all();
}

std::unique_ptr<db::Database> Attach(const Lease& l) {
    auto d = std::make_unique<db::Database>(l.databaseName);
    d->Params = l.params;
    // Tried again at the next renewal: a connect that waits for the kernel's
    // retries would keep the program fenced for minutes after the network
    // came back.
    d->ConnectTimeout = static_cast<int>(std::max<std::int64_t>(1, (l.times.renew + 999) / 1000));
    d->Open();
    return d;
}

void Drop(Lease& l) {
    l.renewal.reset();
    l.tr.reset();
    l.keep.reset();
    if (!l.own) return;
    try {
        l.own->Close();
    } catch (const std::exception&) {
    }
    l.own.reset();
}

void AttachOwn(Lease& l) {
    Drop(l);
    l.own = Attach(l);
    l.keep = std::make_unique<db::KeptStatementsScope>(*l.own);
}

// `run`'s row, with the intervals it holds to.
void MakeRow(Lease& l, std::int64_t run) {
    const bool intervals = g_rowIntervals;
    Exec(*l.own,
         {"INSERT INTO WORKSTATION_RUNS (RUN_ID, WORKSTATION_ID, WORKSTATION_NAME, ATTACHMENT_ID, STARTED, RENEWED,",
          std::string("RENEWALS") + (intervals ? ", RENEW_MS, FRESH_MS, FENCE_MS, RECEIPT_MS" : "") +
              ") VALUES (:R, :I, :N, :A, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, 0" +
              (intervals ? ", :RW, :FR, :FE, :RC" : "") + ")"},
         [&](db::Query& q) {
             q.ParamByName("R").AsInt64(run);
             q.ParamByName("I").AsString(l.id);
             q.ParamByName("N").AsString(l.name);
             q.ParamByName("A").AsInt64(l.programAttachment);
             if (!intervals) return;
             q.ParamByName("RW").AsInt64(l.times.renew);
             q.ParamByName("FR").AsInt64(l.times.fresh);
             q.ParamByName("FE").AsInt64(l.times.fence);
             q.ParamByName("RC").AsInt64(l.times.receipt);
         });
}

// A new run on a new attachment of the lease: its row made, the program's
// attachment joined to it.
void NewRun(Lease& l) {
    AttachOwn(l);
    const long long sent = NowMs();
    const std::int64_t run = NewRunId();
    Tag(*l.own, run);
    MakeRow(l, run);
    l.run = run;
    l.renewedMs = sent;
    Publish(l);
    {
        // The program's attachment is its main thread's, which may be using
        // it now: tagged from here only as it is. A broken or outdated one is
        // the main thread's to make again; it joins the run then.
        std::lock_guard guard(l.m);
        if (l.program && l.generation == g_generation) {
            try {
                l.program->UseAsIs([&] { Tag(*l.program, run); });
            } catch (const db::Error&) {
                // Broken meanwhile: the same.
            }
        }
    }
    if (const auto rejoin = g_whenRunBegins.load(); rejoin && l.generation == g_generation) rejoin();
}

// Every run's renewals as this program sees them now ("RUN:RENEWALS ...").
void WatchAll(const std::string& seen) {
    const long long now = NowMs();
    std::istringstream in(seen);
    for (std::string item; in >> item;) {
        const std::size_t colon = item.find(':');
        if (colon == std::string::npos) continue;
        try {
            Observed(std::stoll(item.substr(0, colon)), std::stoll(item.substr(colon + 1)), now);
        } catch (const std::exception&) {
        }
    }
}

void Renew(Lease& l) {
    const long long sent = NowMs();
    Turn(l, sent, false, false);
    try {
        // No run yet (it could not be made at the start), or not renewed
        // for longer than `fresh` by this computer's clock (it slept, or the
        // server was out of reach): others may count the run as stopped and
        // have taken its work over; it never comes back.
        if (l.run == 0 || !Fresh(sent - l.renewedMs, l.times)) {
            NewRun(l);
            Turn(l, sent, true, true);
            return;
        }
        if (!l.own) {
            AttachOwn(l);
            Tag(*l.own, l.run);
        }
        if (!l.renewal) {
            l.tr = std::make_unique<db::Transaction>(*l.own);
            l.tr->Params = core::writer::NoWaitTransactionParams();
            l.renewal = std::make_unique<db::Query>(*l.own, *l.tr);
            l.renewal->KeepPrepared = true;
            // The renewal, and every run's count as seen now, in one
            // execution: what others are judged by.
            l.renewal->SQL = {
                "EXECUTE BLOCK (R BIGINT = :R) RETURNS (MINE INTEGER, SEEN VARCHAR(8000)) AS",
                "DECLARE RUN BIGINT; DECLARE N BIGINT;",
                "BEGIN",
                "  UPDATE WORKSTATION_RUNS SET RENEWED = CURRENT_TIMESTAMP, RENEWALS = RENEWALS + 1 WHERE RUN_ID = :R;",
                "  MINE = ROW_COUNT;",
                "  SEEN = '';",
                "  FOR SELECT RUN_ID, RENEWALS FROM WORKSTATION_RUNS INTO :RUN, :N DO",
                "    IF (CHAR_LENGTH(SEEN) < 7950) THEN SEEN = SEEN || RUN || ':' || N || ' ';",
                // A block with outputs is a select: without SUSPEND it gives no row.
                "  SUSPEND;",
                "END"};
        }
        l.tr->StartTransaction();
        l.renewal->ParamByName("R").AsInt64(l.run);
        l.renewal->Open();
        const bool held = l.renewal->FieldByName("MINE").AsInteger() > 0;
        const std::string seen = l.renewal->FieldByName("SEEN").AsString();
        l.renewal->Close();
        l.tr->Commit();
        WatchAll(seen);
        if (held) {
            l.renewedMs = sent;
            Publish(l);
        } else {
            // Its row was removed (forgotten, or deleted by hand): a new
            // run. The attachments it joins keep naming the old one as the
            // run before, so that others wait for a receipt the old run may
            // still be printing.
            NewRun(l);
        }
        Turn(l, sent, true, true);
    } catch (const db::Error&) {
        Drop(l);
        Turn(l, sent, true, false);
    }
}

// Rows of runs that ended without removing theirs, once this program has
// itself watched each stand still (RENEWALS unchanged) for longer than a
// stopped run takes by its own intervals and this program's: no clock of
// the server decides, and a run that renews is never deleted. Housekeeping
// only: in transactions of its own, a failure (another program deleting
// the same rows) left for the next time.
void Housekeep(Lease& l) {
    const long long now = NowMs();
    if (!l.own || l.run == 0 || now - l.housekeptMs < l.times.fresh) return;
    l.housekeptMs = now;
    try {
        struct Row {
            std::int64_t run, renewals;
            Timing times;
        };
        const bool intervals = g_rowIntervals;
        // The rows, and the runs an attachment is joined to: the row of a run
        // whose attachments are still listed (a computer without power, a
        // stopped process) stays, so that whoever looks at it later sees it
        // as it was left.
        std::set<std::string> joined;
        const std::vector<Row> rows = InTransaction(*l.own, db::ReadOnlyNoWaitParams(), [&](db::Query& q) {
            q.SQL = {"SELECT DISTINCT MON$VARIABLE_VALUE FROM MON$CONTEXT_VARIABLES WHERE MON$VARIABLE_NAME = 'VORLANTO_RUN'"};
            q.Open();
            for (q.First(); !q.Eof(); q.Next()) joined.insert(q.Fields(0).AsString());
            q.Close();
            q.SQL = {std::string("SELECT RUN_ID, RENEWALS") +
                         (intervals ? ", RENEW_MS, FRESH_MS, FENCE_MS, RECEIPT_MS" : "") +
                         " FROM WORKSTATION_RUNS WHERE RUN_ID <> :R"};
            q.ParamByName("R").AsInt64(l.run);
            q.Open();
            std::vector<Row> out;
            for (q.First(); !q.Eof(); q.Next())
                out.push_back({q.Fields(0).AsInt64(), q.Fields(1).AsInt64(), intervals ? RowTimes(q, 2) : kNoTimes});
            return out;
        });
        for (const Row& r : rows) {
            if (!StoppedFor(Observed(r.run, r.renewals, now).ms, Longer(l.times, r.times))) continue;
            if (joined.count(std::to_string(r.run))) continue;
            try {
                // Only as it was watched: a renewal meanwhile keeps it.
                Exec(*l.own, {"DELETE FROM WORKSTATION_RUNS WHERE RUN_ID = :R AND RENEWALS = :N"}, [&](db::Query& q) {
                    q.ParamByName("R").AsInt64(r.run);
                    q.ParamByName("N").AsInt64(r.renewals);
                });
            } catch (const db::Error&) {
            }
        }
    } catch (const db::Error&) {
    }
}

void Loop(std::shared_ptr<Lease> l) {
    std::unique_lock lock(l->m);
    while (!l->stop) {
        l->cv.wait_for(lock, std::chrono::milliseconds(l->times.renew), [&] { return l->stop || l->renewNow; });
        if (l->stop) break;
        l->renewNow = false;
        lock.unlock();
        Renew(*l);
        Housekeep(*l);
        if (l->own) l->own->FreeExpiredStatements();  // this thread's attachment, idle till the next renewal
        lock.lock();
    }
    lock.unlock();
    // The run ends: its lease goes, so it counts as ended at once.
    try {
        if (l->own && l->run) ForgetRun(*l->own, l->run);
    } catch (const db::Error&) {
    }
    Drop(*l);
    lock.lock();
    l->done = true;
    l->cv.notify_all();
}

// The database's WORKSTATION_LEASE row (none: the defaults); a row that is
// not a sound set is said once in the program's log, and the defaults hold.
Timing ReadTimes(db::Database& database) {
    std::optional<Timing> read;
    try {
        read = InTransaction(database, db::ReadOnlyNoWaitParams(), [&](db::Query& q) {
            q.SQL = {"SELECT FIRST 1 RENEW_MS, FRESH_MS, FENCE_MS, RECEIPT_MS FROM WORKSTATION_LEASE"};
            q.Open();
            return q.IsEmpty() ? std::optional<Timing>() : std::optional(RowTimes(q, 0));
        });
    } catch (const db::Error&) {
        // A database without the table: the defaults.
    }
    if (!read) return {};
    if (const std::string why = Unsound(*read); !why.empty()) {
        const Timing d;
        SayOnce("Интервалы рабочих мест в WORKSTATION_LEASE (" + std::to_string(read->renew) + ", " +
                std::to_string(read->fresh) + ", " + std::to_string(read->fence) + ", " + std::to_string(read->receipt) +
                " мс) не приняты: " + why + ". Действуют обычные: " + std::to_string(d.renew) + ", " +
                std::to_string(d.fresh) + ", " + std::to_string(d.fence) + ", " + std::to_string(d.receipt) + " мс.");
        return d;
    }
    return *read;
}

// Whether the database has the lease table, and the runs' intervals in it.
std::pair<bool, bool> LeaseColumns(db::Database& database) {
    return InTransaction(database, db::ReadOnlyNoWaitParams(), [&](db::Query& q) {
        q.SQL = {"SELECT (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'WORKSTATION_RUNS'),",
                 "(SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'WORKSTATION_RUNS'",
                 "AND RDB$FIELD_NAME = 'RECEIPT_MS') FROM RDB$DATABASE"};
        q.Open();
        return std::pair(q.Fields(0).AsInt64() > 0, q.Fields(1).AsInt64() > 0);
    });
}

}  // namespace

Timing Times() {
    std::lock_guard guard(g_stateMutex);
    return g_times;
}

std::string Unsound(const Timing& t) {
    constexpr std::int64_t kMinute = 60 * 1000;
    if (t.renew < 100) return "продление чаще, чем раз в 100 мс";
    if (t.fence <= t.renew) return "ограждение не дольше продления";
    if (t.fresh < t.fence) return "свежесть короче ограждения";
    if (t.fresh > 2 * kMinute) return "свежесть дольше 2 мин";
    // The silence limit (fresh - renew) must leave a statement time to fail.
    if (t.fresh - t.renew < 1000) return "между продлением и свежестью меньше 1 с";
    if (t.receipt < 1000 || t.receipt > 10 * kMinute) return "чек короче 1 с или дольше 10 мин";
    return {};
}

Timing Longer(const Timing& a, const Timing& b) {
    // Another run's row may hold anything written by hand: each interval
    // within the longest a sound set has, so that no sum of them overflows
    // and a dead run's receipt is still settled in minutes.
    constexpr std::int64_t kLongestFresh = 2 * 60 * 1000, kLongestReceipt = 10 * 60 * 1000;
    auto longer = [](std::int64_t x, std::int64_t y, std::int64_t longest) {
        return std::clamp<std::int64_t>(std::max(x, y), 0, longest);
    };
    return {longer(a.renew, b.renew, kLongestFresh), longer(a.fresh, b.fresh, kLongestFresh),
            longer(a.fence, b.fence, kLongestFresh), longer(a.receipt, b.receipt, kLongestReceipt)};
}

bool Fresh(std::int64_t sinceRenewalMs, const Timing& t) { return sinceRenewalMs < t.fresh; }

bool StoppedFor(std::int64_t sinceRenewalMs, const Timing& t) { return sinceRenewalMs >= t.fresh + t.receipt; }

bool FencedAfter(std::int64_t sinceRenewalMs, const Timing& t) { return sinceRenewalMs > t.fence; }

std::string FreshOnServer(const std::string& freshParam) {
    return "DATEDIFF(MILLISECOND FROM RENEWED TO CURRENT_TIMESTAMP) < " + freshParam;
}

std::chrono::milliseconds SilenceLimit() {
    const Timing t = Times();
    return std::chrono::milliseconds(t.fresh - t.renew);
}

std::vector<std::string> TakeLogLines() {
    std::lock_guard guard(g_stateMutex);
    return std::exchange(g_logLines, {});
}

void Begin(db::Database& program, const std::string& id, const std::string& name) {
    End();
    const Timing times = ReadTimes(program);
    {
        std::lock_guard guard(g_stateMutex);
        g_times = times;
        g_why.clear();
    }
    std::lock_guard guard(g_leaseMutex);
    auto l = std::make_shared<Lease>();
    l->generation = g_generation;
    l->databaseName = program.DatabaseName;
    l->params = program.Params;
    l->id = id;
    l->name = text::utf8_prefix(name, 1000);  // WORKSTATION_RUNS.WORKSTATION_NAME
    l->program = &program;
    l->times = times;
    try {
        const auto [table, intervals] = LeaseColumns(program);
        // An earlier version's database: judged by the attachment.
        if (!table) return;
        g_rowIntervals = intervals;
        l->programAttachment = core::attachment::Current(program);
    } catch (const db::Error&) {
        // The program's attachment broken: the lease's thread makes the run
        // on an attachment of its own (the program's joins it when made again).
    }
    g_leased = true;
    try {
        NewRun(*l);
    } catch (const db::Error& e) {
        // Not now (the table held by another, the network): fenced until the
        // lease's thread has made it, at its next turns.
        Drop(*l);
        l->run = 0;
        g_run = 0;
        const std::string why = FirstLine(e);
        {
            std::lock_guard state(g_stateMutex);
            g_why = why;
        }
        // The reason last: the log's line is cut to its column.
        SayOnce("Рабочее место не смогло начать свою работу на сервере базы данных: чеки не пробиваются, пока "
                "программа, пробуя снова каждые " + std::to_string((times.renew + 999) / 1000) +
                " с, не начнёт её. Причина: " + why);
    }
    // Every run's count seen from the start, so that this program's own
    // clock judges them from now on.
    if (l->run) Renew(*l);
    l->housekeptMs = NowMs();
    g_lease = l;
    std::thread(Loop, l).detach();
}

void End() {
    std::lock_guard guard(g_leaseMutex);
    g_leased = false;
    if (!g_lease) return;
    std::shared_ptr<Lease> l = std::move(g_lease);
    {
        std::lock_guard state(g_stateMutex);
        ++g_generation;  // a thread left behind writes nothing of ours
        g_run = 0;
    }
    std::unique_lock lock(l->m);
    l->stop = true;
    l->program = nullptr;
    l->cv.notify_all();
    // A renewal stuck on a silent server is not waited for.
    l->cv.wait_for(lock, std::chrono::seconds(2), [&] { return l->done; });
}

std::int64_t Current() { return g_run; }

std::uint64_t StatusReads() { return g_statusReads.load(std::memory_order_relaxed); }

std::int64_t Join(db::Database& database) {
    const std::int64_t run = g_run;
    if (run) Tag(database, run);
    return run;
}

void WhenRunBegins(void (*rejoin)()) { g_whenRunBegins = rejoin; }

void ForgetRun(db::Database& database, std::int64_t run) {
    Exec(database, {"DELETE FROM WORKSTATION_RUNS WHERE RUN_ID = :R"},
         [&](db::Query& q) { q.ParamByName("R").AsInt64(run); });
}

bool Fenced() {
    if (!g_leased) return false;
    return g_run == 0 || FencedAfter(NowMs() - g_renewedMs, Times());
}

bool FencedSince(std::int64_t run) { return g_run != run || Fenced(); }

namespace {

// Fenced, though no renewal failed since the last that held and none has
// waited for the server's answer long: the lease thread has only just come
// to renew (the first moments after the computer woke).
bool Confirming() {
    const long long sending = g_sendingMs;
    return Fenced() && !g_failed && (sending == 0 || NowMs() - sending < kConfirmBound.count() * 1000);
}

}  // namespace

namespace {

// Renewals asked of the lease's thread now, one after another while `more`
// holds (two at most: a connection that broke is made again by the next
// one), each waited for within kConfirmBound in all.
void AskRenewals(const std::function<bool()>& more) {
    std::shared_ptr<Lease> l;
    {
        std::lock_guard guard(g_leaseMutex);
        l = g_lease;
    }
    const auto until = std::chrono::steady_clock::now() + kConfirmBound;
    for (int turn = 0; turn < 2 && l && more() && std::chrono::steady_clock::now() < until; ++turn) {
        std::uint64_t before = 0;
        {
            std::lock_guard guard(g_turnMutex);
            before = g_turns;
        }
        {
            std::lock_guard guard(l->m);
            l->renewNow = true;
        }
        l->cv.notify_all();
        std::unique_lock lock(g_turnMutex);
        g_turnDone.wait_until(lock, until, [&] { return g_turns != before; });
    }
}

}  // namespace

bool Confirm() {
    AskRenewals([] { return Fenced(); });
    return !Fenced();
}

bool RenewNow() {
    const long long asked = NowMs();
    auto held = [&] { return g_renewedMs.load() >= asked; };
    AskRenewals([&] { return !held(); });
    return held() && !Fenced();
}

std::string FencedReason() {
    if (g_leased && g_run == 0) {
        std::lock_guard guard(g_stateMutex);
        return "рабочее место ещё не смогло начать свою работу на сервере базы данных" +
               (g_why.empty() ? std::string() : " (" + g_why + ")");
    }
    if (Confirming())
        return "рабочее место ещё подтверждает серверу базы данных, что оно работает (так бывает в первые секунды "
               "после сна компьютера)";
    return "рабочее место " + std::to_string((Times().fence + 999) / 1000) +
           " с и дольше не может подтвердить серверу базы данных, что оно работает (нет связи с сервером)";
}

std::string FencedText() {
    return "Чек не пробит: " + FencedReason() +
           (Confirming() ? ". Повторите закрытие через несколько секунд."
                         : ". Проверьте сеть и сервер и повторите закрытие, когда связь вернётся.");
}

Standing StandOf(db::Database& database, std::int64_t run, std::optional<std::int64_t> attachment) {
    Standing s;
    if (run == 0) {
        // A row of an earlier program: running while its attachment is listed.
        if (attachment && core::attachment::AliveElsewhere(database, *attachment)) s.stand = Stand::Running;
        return s;
    }
    struct Seen {
        bool found = false;
        std::int64_t age = 0, renewals = 0;
        bool gone = false;
        bool tagged = false;  // an attachment is joined to the run
        bool named = false;   // or names it as the run it had before
        Timing times = kNoTimes;  // the run's own
        Timing carried = kNoTimes;  // as its attachments carry them
    };
    // A run none of whose attachments is listed, while the server has run
    // since its last renewal (an attachment older than that is listed), has
    // lost them all: its program died and its connections closed, or an
    // administrator deleted them while it runs on and prints. (A server
    // restart ends every attachment, the old ones too.)
    // Asked again and again (each owed kitchen order, each tick of a print
    // server with a taken job): prepared once for the attachment.
    const db::KeptStatementsScope keep(database);
    g_statusReads.fetch_add(1, std::memory_order_relaxed);
    const bool intervals = g_rowIntervals;
    // Only what Tag writes (nine digits at most: no cast fails, no sum overflows).
    const std::string carried =
        " FROM MON$CONTEXT_VARIABLES F WHERE F.MON$VARIABLE_VALUE SIMILAR TO '[0-9]{1,9}' AND F.MON$ATTACHMENT_ID IN"
        " (SELECT N.MON$ATTACHMENT_ID FROM MON$CONTEXT_VARIABLES N WHERE N.MON$VARIABLE_NAME IN ('VORLANTO_RUN',"
        " 'VORLANTO_RUN_BEFORE') AND N.MON$VARIABLE_VALUE = :S) AND F.MON$VARIABLE_NAME = ";
    const Seen seen = InTransaction(database, db::ReadOnlyNoWaitParams(), [&](db::Query& q) {
        q.KeepPrepared = true;
        q.SQL = {"SELECT R.RUN_ID, DATEDIFF(MILLISECOND FROM R.RENEWED TO CURRENT_TIMESTAMP), R.RENEWALS,",
                 "(SELECT COUNT(*) FROM MON$CONTEXT_VARIABLES V WHERE V.MON$VARIABLE_NAME = 'VORLANTO_RUN'",
                 "AND V.MON$VARIABLE_VALUE = :S),",
                 "(SELECT COUNT(*) FROM MON$ATTACHMENTS A WHERE A.MON$TIMESTAMP < R.RENEWED),",
                 "(SELECT COUNT(*) FROM MON$CONTEXT_VARIABLES B WHERE B.MON$VARIABLE_NAME = 'VORLANTO_RUN_BEFORE'",
                 "AND B.MON$VARIABLE_VALUE = :S),",
                 intervals ? "R.RENEW_MS, R.FRESH_MS, R.FENCE_MS, R.RECEIPT_MS," : "NULL, NULL, NULL, NULL,",
                 // The intervals the run's attachments carry (Tag).
                 "(SELECT MAX(CAST(F.MON$VARIABLE_VALUE AS BIGINT))" + carried + "'VORLANTO_RUN_FRESH_MS'),",
                 "(SELECT MAX(CAST(F.MON$VARIABLE_VALUE AS BIGINT))" + carried + "'VORLANTO_RUN_RECEIPT_MS')",
                 "FROM RDB$DATABASE LEFT JOIN WORKSTATION_RUNS R ON R.RUN_ID = :R"};
        q.ParamByName("R").AsInt64(run);
        q.ParamByName("S").AsString(std::to_string(run));
        q.Open();
        Seen v;
        auto ms = [&](int i) { return q.Fields(i).IsNull() ? std::int64_t{0} : q.Fields(i).AsInt64(); };
        v.carried = {0, ms(10), 0, ms(11)};
        v.tagged = q.Fields(3).AsInt64() > 0;
        v.named = v.tagged || q.Fields(5).AsInt64() > 0;
        if (!q.Fields(0).IsNull())
            v = {true, q.Fields(1).AsInt64(), q.Fields(2).AsInt64(), !v.tagged && q.Fields(4).AsInt64() > 0, v.tagged,
                 v.named, RowTimes(q, 6), v.carried};
        return v;
    });
    // Judged by the longer of this program's intervals and the run's own
    // (its row's, and those its attachments carry, which stay when the row
    // is gone).
    const Timing t = Longer(Longer(Times(), seen.times), seen.carried);
    s.by = t;
    const long long now = NowMs();
    std::int64_t age = 0, observed = 0;
    bool moved = false;  // it saw the count change then (a renewal)
    if (seen.found) {
        // The server's clock may have been set back (a lease renewed "in
        // the future") or forward: it only ever makes a run wait longer.
        // Only this program's own clock, which neither stops nor steps,
        // says that no renewal came for a receipt's time.
        age = std::max<std::int64_t>(seen.age, 0);
        const Observation watched = Observed(run, seen.renewals, now);
        observed = watched.ms;
        moved = watched.moved;
        s.silentMs = age;
    } else if (seen.named && !OwnRun(run)) {
        // Its row gone while an attachment still names the run (deleted by
        // hand, or by a program that judged it by a clock set forward; its
        // program, which found the row gone, names it as the run before the
        // new one it began): a receipt it began may still be printing.
        // Judged from when this program first saw it gone, as though it
        // stopped renewing then; ended once no listed attachment names it.
        observed = ObservedGone(run, now);
    } else {
        return s;  // ended
    }
    s.observedMs = observed;
    s.seenRenewing = moved && Fresh(observed, t);
    // A run that lost its attachments is no longer taken for running (its
    // identity and its kitchen orders may be taken at once), but a receipt
    // it began may still be printing, and a live one connects again and
    // renews. A receipt asked for within `fence` of its last renewal is over
    // by fresh + receipt (fence <= fresh) after this program first saw that
    // renewal's count: one bound for every stopped run, however it was seen
    // to stop.
    if (Fresh(age, t) && Fresh(observed, t) && !seen.gone) {
        s.stand = Stand::Running;
    } else if (!StoppedFor(observed, t)) {
        s.stand = Stand::Stopping;
        s.waitSeconds = static_cast<int>((t.fresh + t.receipt - observed + 999) / 1000);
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

bool EndAttachments(db::Database& database, std::int64_t run, std::optional<std::int64_t> attachment,
                    std::optional<text::DateTime> madeAt) {
    std::string own = "CURRENT_CONNECTION";
    {
        std::lock_guard guard(g_stateMutex);
        for (const std::int64_t a : g_joined) own += ", " + std::to_string(a);
    }
    // The run's own attachments by their session variable; the row's own one
    // unless it belongs to another run now (this program's, made again) or
    // began after the row was made (a number given again after a restore).
    // Never one of this program's: those of its current run, and every one
    // it joined to a run of its own.
    const std::string which =
        "FROM MON$ATTACHMENTS A WHERE A.MON$ATTACHMENT_ID NOT IN (" + own + ") AND NOT EXISTS (SELECT 1"
        " FROM MON$CONTEXT_VARIABLES C WHERE C.MON$ATTACHMENT_ID = A.MON$ATTACHMENT_ID"
        " AND C.MON$VARIABLE_NAME = 'VORLANTO_RUN' AND C.MON$VARIABLE_VALUE = :C) AND ("
        " A.MON$ATTACHMENT_ID IN (SELECT V.MON$ATTACHMENT_ID FROM MON$CONTEXT_VARIABLES V"
        " WHERE V.MON$VARIABLE_NAME = 'VORLANTO_RUN' AND V.MON$VARIABLE_VALUE = :R)"
        " OR (A.MON$ATTACHMENT_ID = :A AND (CAST(:T AS TIMESTAMP) IS NULL OR A.MON$TIMESTAMP <= :T)"
        " AND NOT EXISTS (SELECT 1 FROM MON$CONTEXT_VARIABLES W"
        " WHERE W.MON$ATTACHMENT_ID = :A AND W.MON$VARIABLE_NAME = 'VORLANTO_RUN' AND W.MON$VARIABLE_VALUE <> :R)))";
    auto bind = [&](db::Query& q) {
        q.ParamByName("R").AsString(run ? std::to_string(run) : std::string("-"));
        q.ParamByName("C").AsString(g_run ? std::to_string(g_run) : std::string("-"));
        q.ParamByName("A").AsInt64(attachment.value_or(-1));
        if (madeAt)
            q.ParamByName("T").AsDateTime(*madeAt);
        else
            q.ParamByName("T").Clear();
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
