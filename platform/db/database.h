#pragma once
// Connection and transactions on the Firebird C API.
//
// Threads: one Database may be used from several threads at once as long as
// each thread works through its own Transaction, Query and StoredProc objects
// (the client library serialises calls on one attachment). Not safe: using
// one Transaction, Query or StoredProc from two threads at the same time, and
// Open/Close of the Database while another thread uses it.
//
// A broken attachment (Error::ConnectionLost: a server restart, an
// administrator's delete from MON$ATTACHMENTS, the network) fails the call
// that met it with ConnectionLostText before the engine's words, and the
// Database is made again at the next statement or transaction begun on it,
// on the thread that begins it (so a Database used by one thread at a time
// only, or by others through UseAsIs): its datasets closed, its
// transactions ended, OnReconnect run. A
// transaction that had written before the break stays lost until it is
// ended or begun anew: its work is gone, and nothing after the break is
// committed as if it were the rest of that work.
//
// An attachment keeps each procedure and trigger compiled on the indices
// it found; once another attachment makes one of those indices inactive,
// the procedure fails on it for the rest of the attachment's life, however
// often its caller is prepared anew (Error::AttachmentOutdated). Such a
// failure, told with OutdatedAttachmentText first, makes the attachment
// again at the next statement or transaction begun on it, as after a break
// (the server's transactions of the old one rolled back first).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/error.h"
#include "platform/db/string_list.h"

namespace db {

class Transaction;
class Database;
namespace detail {
struct DatabaseImpl; struct TransactionImpl; class DatabaseClient; class TransactionClient; struct StatementCache;
StatementCache& statement_cache(Database& db);
TransactionImpl& transaction_impl(Transaction& tr);
Error connection_failure(Database* db, const Error& e);
void reattach_if_broken(Database& db);
Error outdated_attachment(Database& db, const Error& e);
// A definition ran on the attachment: kept statements go, the stamp moves.
void metadata_changed(Database& db);
}

struct CreateOptions {
    int pageSize = 8192;
    bool forcedWrites = true;   // test databases switch it off for speed
    unsigned fileMode = 0660;   // permissions of a new local file
};

class Database {
public:
    Database();
    explicit Database(std::string databaseName);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // A plain path opens the file with the embedded engine (and only with it,
    // so that a running server never serves it instead); "host:path" (also
    // "host/port:path") goes to a Firebird server.
    std::string DatabaseName;
    // Connection parameters, one "name=value" a line: user_name, password,
    // lc_ctype (only WIN1251: the layer converts all text to and from it).
    StringList Params;

    // Seconds an Open waits for the server to take the connection
    // (isc_dpb_connect_timeout); 0: the client's own, which on a network
    // that has just come back may be the kernel's connect retries, minutes.
    int ConnectTimeout = 0;

    // True while a KeptStatementsScope of this attachment lives.
    bool KeepsStatements() const;
    // How long a kept statement (and a procedure's parameter list) serves
    // before it is prepared anew: a definition another attachment committed
    // (a trigger, an index made active, a column) reaches a kept statement
    // only through a new prepare. A kept statement whose index another
    // attachment made inactive fails; it is prepared anew and run again at
    // once, and the attachment's other kept statements go with it.
    // No statement outlives it on an idle attachment either
    // (FreeExpiredStatements).
    std::chrono::seconds KeptStatementLife{60};

    // Frees what the attachment holds past KeptStatementLife: each kept
    // statement prepared that long ago, and each such statement that a
    // query last run on the calling thread holds (the query prepares
    // it anew at its next run; rows it read stay readable). A prepared
    // statement holds the tables and indices it reads in use, so that an
    // administrator's DROP INDEX or DROP TABLE waits for it: called at the
    // attachment's idle points, on each thread that works on it (the
    // program's timer, a worker's end, a wait loop), no idle attachment
    // keeps anyone waiting longer than the life. Touches no query of another
    // thread, costs a look at the kept statements while none is due, and
    // fails never (a broken connection is told by the next statement). When
    // the life of what is left ends first (for the calling thread's queries
    // and the kept statements; time_point::max() for none).
    std::chrono::steady_clock::time_point FreeExpiredStatements() noexcept;

    void Open();
    void Close();  // closes the datasets, rolls back open transactions, detaches
    // Deletes the connected database (its file) and leaves this closed.
    void Drop();
    bool Connected() const;
    void SetConnected(bool on) { on ? Open() : Close(); }
    static constexpr int SQLDialect = 3;

    // True when name addresses a server rather than a local file.
    static bool IsServerName(const std::string& name);

    // Creates a new database (dialect 3, default character set WIN1251) and
    // leaves it closed. A local file is created by the embedded engine and
    // given options.fileMode.
    static void Create(const std::string& name, const std::string& user, const std::string& password,
                       const CreateOptions& options = {});

    // Native attachment handle (isc_db_handle), for code that talks to the
    // C API directly (benchmarks).
    unsigned* NativeHandle();

    // A number that changes with every Open and with every definition (DDL)
    // run through this object, unique in the process (0 while closed): what
    // is read from the attachment's metadata is kept by it and read again
    // once it differs. A definition counts from its ExecSQL, so read the
    // metadata after its commit.
    std::uint64_t MetadataStamp() const;

