#pragma once
// The write convention of the program and the three routines every writer
// goes through:
//   StartWrite      roll the write transaction back if it is still active
//                   (the unfinished work of an action that failed), start it;
//   InsertRecord / UpdateRecord / statements on QWrite1 / stored procedures;
//   WriteLog        the audit line, whose commit makes the action durable.
// A write that fails rolls the write transaction back at once, so a failed
// action never keeps its half-done work (and its locks) open.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Record.h"
#include "platform/db/database.h"
#include "platform/db/query.h"

// The data module's objects the writer works through; the data module fills
// it when it creates them. None is owned here.
struct WriteContext {
    db::Transaction* TransactionRead = nullptr;   // always active; the key is drawn in it
    db::Transaction* TransactionWrite = nullptr;
    db::Query* QWrite1 = nullptr;                 // its text and transaction change with every call
    db::Query* QWriteLog = nullptr;
    const std::int64_t* CurrentUserKod = nullptr; // 0 before login
    const std::string* CurrentUserFio = nullptr;  // empty before login
};

// Widths of MY_LOG's text columns, in characters.
inline constexpr std::size_t kLogPersonWidth = 50;
inline constexpr std::size_t kLogAreaWidth = 50;
inline constexpr std::size_t kLogTextWidth = 250;

// The audit insert, fixed.
inline constexpr const char* kWriteLogLine1 = "INSERT INTO MY_LOG (K_LOGIN, NAME_PERSON, ARM, TEXT)";
inline constexpr const char* kWriteLogLine2 = "VALUES (:KL, :NP, :AR, :TX)";

