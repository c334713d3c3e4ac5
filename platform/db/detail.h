#pragma once
// Internals shared by the data-access classes; not part of the public API.

#include <ibase.h>

#include <atomic>
#include <chrono>
#include <map>
#include <cerrno>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"

namespace db::detail {

// --- status vectors --------------------------------------------------------

[[noreturn]] void raise(const ISC_STATUS* status, std::string_view context = {});
inline void check(const ISC_STATUS* status, std::string_view context = {}) {
    if (status[0] == 1 && status[1] != 0) raise(status, context);
}
// Text for messages only: bytes with no CP1251 character become '?'.
std::string lenient_from_cp1251(std::string_view bytes);
// UTF-8 to CP1251 for the server; what names the value in the error.
std::string to_server(std::string_view utf8, std::string_view what);

// The embedded engine (3.0.11) spins for ever in a detach, a drop or its
// shutdown when errno holds EINTR as the call begins: it retries a system
// call that succeeded because errno, which it did not clear, still says
// "interrupted". A stop signal that interrupted the event loop's poll
// leaves exactly that value on the main thread. So errno is cleared right
// before each of these calls.
inline void forget_interrupted_call() { errno = 0; }

// --- clients: objects that must hear when their database or transaction goes

class DatabaseClient {
public:
    virtual ~DatabaseClient();
    // The attachment is about to close (destroyed: the Database object goes).
    virtual void databaseClosing(bool destroyed) = 0;
    // The attachment broke and is made again: the server holds nothing of
    // it any more.
    virtual void databaseReattaching() { databaseClosing(false); }
    // Database::FreeExpiredStatements on the thread that last ran a
    // statement through this client: a statement it holds that was prepared
    // at `now - life` or before is freed, and `next` is moved to when the
    // life of one it keeps ends.
    virtual void freeExpiredStatement(std::chrono::steady_clock::time_point now, std::chrono::steady_clock::duration life,
                                      std::chrono::steady_clock::time_point& next) {
        (void)now, (void)life, (void)next;
    }
    // The thread that last ran a statement through this client: only that
    // thread frees what the client holds.
    bool usedHere() const { return user_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

protected:
    void attachTo(Database* db);
    Database* database() const { return db_; }
    void noteUser() { user_.store(std::this_thread::get_id(), std::memory_order_relaxed); }

private:
    Database* db_ = nullptr;
    // Read by a sweep of another thread under the database's mutex, which
    // this object's unregistering waits for.
    std::atomic<std::thread::id> user_{};
};

class TransactionClient {
public:
    virtual ~TransactionClient();
    // Commit or rollback is about to end the transaction (destroyed: the
    // Transaction object goes).
    virtual void transactionEnding(bool destroyed) = 0;

protected:
    void attachTo(Transaction* tr);
    Transaction* transaction() const { return tr_; }

private:
    Transaction* tr_ = nullptr;
};

class Statement;

// Prepared statements of the attachment that no query holds now, by their
// server text, the most recently used first: a query that takes its text
// again takes its prepared statement back instead of preparing it anew.
struct StatementCache {
    static constexpr std::size_t kCapacity = 64;
    std::mutex mutex;
    std::list<std::pair<std::string, std::unique_ptr<Statement>>> entries;
    // A stored procedure's input and output parameter names, by procedure,
    // read from the catalogue at `read`.
    struct ProcParams {
        std::vector<std::string> inputs, outputs;
        std::chrono::steady_clock::time_point read;
    };
    std::map<std::string, ProcParams> procedures;
};

struct DatabaseImpl {
    isc_db_handle handle = 0;
    std::atomic<std::uint64_t> stamp{0};  // Database::MetadataStamp
    std::atomic<int> keeping{0};           // live KeptStatementsScopes
    std::atomic<bool> broken{false};       // Database::Broken
    std::atomic<bool> outdated{false};     // alive, but to be made again (Error::AttachmentOutdated)
    // The indices inactive as an outdated attachment was made again, and
    // when they were last read (Database::CatchUpWithIndices).
    std::vector<std::string> inactiveAtRemake;
    std::chrono::steady_clock::time_point inactiveRead{};
    int connectTimeout = 0;                // seconds an Open waits for the server (0: the client's own)
    std::mutex mutex;                      // guards clients
    std::set<DatabaseClient*> clients;
    std::mutex remaking;                   // held while it is made again, and by UseAsIs
    StatementCache statements;
};

struct TransactionImpl : DatabaseClient {
    Transaction* self = nullptr;
    isc_tr_handle handle = 0;
    bool wrote = false;  // a statement other than a plain select ran in it
    bool lost = false;   // it had written when its attachment broke or was made again
    const char* lostText = nullptr;  // what a statement or commit of a lost one is told
    std::uint64_t commits = 0;       // Transaction::Commits
    std::mutex mutex;
    std::set<TransactionClient*> clients;
    void databaseClosing(bool destroyed) override;
    void databaseReattaching() override;
    // Rolled back on the server, which still holds it (an outdated
    // attachment about to be made again); the object is left as it was.
    void rollBackOnServer();
    void setDatabase(Database* db) { attachTo(db); }
    Database* db() const { return database(); }
    void end(bool commit, bool retaining);
};

isc_db_handle* db_handle(Database& db);
StatementCache& statement_cache(Database& db);
isc_tr_handle* tr_handle(Transaction& tr);
// The transaction of a statement: started when not active; a lost one
// (see Database) fails.
void ensure_started(Transaction& tr);
// The attachment made again when it broke (Database::Broken).
void reattach_if_broken(Database& db);
// A statement that may write ran in `tr`.
void note_write(Transaction& tr);
// A failure `e` of a call on `db`: when it says the attachment is gone, the
// attachment counts as broken and the failure is told with
// Database::ConnectionLostText first. Returns what to throw.
Error connection_failure(Database* db, const Error& e);
// `f()`, its failure passed through connection_failure.
template <class F>
auto on_connection(Database* db, F&& f) {
    try {
        return f();
    } catch (const Error& e) {
        throw connection_failure(db, e);
    }
}

// The failure `e` says the attachment is outdated (Error::AttachmentOutdated):
// the attachment is made again at its next statement. Returns what to throw.
Error outdated_attachment(Database& db, const Error& e);

// --- values ----------------------------------------------------------------

constexpr std::int64_t kUnitsPerDay = 864000000;  // Firebird time: 100 us units
constexpr std::int64_t kIscDateOf1899_12_30 = 15018;

struct Column {
    std::string name;     // the name the server reports (alias)
    FieldType type = FieldType::Unknown;
    short sqltype = 0;    // without the null flag
    short subtype = 0;
    short scale = 0;
    short length = 0;
    bool calculated = false;
};

// One buffered value. Integers (scaled for NUMERIC), booleans and dates
// (100 us units since the Firebird day 0) live in i, floating point values
// in f, text and blobs as the stored bytes in s.
struct Cell {
    bool null = true;
    std::int64_t i = 0;
    double f = 0;
    std::string s;
};

std::string cell_string(const Cell& c, const Column& col);
std::int64_t cell_int64(const Cell& c, const Column& col);
double cell_float(const Cell& c, const Column& col);
text::DateTime cell_datetime(const Cell& c, const Column& col);
std::string cell_bytes(const Cell& c, const Column& col);
std::int32_t narrow_int(std::int64_t v, std::string_view what);

std::int64_t pow10(int n);  // n from 0 to 18
std::int64_t units_from_datetime(text::DateTime t);
text::DateTime datetime_from_units(std::int64_t units);
// An exact decimal "123.45" (or "-0.01") of a scaled integer, trailing
// zeros after the point dropped.
std::string scaled_to_text(std::int64_t v, int scale, char separator);
// The nearest scaled integer to v at 10^-scale, half away from zero, taken
// from v's shortest decimal form so that 12.05 becomes 1205.
std::int64_t float_to_scaled(double v, int scale);
// A number typed as text ("12,05" or "12.05", blanks around allowed) as a
// scaled integer, exactly, half away from zero beyond the scale.
std::int64_t text_to_scaled(std::string_view text, int scale, std::string_view what);
double text_to_float(std::string_view text, std::string_view what);

struct ParamValue {
    enum Kind { Null, Text, Bytes, Int, Float, Date } kind = Null;
    std::int64_t i = 0;
    double f = 0;
    std::string s;  // CP1251 text or raw bytes
};

// --- statements --------------------------------------------------------------

// The :NAME parameters of a statement text: the text with "?" in their
// places and the name of every place, in order.
struct ParsedSql {
    std::string text;
    std::vector<std::string> places;
};
ParsedSql parse_params(std::string_view sql);
// An EXECUTE BLOCK: the engine calls one with outputs a select, though it
// may write.
bool is_block(std::string_view sql);
std::string upper_ascii(std::string_view s);
// Names of fields and parameters compare without regard to ASCII case.
bool same_name(std::string_view a, std::string_view b);

class Statement {
public:
    Statement() = default;
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void prepare(Database& db, Transaction& tr, const std::string& sql);
    bool prepared() const { return handle_ != 0; }
    void free();
    void forget() { handle_ = 0; }  // the attachment is gone, and the handle with it
    void swap(Statement& other) noexcept;
    isc_db_handle* attachment() const { return db_; }
    std::chrono::steady_clock::time_point preparedAt() const { return prepared_at_; }
    bool cursorOpen() const { return cursor_open_; }