    // Breaks the attachment off, from any thread, while it is open: a call
    // blocked in it on another thread returns with an error however far it
    // got (also where the engine's reply to a cancel never comes), and the
    // server rolls back what the attachment had not committed. The object
    // is then only to be closed. False when the engine refused.
    bool AbortConnection();

    // An attachment made again because it was outdated while an index was
    // still inactive compiles its procedures without that index, and they
    // read without it for the rest of its life, the index active again or
    // not. To be called where no transaction of the attachment holds work
    // (a unit's start): at most once a KeptStatementLife it reads whether
    // one of those indices is active again, and then makes the attachment
    // again. Costs nothing otherwise.
    void CatchUpWithIndices();

    // The attachment broke and is not made again yet.
    bool Broken() const;
    // Runs `use` on the attachment as it is, for a thread other than the one
    // that makes it again: false, `use` not run, when it is closed, broken
    // or outdated. A statement of `use` never makes it again (a break it
    // meets fails it, and the attachment's own thread makes it again), and
    // no other thread makes it again while `use` runs.
    bool UseAsIs(const std::function<void()>& use);
    // Run on the attachment made again after a break, before the statement
    // that made it: what the program keeps on its attachment (a session
    // variable) is set again there. A failure of it fails that statement.
    std::function<void(Database&)> OnReconnect;
    // The Russian head of a failure of a broken attachment, and of one that
    // could not be made again.
    static const char* const ConnectionLostText;
    static const char* const ReconnectFailedText;
    // The Russian head of a commit whose answer was lost with the connection
    // (CommitOutcomeUnknown): it may have gone through.
    static const char* const CommitUnknownText;
    // The Russian head of a failure of an outdated attachment.
    static const char* const OutdatedAttachmentText;

private:
    friend class Transaction;
    friend class KeptStatementsScope;
    friend class detail::DatabaseClient;
    friend detail::StatementCache& detail::statement_cache(Database&);
    friend void detail::metadata_changed(Database&);
    friend Error detail::connection_failure(Database*, const Error&);
    friend void detail::reattach_if_broken(Database&);
    friend Error detail::outdated_attachment(Database&, const Error&);
    void closeClients();
    detail::StatementCache& statementCache();
    std::unique_ptr<detail::DatabaseImpl> impl_;
};

// While one lives, every query on the attachment keeps its prepared
// statements, as Query::KeepPrepared says, and takes back those kept
// before; what a stored procedure takes and gives is read from the
// catalogue once too. For the routine actions (an order's close, a line),
// whose texts recur: each statement goes to the server once rather than
// being prepared and freed every time. Other actions prepare afresh, and
// see at once a definition another attachment committed (a trigger).
// Scopes nest, also on several threads.
class KeptStatementsScope {
public:
    explicit KeptStatementsScope(Database& db);
    ~KeptStatementsScope();
    KeptStatementsScope(const KeptStatementsScope&) = delete;
    KeptStatementsScope& operator=(const KeptStatementsScope&) = delete;

private:
    Database& db_;
};

class Transaction {
public:
    Transaction();
    explicit Transaction(Database& db);
    ~Transaction();  // rolls back when still active
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void SetDatabase(Database& db);
    Database* DefaultDatabase() const;

    // Transaction parameters, one a line: "read_committed", "rec_version",
    // "no_rec_version", "nowait", "wait", "consistency", "concurrency",
    // "read", "write" (an "isc_tpb_" prefix is accepted). Empty: the server's
    // default (concurrency, wait, write).
    StringList Params;

    void StartTransaction();
    // Commit and Rollback end the transaction and close the datasets that
    // read through it; the retaining forms keep both.
    void Commit();
    void CommitRetaining();
    void Rollback();
    void RollbackRetaining();
    bool InTransaction() const;
    bool Active() const { return InTransaction(); }
    // How many commits (retaining or not) went through on this object: a
    // unit that failed tells by it whether any of its work is durable.
    std::uint64_t Commits() const;

    unsigned* NativeHandle();  // isc_tr_handle

private:
    friend class Database;
    friend class detail::TransactionClient;
    friend detail::TransactionImpl& detail::transaction_impl(Transaction&);
    std::unique_ptr<detail::TransactionImpl> impl_;
};

// A server that answers nothing for this long (a cable pulled, its computer
// cut off) ends the attachment's connection: the statement waiting on it
// fails as a broken connection (Error::ConnectionLost) instead of waiting
// for the kernel's retransmissions or keep-alive, which take minutes to
// hours. A server that is slow but there (a long statement, a lock wait) is
// waited for: its computer acknowledges what is sent and answers the probes.
// For attachments opened after the call (at least 1 s; 20 s by default).
void SetSilenceLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds SilenceLimit();
// Gives the limit to the TCP connections an attach to `databaseName` makes
// (Open does it for each attach): made just before the attach, it notes the
// process's sockets; Apply() after it bounds the connected client sockets new
// since, and says how many. A plain file path (the embedded engine) does
// nothing.
class SilenceBound {
public:
    explicit SilenceBound(const std::string& databaseName);
    int Apply();

private:
    std::string name_;                   // empty: nothing to bound
    std::vector<unsigned long> before_;  // the sockets' inode numbers, sorted
};
// The sockets that attaches bounded and that are still open bounded again by
// the limit now set (SetSilenceLimit); how many.
int BoundAgain();

// The parameters of a transaction that only reads the last committed rows
// and never waits for another's lock.
StringList ReadOnlyNoWaitParams();

}  // namespace db