namespace core::writer {

// The parameters of every write transaction of the program: read committed,
// waiting at most kLockTimeoutSeconds for a lock. Such a transaction takes
// no table locks, so workstations writing different rows never wait for each
// other. A unit that reads rows and then writes from what it read locks them
// first (SELECT ... WITH LOCK, or an update): in this mode an explicit lock
// waits its turn and never fails with an update conflict, so workstations on
// one row (the open shift's) queue up instead of starving one another, and
// what the unit reads after the lock is the latest committed state. A
// statement that still loses (a lock timeout, an update conflict on a row
// not locked first) fails its unit, which then runs again (RunWriteUnit).
inline constexpr int kLockTimeoutSeconds = 3;
db::StringList WriteTransactionParams();
// A write transaction that waits for no lock: a statement that meets a row
// another transaction holds fails at once with a lock conflict. For an answer
// that must not be carried out after waiting for someone in the middle of
// the same work (the way out of an unfinished receipt).
db::StringList NoWaitTransactionParams();

// What the user is told when a unit has lost to other workstations every time.
inline constexpr const char* kBusyText =
    "База данных занята другими рабочими местами, изменения не сохранены. Повторите действие.";
// A unit that loses runs again at once: it lost because a unit of another
// workstation held a row it needed and committed, and now goes next. With
// many workstations on one row (the open shift's) it may lose a few times
// in a row; it gives up after kUnitAttempts attempts or kUnitSeconds.
inline constexpr int kUnitAttempts = 100;
inline constexpr int kUnitSeconds = 10;

// Thrown when a unit lost every attempt; its text is kBusyText.
class Busy : public db::Error {
public:
    explicit Busy(const db::Error& last);
};

// Runs one unit of work in `write`: rolled back when active, started, the
// body (which ends it, usually through WriteLog's commit; a body that leaves
// the transaction active is committed here). A body that loses a lock to
// another transaction is rolled back and run again from the start, a
// bounded number of times, after a pause of a few milliseconds; then Busy. A
// body that failed on an outdated attachment (db::Error::AttachmentOutdated)
// with nothing committed runs once more, on the attachment made again. Any
// other failure rolls back and goes to the caller unchanged. The body must
// not talk to the user: it may run more than once. A unit's start is where
// the attachment catches up with indices made active again
// (db::Database::CatchUpWithIndices).
void RunWriteUnit(db::Transaction& write, const std::function<void()>& body, int attempts = kUnitAttempts);

// What the units of this process did since its start: how many ran, how many
// times one ran again after losing a lock to another transaction, and how
// many gave up (Busy). A retry costs a round of the whole unit and a pause,
// so a storm of them shows here as a figure before it shows as lost closes:
// the benchmarks and the load's workstations report them.
struct UnitCounts {
    std::uint64_t units = 0;
    std::uint64_t retries = 0;
    std::uint64_t busy = 0;
};
// Every unit's.
UnitCounts CountedUnits();
// The units run under each UnitKind, by its name.
std::vector<std::pair<std::string, UnitCounts>> CountedUnitsByKind();
// While it lives, the units this thread runs count under `name` as well (a
// text that lives as long as the program: a literal).
class UnitKind {
public:
    explicit UnitKind(const char* name);
    ~UnitKind();
    UnitKind(const UnitKind&) = delete;
    UnitKind& operator=(const UnitKind&) = delete;

private:
    const char* previous_;
};

void StartWrite(db::Transaction& write);

// A new key from MY_GEN, the row inserted in the write transaction (not
// committed); returns the key.
std::int64_t InsertRecord(const WriteContext& ctx, const R_Record& rec);
// InsertRecord and the statements that follow it in the unit, sent as one
// EXECUTE BLOCK in that order: the key drawn from MY_GEN (the block's PKOD,
// which `then` may name), the row inserted, then `then` (each statement
// ending in ";"), whose own parameters `head` declares ("D DOUBLE PRECISION
// = :D") and `bind` sets. Returns the key.
std::int64_t InsertRecordThen(const WriteContext& ctx, const R_Record& rec, const std::vector<std::string>& head,
                              const std::vector<std::string>& then, const std::function<void(db::Query&)>& bind);
// Updates the row whose KOD is rec.KOD in the write transaction.
void UpdateRecord(const WriteContext& ctx, const R_Record& rec);
// UpdateRecord and the statements that follow it in the unit, sent as one
// EXECUTE BLOCK in that order, as InsertRecordThen sends its own; the row's
// key is the block's PKOD, so that its text is the same for every row.
void UpdateRecordThen(const WriteContext& ctx, const R_Record& rec, const std::vector<std::string>& head,
                      const std::vector<std::string>& then, const std::function<void(db::Query&)>& bind);
// "EXECUTE BLOCK" and the block's parameters ("D DOUBLE PRECISION = :D"),
// one a line.
std::vector<std::string> BlockHead(const std::vector<std::string>& params);
// AppendLog's audit line as the last statement of such a block: its
// parameters added to `head`, its insert to `then`; BindLogLine sets them
// in the block's `bind` as AppendLog sets its own.
void LogLineInBlock(std::vector<std::string>& head, std::vector<std::string>& then);
void BindLogLine(const WriteContext& ctx, db::Query& q, std::string_view area, std::string_view text);
// The audit insert's parameters for the given person: every text cut to its
// column and made printable on one line (text::printable), whoever writes it.
void BindLogLine(db::Query& q, std::int64_t personKod, std::string_view fio, std::string_view area,
                 std::string_view text);
// One audit line for the current user, then the commit of the write
// transaction. Texts longer than their columns are cut to the column width
// (in characters), so a long text never makes the user's action fail.
void WriteLog(const WriteContext& ctx, std::string_view area, std::string_view text);
// The same audit line without the commit, for an action that writes several
// lines and commits them together with the last one.
void AppendLog(const WriteContext& ctx, std::string_view area, std::string_view text);

// QWrite1 closed, on the write transaction, with this text: one statement of
// a unit of the write transaction.
db::Query& Statement(const WriteContext& ctx, const db::StringList& lines);

// While it lives, the writer's statements keep their prepared statements for
// the attachment (db::Query::KeepPrepared): for a unit that runs the same
// fixed texts again and again (an order line), so that each is prepared once.
// A definition another workstation makes meanwhile (a new trigger) reaches
// kept statements only when the attachment is opened again: units that must
// see such changes at once do not keep theirs.
class KeptStatements {
public:
    explicit KeptStatements(const WriteContext& ctx);
    ~KeptStatements();
    KeptStatements(const KeptStatements&) = delete;
    KeptStatements& operator=(const KeptStatements&) = delete;

private:
    const WriteContext& ctx_;
};

// Rolls the write transaction back when active; a failure of the rollback
// itself is swallowed (the caller is already reporting the first error).
void RollbackQuietly(db::Transaction* write) noexcept;

// Runs `unit` (a user's action that ends in a commit); when the commit's
// answer is lost with the connection (db::CommitOutcomeUnknown), `saved`
// asks the database, on the attachment made again, whether the unit's work
// is there: then the unit went through and this returns as after it. When it
// is not, the unit failed (db::Database::ConnectionLostText); when the
// database cannot be asked yet, the unknown outcome goes on to the user. In
// both, `refresh` first reads again what the window shows, where it can.
void FindLostCommit(const std::function<void()>& unit, const std::function<bool()>& saved,
                    const std::function<void()>& refresh);

}  // namespace core::writer