    int type() const { return type_; }
    std::string plan();
    bool isSelect() const { return type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd; }
    const std::vector<Column>& inputs() const { return inputs_; }
    const std::vector<Column>& outputs() const { return outputs_; }

    // Runs the statement with one value per input place. A select opens its
    // cursor (fetch, then closeCursor); any other statement with outputs
    // fills row and returns true.
    bool execute(Transaction& tr, const std::vector<const ParamValue*>& args, std::vector<Cell>* row);
    bool fetch(Transaction& tr, Cell* row);
    void closeCursor();
    int rowsAffected();

private:
    void bind(Transaction& tr, const std::vector<const ParamValue*>& args);
    void read_row(Transaction& tr, Cell* row);

    isc_db_handle* db_ = nullptr;
    isc_stmt_handle handle_ = 0;
    std::chrono::steady_clock::time_point prepared_at_{};
    int type_ = 0;
    bool cursor_open_ = false;
    std::vector<Column> inputs_, outputs_;
    std::vector<char> in_sqlda_, out_sqlda_;
    std::vector<char> out_buf_;
    std::vector<short> out_ind_;
    struct InSlot {
        alignas(8) char buf[16];
        short ind;
        std::string text;
    };
    std::vector<InSlot> in_slots_;
};

// The prepared statement of `text` that the cache holds, moved into `into`
// (which holds none); false when there is none. One older than the
// database's KeptStatementLife is freed instead.
bool take_cached(Database& db, const std::string& text, Statement& into);
// Keeps the prepared statement of `from` (its cursor closed) under `text`;
// `from` holds none afterwards. The least recently used goes when full.
void keep_cached(Database& db, const std::string& text, Statement& from);
// Frees every kept statement: before the attachment goes, or after a
// definition changed what the statements were prepared on.
void clear_cached(StatementCache& cache);
// Frees the kept statements of the attachment `handle` prepared at `now -
// life` or before, and forgets the procedures' parameter lists read then;
// when the next life of those left ends.
std::chrono::steady_clock::time_point free_expired_cached(
    StatementCache& cache, isc_db_handle* handle, std::chrono::steady_clock::time_point now,
    std::chrono::steady_clock::duration life);
// A statement prepared before failed because a definition another
// attachment committed since took away what it was prepared on (an index
// made inactive): prepared anew, it runs.
bool stale_statement(const Error& e);
// Such a failure inside a procedure or trigger, which the attachment keeps
// compiled: a new prepare of the statement does not help, a new attachment
// does.
bool stale_compiled_code(const Error& e);

std::string read_blob(isc_db_handle* db, isc_tr_handle* tr, const ISC_QUAD& id);
ISC_QUAD write_blob(isc_db_handle* db, isc_tr_handle* tr, std::string_view bytes);

// Parameters of one statement: one Param object per name for the owner's
// life; the places of the current text refer to them.
class ParamSet {
public:
    void reset(const std::vector<std::string>& places);
    Param* find(std::string_view name);
    Param& byName(std::string_view name);
    int count() const { return static_cast<int>(present_.size()); }
    Param& at(int i);
    // The value of every place, in order (kept: values live in the Params).
    const std::vector<const ParamValue*>& args() const { return args_; }

private:
    std::vector<std::unique_ptr<Param>> all_;
    std::vector<Param*> present_;     // in order of first appearance
    std::vector<const ParamValue*> args_;
};

}  // namespace db::detail
