/*
 * Runs inserts, updates and log lines on the caller's query objects, and the units that group them
 * into one transaction. RunWriteUnit starts the transaction, runs a body that calls the record
 * functions, commits, and runs the body again when a lock was lost. The record functions leave the
 * commit to the unit, except WriteLog, which commits by itself. A statement that fails in
 * InsertRecord, UpdateRecord or AppendLog rolls the whole transaction back before the error goes
 * on. Unit counts are shared between threads behind a mutex, while the current kind is kept per
 * thread.
 */
#include "core/RecordWriter.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "platform/db/error.h"
#include "platform/text/codepage.h"

namespace core::writer {
namespace {

void require(const WriteContext& ctx, bool needLog) {
    if (!ctx.TransactionRead || !ctx.TransactionWrite || !(needLog ? ctx.QWriteLog : ctx.QWrite1))
        throw db::Error("the record writer has no database objects");
}

void set_text(db::Query& q, const std::vector<std::string>& lines) {
    q.SQL.Clear();
    for (const std::string& l : lines) q.SQL.Add(l);
}

// The statement's text must already be set, and must come from the same record: the parameters
// looked up here are the ones the builders wrote for its fields.
void bind_fields(db::Query& q, const R_Record& rec) {
    for (std::int32_t i = 0; i < rec.Count; ++i) {
        const R_Field& f = rec.Fields[i];
        switch (f.FieldType) {
            case kFieldString:
                if (f.Raw) q.ParamByName("P" + f.Name).AsBytes(f.StrValue);
                else q.ParamByName("P" + f.Name).AsString(f.StrValue);
                break;
            case kFieldInteger: q.ParamByName("P" + f.Name).AsInt64(f.IntValue); break;
            case kFieldFloat: q.ParamByName("P" + f.Name).AsFloat(f.FloatValue); break;
            case kFieldDate: q.ParamByName("P" + f.Name).AsDateTime(f.DateValue); break;
            case kFieldTime: q.ParamByName("P" + f.Name).AsDateTime(f.TimeValue); break;
            default:
                // Above 5 the statement holds NULL itself; 0 and below are
                // used by no caller and leave their parameter NULL.
                if (f.FieldType <= 0) q.ParamByName("P" + f.Name).Clear();
                break;
        }
    }
}

// Runs body; any failure rolls the write transaction back before it goes on
// to the caller.
template <class F>
auto rolling_back(const WriteContext& ctx, F&& body) {
    try {
        return body();
    } catch (...) {
        // This undoes earlier writes of the same transaction too, not just the failed one.
        // RollbackQuietly swallows its own errors, so the caller gets the first failure.
        RollbackQuietly(ctx.TransactionWrite);
        throw;
    }
}

// The counts of every unit and of each kind; units run on the program's
// thread and on print workers alike.
struct Counts {
    std::mutex lock;
    UnitCounts all;
    std::map<std::string, UnitCounts, std::less<>> byKind;
};
Counts& counts() {
    static Counts c;
    return c;
}
// Per thread, so a print worker's kind does not label a unit running on the program's thread. Null
// means the unit is counted in the total only.
thread_local const char* currentKind = nullptr;

void count(const char* kind, std::uint64_t retries, bool busy) {
    Counts& c = counts();
    const std::lock_guard<std::mutex> hold(c.lock);
    // The total and the kind's entry change under one lock, so a reader never sees a unit in one
    // but not yet in the other. The first unit of a kind creates its entry.
    for (UnitCounts* u : {&c.all, kind ? &c.byKind[kind] : nullptr}) {
        if (!u) continue;
        ++u->units;
        u->retries += retries;
        if (busy) ++u->busy;
    }
}

}  // namespace

UnitCounts CountedUnits() {
    Counts& c = counts();
    const std::lock_guard<std::mutex> hold(c.lock);
    return c.all;
}

std::vector<std::pair<std::string, UnitCounts>> CountedUnitsByKind() {
    Counts& c = counts();
    const std::lock_guard<std::mutex> hold(c.lock);
    return {c.byKind.begin(), c.byKind.end()};
}

// Kinds nest: the destructor brings back the kind that was current before. Only the pointer is
// kept, so the name has to outlive this object.
UnitKind::UnitKind(const char* name) : previous_(currentKind) { currentKind = name; }
UnitKind::~UnitKind() { currentKind = previous_; }

db::StringList WriteTransactionParams() {
    return {"write", "read_committed", "rec_version", "wait", "lock_timeout=" + std::to_string(kLockTimeoutSeconds)};
}

db::StringList NoWaitTransactionParams() { return {"write", "read_committed", "rec_version", "nowait"}; }

Busy::Busy(const db::Error& last) : db::Error(kBusyText, last.SQLCode(), last.GDSCode(), true) {}

// The body may run several times, so whatever it changes outside the transaction must bear
// repeating. With attempts = 3, a third lost lock throws Busy and is counted with 2 retries; the
// body runs once even when attempts is 0.
void RunWriteUnit(db::Transaction& write, const std::function<void()>& body, int attempts) {
    thread_local std::minstd_rand jitter{std::random_device{}()};
    // Looked at only after a lost lock: it stops further runs but does not interrupt a body that
    // is under way.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(kUnitSeconds);
    bool attachedAgain = false;
    if (db::Database* db = write.DefaultDatabase()) db->CatchUpWithIndices();
    const char* kind = currentKind;
    std::uint64_t retries = 0;  // runs again after a lost lock
    for (int attempt = 1;; ++attempt) {
        // Compared after a failure to learn whether the body committed something itself, as
        // WriteLog does; running it again on a new attachment would then write that part twice.
        const std::uint64_t commits = write.Commits();
        try {
            StartWrite(write);
            body();
            // A body that ended the transaction itself leaves nothing to commit here.
            if (write.InTransaction()) write.Commit();
            count(kind, retries, false);
            return;
        } catch (const db::Error& e) {
            RollbackQuietly(&write);
            // An administrator's index work outdated the attachment: the
            // unit runs once more on a new one, unless some of it is durable.
            if (e.AttachmentOutdated() && !attachedAgain && write.Commits() == commits) {
                // Allowed once per unit, even when attempts is 1. It is not counted as a retry,
                // but the loop still moves attempt on by one.
                attachedAgain = true;
                continue;
            }
            // Anything but a lost lock would likely fail the same way again, so it goes to the
            // caller unchanged; the unit is counted, but not as busy.
            if (!e.LockConflict()) {
                count(kind, retries, false);
                throw;
            }
            if (attempt >= attempts || std::chrono::steady_clock::now() >= giveUp) {
                count(kind, retries, true);
                throw Busy(e);
            }
            ++retries;
            // A little apart, so that the losers of one round do not meet again at once.
            std::this_thread::sleep_for(std::chrono::microseconds(200 + jitter() % 3000));
        } catch (...) {
            RollbackQuietly(&write);
            count(kind, retries, false);
            throw;
        }
    }
}

// Called from catch blocks, where a second exception would hide the first one; hence noexcept,
// with a failed rollback dropped.
void RollbackQuietly(db::Transaction* write) noexcept {
    if (!write) return;
    try {
        if (write->InTransaction()) write->Rollback();
    } catch (...) {
    }
}

// Settles a commit whose answer was lost by asking saved() whether the data is there. If it is,
// the call returns as if the commit had succeeded; if not, the caller gets the connection-lost
// error; if the question itself failed with a database error, the unknown outcome is thrown on.
void FindLostCommit(const std::function<void()>& unit, const std::function<bool()>& saved,
                    const std::function<void()>& refresh) {
    try {
        unit();
    } catch (const db::CommitOutcomeUnknown&) {
        // Three states: empty means that saved() could not answer, which must not be taken for
        // "not saved", or the caller might write the data a second time.
        std::optional<bool> found;
        try {
            found = saved();
        } catch (const db::Error&) {
        }
        if (found && *found) return;
        try {
            if (refresh) refresh();
        } catch (const db::Error&) {
            // Still no connection: the text says so.
        }
        // Rethrows the CommitOutcomeUnknown from unit(), as the inner handlers have already
        // finished.
        if (!found) throw;
        throw db::Error(db::Database::ConnectionLostText);
    }
}

void StartWrite(db::Transaction& write) {
    // Work left open by an earlier user of this transaction is discarded, so that it cannot be
    // committed along with the new unit.
    if (write.InTransaction()) write.Rollback();
    write.StartTransaction();
}

std::int64_t InsertRecord(const WriteContext& ctx, const R_Record& rec) {
    require(ctx, false);
    return rolling_back(ctx, [&] {
        // Built before the key is drawn, so a record that the check refuses uses up no key.
        const std::vector<std::string> lines = InsertRecordSQL(rec);
        db::Query& q = *ctx.QWrite1;
        q.Close();

        // The generator advances outside transaction control: a key drawn
        // for an insert that is later rolled back stays used.
        q.SetTransaction(*ctx.TransactionRead);
        set_text(q, {"SELECT GEN_ID(MY_GEN, 1) FROM RDB$DATABASE"});
        q.Prepare();
        q.Open();
        const std::int64_t key = q.FieldByName("GEN_ID").AsInt64();
        q.Close();

        // The same query object now moves from the read transaction to the write one; without this
        // the insert would not belong to the caller's unit.
        q.SetTransaction(*ctx.TransactionWrite);
        set_text(q, lines);
        q.ParamByName("PKOD").AsInt64(key);
        bind_fields(q, rec);
        q.Prepare();
        q.ExecSQL();
        return key;
    });
}

namespace {

// "EXECUTE BLOCK (...)" with the record's values as the block's parameters,
// each of its column's type, then `more` ("D DOUBLE PRECISION = :D").
std::vector<std::string> block_head(const R_Record& rec, const std::vector<std::string>& more) {
    std::vector<std::string> params;
    for (std::int32_t i = 0; i < rec.Count; ++i) {
        const R_Field& f = rec.Fields[i];
        // Leaves out the fields whose NULL stands in the statement, matching bind_fields, which
        // binds nothing for them. A column NAME of table T gives "PNAME TYPE OF COLUMN T.NAME =
        // :PNAME".
        if (!WritesNull(f))
            params.push_back("P" + f.Name + " TYPE OF COLUMN " + rec.TableName + "." + f.Name + " = :P" + f.Name);
    }
    params.insert(params.end(), more.begin(), more.end());
    return BlockHead(params);
}

}  // namespace

// The entries A and B give "EXECUTE BLOCK", "(A," and " B)". An empty list gives the first line
// alone, without brackets.
std::vector<std::string> BlockHead(const std::vector<std::string>& params) {
    std::vector<std::string> lines{"EXECUTE BLOCK"};
    for (std::size_t i = 0; i < params.size(); ++i)
        lines.push_back((i == 0 ? "(" : " ") + params[i] + (i + 1 < params.size() ? "," : ")"));
    return lines;
}

// Draws the key, inserts the row and runs `then` in one statement, sparing InsertRecord's separate
// key query. PKOD is the block's output variable, so `then` can refer to the new row as :PKOD, and
// no value is bound for it.
std::int64_t InsertRecordThen(const WriteContext& ctx, const R_Record& rec, const std::vector<std::string>& head,
                              const std::vector<std::string>& then, const std::function<void(db::Query&)>& bind) {
    require(ctx, false);
    return rolling_back(ctx, [&] {
        std::vector<std::string> insert = InsertRecordSQL(rec);
        insert.back() += ";";
        std::vector<std::string> lines = block_head(rec, head);
        lines.insert(lines.end(), {"RETURNS (PKOD BIGINT)", "AS", "BEGIN", "PKOD = GEN_ID(MY_GEN, 1);"});
        lines.insert(lines.end(), insert.begin(), insert.end());
        lines.insert(lines.end(), then.begin(), then.end());
        // SUSPEND hands out the row that carries the key. It comes after `then`, so the extra
        // statements have run by the time the key is read.
        lines.insert(lines.end(), {"SUSPEND;", "END"});
        db::Query& q = *ctx.QWrite1;
        q.Close();
        q.SetTransaction(*ctx.TransactionWrite);
        set_text(q, lines);
        bind_fields(q, rec);
        if (bind) bind(q);
        q.Open();
        const std::int64_t key = q.FieldByName("PKOD").AsInt64();
        q.Close();
        return key;
    });
}

void UpdateRecordThen(const WriteContext& ctx, const R_Record& rec, const std::vector<std::string>& head,
                      const std::vector<std::string>& then, const std::function<void(db::Query&)>& bind) {
    require(ctx, false);
    rolling_back(ctx, [&] {
        // UpdateRecord's statement with the key as a parameter, so that the
        // block's text is the same for every row.
        std::vector<std::string> update = UpdateRecordSQL(rec);
        // The semicolon ends the statement inside the block, so that the lines of `then` can
        // follow it.
        update.back() = "WHERE KOD = :PKOD;";
        std::vector<std::string> more{"PKOD BIGINT = :PKOD"};
        more.insert(more.end(), head.begin(), head.end());
        std::vector<std::string> lines = block_head(rec, more);
        lines.insert(lines.end(), {"AS", "BEGIN"});
        lines.insert(lines.end(), update.begin(), update.end());
        lines.insert(lines.end(), then.begin(), then.end());
        lines.push_back("END");
        db::Query& q = *ctx.QWrite1;
        q.Close();
        q.SetTransaction(*ctx.TransactionWrite);
        set_text(q, lines);
        bind_fields(q, rec);
        q.ParamByName("PKOD").AsInt64(rec.KOD);
        if (bind) bind(q);
        q.ExecSQL();
        q.Close();
    });
}

// Adds one log insert to a block under construction, so that the line is written with the block's
// other changes. The four parameters declared here get their values from BindLogLine, which the
// caller's `bind` has to call.
void LogLineInBlock(std::vector<std::string>& head, std::vector<std::string>& then) {
    head.insert(head.end(), {"KL TYPE OF COLUMN MY_LOG.K_LOGIN = :KL", "NP TYPE OF COLUMN MY_LOG.NAME_PERSON = :NP",
                             "AR TYPE OF COLUMN MY_LOG.ARM = :AR", "TX TYPE OF COLUMN MY_LOG.TEXT = :TX"});
    then.push_back(std::string(kWriteLogLine1) + " " + kWriteLogLine2 + ";");
}

void BindLogLine(const WriteContext& ctx, db::Query& q, std::string_view area, std::string_view text) {
    // Without a current user the line is still written, with person 0 and an empty name.
    BindLogLine(q, ctx.CurrentUserKod ? *ctx.CurrentUserKod : 0,
                ctx.CurrentUserFio ? *ctx.CurrentUserFio : std::string(), area, text);
}

void BindLogLine(db::Query& q, std::int64_t personKod, std::string_view fio, std::string_view area,
                 std::string_view text) {
    // A line of the log is read on one row of the "Протокол" sheet: a line
    // break, an escape sequence or a byte no code page holds (an engine's or
    // a device's message, a computer's name) would garble the row or fail
    // the insert.
    auto column = [](std::string_view s, std::size_t width) { return text::printable(text::utf8_prefix(s, width)); };
    q.ParamByName("KL").AsString(std::to_string(personKod));
    q.ParamByName("NP").AsString(column(fio, kLogPersonWidth));
    q.ParamByName("AR").AsString(column(area, kLogAreaWidth));
    q.ParamByName("TX").AsString(column(text, kLogTextWidth));
}

KeptStatements::KeptStatements(const WriteContext& ctx) : ctx_(ctx) {
    for (db::Query* q : {ctx_.QWrite1, ctx_.QWriteLog})
        if (q) q->KeepPrepared = true;
}

// Sets the flag to false rather than to its earlier value, so the end of an inner scope also ends
// the keeping for an outer one on the same queries.
KeptStatements::~KeptStatements() {
    for (db::Query* q : {ctx_.QWrite1, ctx_.QWriteLog})
        if (q) q->KeepPrepared = false;
}

// Only prepares the query object: the caller binds and executes. A failure there is not rolled
// back here, as it is in UpdateRecord, but by the unit around it.
db::Query& Statement(const WriteContext& ctx, const db::StringList& lines) {
    require(ctx, false);
    db::Query& q = *ctx.QWrite1;
    q.Close();
    q.SetTransaction(*ctx.TransactionWrite);
    q.SQL = lines;
    return q;
}

// The number of rows changed is not looked at, so a key that matches no row passes without an
// error.
void UpdateRecord(const WriteContext& ctx, const R_Record& rec) {
    require(ctx, false);
    rolling_back(ctx, [&] {
        const std::vector<std::string> lines = UpdateRecordSQL(rec);
        db::Query& q = *ctx.QWrite1;
        q.Close();
        q.SetTransaction(*ctx.TransactionWrite);
        set_text(q, lines);
        bind_fields(q, rec);
        q.Prepare();
        q.ExecSQL();
    });
}

// The commit covers the whole write transaction, including anything the caller had pending in it.
// Inside a larger unit AppendLog is the one that leaves the commit to the unit.
void WriteLog(const WriteContext& ctx, std::string_view area, std::string_view text) {
    AppendLog(ctx, area, text);
    rolling_back(ctx, [&] { ctx.TransactionWrite->Commit(); });
}

void AppendLog(const WriteContext& ctx, std::string_view area, std::string_view text) {
    require(ctx, true);
    rolling_back(ctx, [&] {
        db::Query& q = *ctx.QWriteLog;
        q.Close();
        // The text and the transaction are set only when they differ, so that a statement kept
        // prepared by KeptStatements can be used again for the next line.
        if (q.SQL.Count() != 2 || q.SQL[0] != kWriteLogLine1 || q.SQL[1] != kWriteLogLine2)
            set_text(q, {kWriteLogLine1, kWriteLogLine2});
        if (q.GetTransaction() != ctx.TransactionWrite) q.SetTransaction(*ctx.TransactionWrite);

        BindLogLine(ctx, q, area, text);
        q.Prepare();
        q.ExecSQL();
    });
}

}  // namespace core::writer
