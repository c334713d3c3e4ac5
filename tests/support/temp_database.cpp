/*
 * Gives a test a database of its own: picks a place and a name, fills the file, attaches to it and
 * drops it at the end. An embedded database with the program's own schema is copied from a
 * template file in the same folder, which is built when none is found; otherwise an empty database
 * is created and the builder, if there is one, runs on it. The default builder and its flag are
 * shared by the whole process without a lock, so set them before other threads make databases.
 */
#include "tests/support/temp_database.h"

#include "core/schema/schema.h"
#include "platform/text/format.h"
#include "tests/support/firebird_env.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace test {
namespace {

// The program's own schema, as every new database gets it.
void program_schema(db::Database& d) { core::schema::Apply(d); }

SchemaBuilder& default_builder() {
    static SchemaBuilder b = program_schema;
    return b;
}
// A std::function cannot be compared with the program's own builder, so this flag remembers
// whether the template file may stand in for the default.
bool& default_is_program_schema() {
    static bool on = true;
    return on;
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string unique_file_name() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    char buf[96];
    // Process, counter and random number, as in "vt-4711-0-09ab12cd.fdb", keep apart parallel
    // processes, several databases of one test, and later runs that get the same process number.
    std::snprintf(buf, sizeof buf, "vt-%d-%d-%08x.fdb", static_cast<int>(::getpid()), counter++, rd());
    return buf;
}

// Building the schema takes a quarter of a second, copying a finished file a
// few milliseconds. ctest runs every test in a process of its own, so the
// template is a file in the test folder shared by all of them, named by the
// schema text it was built from; parallel tests that find none build one
// each and rename it into place (the same content, whichever wins).
std::string schema_template(const std::string& dir) {
    std::uint64_t h = 1469598103934665603ULL;  // FNV-1a over every text of the schema
    for (std::string_view text : {core::schema::SchemaSql(), core::schema::IndexSql(), core::schema::ServerTableSql(),
                                  core::schema::SeedSql()})
        for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
    char name[64];
    std::snprintf(name, sizeof name, "vt-schema-%016llx.fdb", static_cast<unsigned long long>(h));
    const std::filesystem::path path = std::filesystem::path(dir) / name;
    // A file under this name is complete, since it gets the name only by the rename below.
    if (std::filesystem::exists(path)) return path.string();

    const std::filesystem::path tmp = path.string() + "." + std::to_string(::getpid()) + ".tmp";
    std::filesystem::remove(tmp);
    core::schema::CreateOptions o;
    o.forcedWrites = false;
    core::schema::CreateDatabase(tmp, o);
    std::filesystem::rename(tmp, path);
    // Templates of earlier schema texts are of no further use.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::string n = e.path().filename().string();
        // Finished names are 30 characters long (10 + 16 + 4). The length test spares files that
        // other processes are still building, such as one ending in ".fdb.4711.tmp".
        if (n.rfind("vt-schema-", 0) == 0 && n.size() == std::strlen(name) && n != name)
            std::filesystem::remove(e.path(), ec);
    }
    return path.string();
}

db::StringList params_for(Where where) {
    db::StringList p;
    p.Add("user_name=SYSDBA");
    if (where == Where::Server) p.Add("password=" + env("VORLANTO_TEST_SERVER_PASSWORD"));
    p.Add("lc_ctype=WIN1251");
    return p;
}

}  // namespace

void SetDefaultSchemaBuilder(SchemaBuilder builder) {
    default_builder() = std::move(builder);
    // A builder set here, even one that does the same as the program's, goes without the template.
    default_is_program_schema() = false;
}
const SchemaBuilder& DefaultSchemaBuilder() { return default_builder(); }
void ResetDefaultSchemaBuilder() {
    default_builder() = program_schema;
    default_is_program_schema() = true;
}

bool TempDatabase::ServerAvailable() {
    return !env("VORLANTO_TEST_SERVER").empty() && !env("VORLANTO_TEST_SERVER_DIR").empty();
}

