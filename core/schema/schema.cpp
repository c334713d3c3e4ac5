#include "core/schema/schema.h"

#include "core/schema/indices.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <regex>
#include <thread>
#include <system_error>

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/script.h"

namespace core::schema {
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

std::string trimmed(std::string s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// One definition in a transaction of its own. "nowait": a workstation that
// starts while another holds the table, or makes the same index, gives up
// at once instead of waiting; the next start tries again.
void run_ddl(db::Database& database, const std::string& sql) {
    db::Transaction tr(database);
    tr.Params = {"write", "concurrency", "nowait"};
    tr.StartTransaction();
    try {
        db::Query q(database, tr);
        q.SQL.SetText(sql);
        q.ExecSQL();
        tr.Commit();
    } catch (...) {
        try {
            if (tr.InTransaction()) tr.Rollback();
        } catch (const db::Error&) {
        }
        throw;
    }
}

// The new orders' turn row (server_tables.sql), made where it is missing. A
// workstation starting at the same moment may be making it: its insert, not
// yet committed, makes ours fail at once, and the row is there with its
// commit. Without the table (its definition refused) nothing is made.
void EnsureNewOrderTurn(db::Database& database) {
    db::Transaction tr(database);
    tr.Params = {"write", "read_committed", "rec_version", "nowait"};
    try {
        tr.StartTransaction();
        db::Query q(database, tr);
        q.SQL = {"INSERT INTO NEW_ORDER_TURN (KOD) SELECT 1 FROM RDB$DATABASE",
                 "WHERE NOT EXISTS (SELECT 1 FROM NEW_ORDER_TURN)"};
        q.ExecSQL();
        tr.Commit();
    } catch (const db::Error&) {
        try {
            if (tr.InTransaction()) tr.Rollback();
        } catch (const db::Error&) {
        }
    }
}

}  // namespace

const std::vector<LookupIndex>& LookupIndices() {
    static const std::vector<LookupIndex> list = [] {
        static const std::regex def(R"(^\s*CREATE\s+INDEX\s+(\w+)\s+ON\s+(\w+)\s*\(([^)]*)\)\s*$)",
                                    std::regex::icase);
        std::vector<LookupIndex> out;
        for (std::string stmt : Statements(IndexSql())) {
            for (std::size_t b; (b = stmt.find("/*")) != std::string::npos;)
                stmt.erase(b, stmt.find("*/", b) == std::string::npos ? std::string::npos : stmt.find("*/", b) + 2 - b);
            std::smatch m;
            if (!std::regex_match(stmt, m, def))
                throw SchemaError("not an index definition: \"" + first_line(stmt) + "\"");
            LookupIndex ix{m[1], m[2], {}, stmt};
            std::string cols = m[3];
            for (std::size_t b = 0; b <= cols.size();) {
                const std::size_t e = std::min(cols.find(',', b), cols.size());
                ix.columns.push_back(trimmed(cols.substr(b, e - b)));
                b = e + 1;
            }
            out.push_back(std::move(ix));
        }
        return out;
    }();
    return list;
}

IndexReport EnsureLookupIndices(db::Database& database) {
    IndexReport report;
    std::vector<const LookupIndex*> todo;
    for (const LookupIndex& ix : LookupIndices()) todo.push_back(&ix);
    // Another workstation starting at the same moment makes its indices on
    // the same tables; its short transactions are over when we try again.
    constexpr int kPasses = 3;
    for (int pass = 1; pass <= kPasses && !todo.empty(); ++pass) {
        if (pass > 1) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::vector<const LookupIndex*> again;
        report.failed.clear();
        std::optional<IndexCatalogue> present;
        for (const LookupIndex* ix : todo) {
            try {
                // Read again after every index made: what the others find includes it.
                if (!present) present = IndexCatalogue::Read(database);
                if (present->Find(ix->table, ix->columns)) continue;
                const IndexInfo* ours = present->Named(ix->name);
                run_ddl(database, ours && ours->table == ix->table ? "ALTER INDEX " + ix->name + " ACTIVE" : ix->sql);
                report.created.push_back(ix->name);
                present.reset();
            } catch (const db::Error& e) {
                report.failed.emplace_back(ix->name, e.what());
                again.push_back(ix);
            }
        }
        todo = std::move(again);
    }
    return report;
}

void EnsureServerTables(db::Database& database) {
    // What a definition makes: a table, or a column of one.
    struct Definition {
        std::string sql, table, column;
    };
    static const std::vector<Definition> definitions = [] {
        static const std::regex table(R"(^\s*CREATE\s+TABLE\s+(\w+))", std::regex::icase);
        static const std::regex column(R"(^\s*ALTER\s+TABLE\s+(\w+)\s+ADD\s+(\w+))", std::regex::icase);
        std::vector<Definition> out;
        for (const std::string& stmt : Statements(ServerTableSql())) {
            std::string code = stmt;
            for (std::size_t b; (b = code.find("/*")) != std::string::npos;)
                code.erase(b, code.find("*/", b) == std::string::npos ? std::string::npos : code.find("*/", b) + 2 - b);
            std::smatch m;
            if (std::regex_search(code, m, column)) out.push_back({stmt, m[1], m[2]});
            else if (std::regex_search(code, m, table)) out.push_back({stmt, m[1], {}});
            else throw SchemaError("not a table or column definition: \"" + first_line(code) + "\"");
        }
        return out;
    }();
    auto present = [&](const Definition& d) {
        db::Transaction tr(database);
        tr.Params = db::ReadOnlyNoWaitParams();
        tr.StartTransaction();
        db::Query q(database, tr);
        if (d.column.empty()) {
            q.SQL = {"SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :T"};
        } else {
            q.SQL = {"SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T AND RDB$FIELD_NAME = :C"};
            q.ParamByName("C").AsString(d.column);
        }
        q.ParamByName("T").AsString(d.table);
        q.Open();
        const bool there = q.Fields(0).AsInt64() > 0;
        q.Close();
        tr.Commit();
        return there;
    };
    // In order, each in a transaction of its own that never waits: another
    // workstation starting at the same moment makes the same definitions;
    // one it is making is there when we look again a moment later, and one
    // still refused (the table held) is left for the next start.
    constexpr int kPasses = 3;
    for (int pass = 1; pass <= kPasses; ++pass) {
        if (pass > 1) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        bool missing = false;
        for (const Definition& d : definitions) {
            try {
                if (!present(d)) run_ddl(database, d.sql);
            } catch (const db::Error&) {
                missing = true;
                // A column cannot come before its table.
                if (d.column.empty()) break;
            }
        }
        if (!missing) break;
    }
    EnsureNewOrderTurn(database);
}

std::vector<std::string> RefreshIndexStatistics(db::Database& database, const std::function<bool()>& stopped) {
    std::vector<std::string> names, failed;
    try {
        // The indices the lookups and the reports' plans read by, under
        // whatever name this database has them, and the keys of their tables.
        const IndexCatalogue present = IndexCatalogue::Read(database);
        for (const LookupIndex& ix : LookupIndices()) {
            for (const IndexInfo* found : {present.Find(ix.table, ix.columns), present.Find(ix.table, {"KOD"})})
                if (found && std::find(names.begin(), names.end(), found->name) == names.end())
                    names.push_back(found->name);
        }
        db::Transaction tr(database);
        tr.Params = {"write", "read_committed", "rec_version", "nowait"};
        tr.StartTransaction();
        db::Query q(database, tr);
        for (const std::string& name : names) {
            if (stopped && stopped()) break;
            try {
                q.SQL.SetText("SET STATISTICS INDEX " + Identifier(name));
                q.ExecSQL();
            } catch (const db::Error& e) {
                failed.push_back(name + ": " + e.what());
            }
        }
        tr.Commit();
    } catch (const db::Error& e) {
        failed.push_back(e.what());
    }
    return failed;
}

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
    for (const LookupIndex& ix : LookupIndices()) {
        tr.StartTransaction();
        execute(database, tr, ix.sql);
        tr.Commit();
    }
    for (const std::string& stmt : Statements(ServerTableSql())) {
        tr.StartTransaction();
        execute(database, tr, stmt);
        tr.Commit();
    }
    EnsureNewOrderTurn(database);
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

}  // namespace core::schema
