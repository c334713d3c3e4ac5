#include "core/schema/schema.h"

#include <system_error>

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/script.h"

namespace schema {
namespace {

// The first line of a statement, to name it in an error.
std::string first_line(const std::string& stmt) {
    const auto start = stmt.find_first_not_of(" \r\n\t");
    if (start == std::string::npos) return {};
    return stmt.substr(start, stmt.find('\n', start) - start);
}

void execute(db::Database& database, db::Transaction& tr, const std::string& stmt) {
    db::Query q(database, tr);
    q.ParamCheck = false;  // procedure bodies hold ":name" of their own
    q.SQL.SetText(stmt);
    try {
        q.ExecSQL();
    } catch (const db::Error& e) {
        throw SchemaError("schema statement \"" + first_line(stmt) + "\" failed: " + e.what());
    }
}

}  // namespace

std::vector<std::string> Statements(std::string_view sql) { return db::Script::Split(sql); }

void Apply(db::Database& database) {
    db::Transaction tr(database);
    tr.Params = {"write", "consistency", "wait"};
    // A table created in a transaction cannot take rows in it, and a
    // procedure compiles against what is committed: commit each definition.
    for (const std::string& stmt : Statements(SchemaSql())) {
        tr.StartTransaction();
        execute(database, tr, stmt);
        tr.Commit();
    }
    tr.StartTransaction();
    for (const std::string& stmt : Statements(SeedSql())) execute(database, tr, stmt);
    tr.Commit();
}

void CreateDatabase(const std::filesystem::path& path, const CreateOptions& options) {
    std::error_code ec;
    const auto st = std::filesystem::symlink_status(path, ec);
    if (!ec && std::filesystem::exists(st))
        throw SchemaError(path.string() + " already exists; a new database is never written over a file");

    db::CreateOptions co;
    co.pageSize = options.pageSize;
    co.forcedWrites = options.forcedWrites;
    co.fileMode = options.fileMode;
    try {
        db::Database::Create(path.string(), "SYSDBA", "", co);
    } catch (const db::Error& e) {
        throw SchemaError("cannot create " + path.string() + ": " + e.what());
    }
    try {
        db::Database database(path.string());
        database.Params = {"user_name=SYSDBA", "lc_ctype=WIN1251"};
        database.Open();
        Apply(database);
        database.Close();
    } catch (...) {
        std::filesystem::remove(path, ec);
        throw;
    }
}

}  // namespace schema