TempDatabase::TempDatabase(TempDatabaseOptions options) {
    UseTestFirebirdLockDir();  // also for test binaries with a main of their own
    std::string password;
    if (options.where == Where::Server) {
        if (!ServerAvailable()) throw db::Error("no Firebird server configured (VORLANTO_TEST_SERVER)");
        path_ = env("VORLANTO_TEST_SERVER_DIR") + "/" + unique_file_name();
        name_ = env("VORLANTO_TEST_SERVER") + ":" + path_;
        password = env("VORLANTO_TEST_SERVER_PASSWORD");
    } else {
        std::string dir = env("VORLANTO_TEST_TMP");
        if (dir.empty()) dir = "/tmp";
        std::filesystem::create_directories(dir);
        path_ = dir + "/" + unique_file_name();
        name_ = path_;
    }
    // An empty function in options.schema still counts as set, so Empty() gets no template here
    // and no builder below.
    const bool from_template =
        options.where == Where::Embedded && !options.schema && default_is_program_schema();
    if (from_template) {
        std::filesystem::copy_file(schema_template(std::filesystem::path(path_).parent_path().string()), path_);
    } else {
        db::CreateOptions create;
        create.forcedWrites = false;
        db::Database::Create(name_, "SYSDBA", password, create);
    }
    db_ = std::make_unique<db::Database>(name_);
    db_->Params = params_for(options.where);
    db_->Open();
    const SchemaBuilder& builder = options.schema ? *options.schema : default_builder();
    if (!from_template && builder) builder(*db_);
}

TempDatabase::~TempDatabase() {
    try {
        db_->Close();
        db::Database d(name_);
        d.Params = db_->Params;
        d.Open();
        d.Drop();
    } catch (const db::Error&) {
        // Reached when closing, attaching again or dropping fails: a local file is then deleted
        // directly, while a server's path is not one to delete from here.
        if (!db::Database::IsServerName(name_)) std::remove(path_.c_str());
    }
}

std::unique_ptr<db::Database> TempDatabase::attach() const {
    auto d = std::make_unique<db::Database>(name_);
    // The attachment belongs to the caller, who should close it before the TempDatabase goes, as
    // Firebird does not drop a database that others still use.
    d->Params = db_->Params;
    d->Open();
    return d;
}

void TempDatabase::exec(std::string_view sql) {
    db::Transaction tr(*db_);
    db::Query q(*db_, tr);
    q.ParamCheck = false;
    q.SQL.SetText(sql);
    q.ExecSQL();
    tr.Commit();
}

void TempDatabase::script(std::string_view text) {
    db::Transaction tr(*db_);
    db::Script s(*db_, tr);
    s.SQL.SetText(text);
    s.ExecuteScript();
    // A script may end with a COMMIT of its own, which leaves no transaction to commit.
    if (tr.InTransaction()) tr.Commit();
}

Rows TempDatabase::rows(std::string_view sql) { return rows(*db_, sql); }

Rows TempDatabase::rows(db::Database& database, std::string_view sql) {
    db::Transaction tr(database);
    // Reads the last committed version of a row without waiting for its writer, so changes another
    // transaction has not committed do not show, even on this connection.
    tr.Params = {"read", "read_committed", "rec_version", "nowait"};
    db::Query q(database, tr);
    q.ParamCheck = false;
    q.SQL.SetText(sql);
    q.Open();
    Rows out;
    for (; !q.Eof(); q.Next()) {
        std::vector<std::string> row;
        for (int i = 0; i < q.FieldCount(); ++i) {
            db::Field& f = q.Fields(i);
            db::FieldType type = f.DataType();
            // Tested before the type, so a NULL gives kNull whatever the column, while an empty
            // text stays an empty string.
            if (f.IsNull()) {
                row.emplace_back(kNull);
            } else if (type == db::FieldType::Blob) {
                row.push_back(f.AsBytes());
            } else if (type == db::FieldType::Float || type == db::FieldType::Numeric) {
                // The stored value, not the workstation's way of showing it.
                std::string v = f.AsString();
                // Under a locale with a decimal comma "12,50" becomes "12.50", so a test can
                // expect one fixed text.
                for (char& c : v)
                    if (c == text::locale().decimal_separator) c = '.';
                row.push_back(std::move(v));
            } else {
                row.push_back(f.AsString());
            }
        }
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace test
