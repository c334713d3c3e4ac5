#include "tests/support/temp_database.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace test {
namespace {

SchemaBuilder& default_builder() {
    static SchemaBuilder b;
    return b;
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string unique_file_name() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    char buf[96];
    std::snprintf(buf, sizeof buf, "vt-%d-%d-%08x.fdb", static_cast<int>(::getpid()), counter++, rd());
    return buf;
}

db::StringList params_for(Where where) {
    db::StringList p;
    p.Add("user_name=SYSDBA");
    if (where == Where::Server) p.Add("password=" + env("VORLANTO_TEST_SERVER_PASSWORD"));
    p.Add("lc_ctype=WIN1251");
    return p;
}

}  // namespace

void SetDefaultSchemaBuilder(SchemaBuilder builder) { default_builder() = std::move(builder); }
const SchemaBuilder& DefaultSchemaBuilder() { return default_builder(); }

bool TempDatabase::ServerAvailable() {
    return !env("VORLANTO_TEST_SERVER").empty() && !env("VORLANTO_TEST_SERVER_DIR").empty();
}

TempDatabase::TempDatabase(TempDatabaseOptions options) {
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
    db::CreateOptions create;
    create.forcedWrites = false;
    db::Database::Create(name_, "SYSDBA", password, create);
    db_ = std::make_unique<db::Database>(name_);
    db_->Params = params_for(options.where);
    db_->Open();
    const SchemaBuilder& schema = options.schema ? *options.schema : default_builder();
    if (schema) schema(*db_);
}

TempDatabase::~TempDatabase() {
    try {
        db_->Close();
        db::Database d(name_);
        d.Params = db_->Params;
        d.Open();
        d.Drop();
    } catch (const db::Error&) {
        if (!db::Database::IsServerName(name_)) std::remove(path_.c_str());
    }
}

std::unique_ptr<db::Database> TempDatabase::attach() const {
    auto d = std::make_unique<db::Database>(name_);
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
    if (tr.InTransaction()) tr.Commit();
}

Rows TempDatabase::rows(std::string_view sql) { return rows(*db_, sql); }

Rows TempDatabase::rows(db::Database& database, std::string_view sql) {
    db::Transaction tr(database);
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
            if (f.IsNull()) row.emplace_back(kNull);
            else if (f.DataType() == db::FieldType::Blob) row.push_back(f.AsBytes());
            else row.push_back(f.AsString());
        }
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace test
