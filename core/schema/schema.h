#pragma once
// The schema of a new database at version 59, and the code that creates such
// a database. vorlanto-mkdb and every test database use it.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace db { class Database; }

namespace core::schema {

inline constexpr int kVersion = 59;
inline constexpr std::string_view kVersionName = "5.7.10 Retail";

// The SQL texts (UTF-8; SET TERM separates the procedure bodies).
std::string_view SchemaSql();  // tables, keys, index, generator, triggers, procedures
std::string_view SeedSql();    // the rows a new database starts with
std::string_view IndexSql();   // the lookup indices on the growing tables
std::string_view ServerTableSql();  // the program's own tables beyond version 59

// A database that cannot be created: the path exists already, the engine
// refused, or a statement of the schema failed (its text is named).
class SchemaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The statements of a schema text, in order, without terminators.
std::vector<std::string> Statements(std::string_view sql);

// Runs the schema, the lookup indices and the program's own tables, then
// the seed rows, on an open, empty database. Every
// definition is committed on its own (a later statement may use it); the
// rows go in one transaction.
void Apply(db::Database& database);

// One lookup index of IndexSql.
struct LookupIndex {
    std::string name, table;
    std::vector<std::string> columns;
    std::string sql;  // its CREATE INDEX statement
};
const std::vector<LookupIndex>& LookupIndices();

// What EnsureLookupIndices did.
struct IndexReport {
    std::vector<std::string> created;  // made, or switched active again
    // Left for the next start: the engine refused (another workstation held
    // the table, or was making the same index); name and error.
    std::vector<std::pair<std::string, std::string>> failed;
};

// Gives a database of an earlier program the lookup indices it lacks, each
// in a transaction of its own that never waits for another workstation. An
// index of that name switched inactive is made active again; a table that
// already has an active index on the same leading columns keeps it alone.
// A database with all of them is left untouched. Never throws: a database
// without them works, only slower.
IndexReport EnsureLookupIndices(db::Database& database);

// Gives a database of an earlier program the definitions of ServerTableSql
// it lacks (the print server's ACTIONS_TAKEN and the columns added to it
// since, the orders' RECEIPT_MARK and the column added to it, the holders of
// the workstations' identities, the new orders' turn and its row), each in a
// transaction of its own that never waits; what another workstation is
// making at the same moment is looked for again a moment later. Never throws: a server on a database
// without them takes no job, and an order's write fails with the database's
// error, until they are there (the next start tries again).
void EnsureServerTables(db::Database& database);

// Has the engine measure again how selective the lookup indices and the
// keys of their tables are: an index keeps what it measured when it was
// made (on an empty table), and the optimizer plans by it. One transaction
// that waits for nothing; the indices it could not refresh (another
// workstation's definition on the table, a user without the right to alter
// the tables) are named in the result, and nothing is thrown. `stopped`,
// when given, is asked before each index: once it says so, the rest are left.
std::vector<std::string> RefreshIndexStatistics(db::Database& database,
                                                const std::function<bool()>& stopped = {});

// The refresh above off the caller's path: on a thread and an attachment of
// its own to the database `like` is attached to (its name and connection
// parameters), so that the caller waits neither for the measuring, which
// grows with the tables, nor for a lock it meets (it waits for none).
// Returns at once; while one is still running nothing more is started.
void RefreshIndexStatisticsAside(const db::Database& like);

struct AsideRefresh {
    int ended = 0;  // refreshes ended since the program started
    std::vector<std::string> failed;  // of the last: what the refresh named, or why it could not attach
};
// Waits at most `limit` for the refresh under way; then what the last one
// that ended did, or nothing when one is still running.
std::optional<AsideRefresh> WaitForIndexStatistics(std::chrono::milliseconds limit);
// Ends the refresh under way after the index it is measuring and waits for
// its end: before the program's attachment goes and the client library
// shuts down. The statement is not cancelled from here: a cancel sent from
// another thread on a server's attachment now and then lost the server's
// answer, and the refresh, and the program's end with it, waited for ever.
void StopIndexStatistics();

struct CreateOptions {
    int pageSize = 8192;
    bool forcedWrites = true;   // tests switch it off for speed
    unsigned fileMode = 0660;
};

// Creates the database file at path with the full schema and leaves it
// closed. Refuses a path that exists (nothing is ever written over a file);
// a failure after the file was made removes it again.
void CreateDatabase(const std::filesystem::path& path, const CreateOptions& options = {});

}  // namespace core::schema
