#pragma once
// A temporary Firebird database for a test: created by our own data layer
// (dialect 3, WIN1251, forced writes off), connected, and dropped again when
// the object goes.
//
//   test::TempDatabase t;                          // embedded, default schema
//   t.exec("CREATE TABLE T (A INTEGER)");
//   t.exec("INSERT INTO T VALUES (1)");
//   EXPECT_EQ(t.rows("SELECT A FROM T"), (test::Rows{{"1"}}));
//
// Server tests: TempDatabase t(test::TempDatabaseOptions::Server()) after
// VORLANTO_SKIP_WITHOUT_SERVER(); the file goes to $VORLANTO_TEST_SERVER_DIR.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"

namespace test {

using Rows = std::vector<std::vector<std::string>>;
// How rows() shows a NULL.
inline constexpr const char* kNull = "<NULL>";

// Builds the tables of a new test database. The default is the program's own
// schema (version 59 with its rows; embedded databases are copies of one
// template file in the test folder); options.schema names another, and an
// empty function leaves the database empty.
using SchemaBuilder = std::function<void(db::Database&)>;
void SetDefaultSchemaBuilder(SchemaBuilder builder);
const SchemaBuilder& DefaultSchemaBuilder();
void ResetDefaultSchemaBuilder();  // back to the program's schema

enum class Where { Embedded, Server };

struct TempDatabaseOptions {
    Where where = Where::Embedded;
    std::optional<SchemaBuilder> schema;  // unset: the default builder

    // On the test server (after VORLANTO_SKIP_WITHOUT_SERVER()).
    static TempDatabaseOptions Server() { TempDatabaseOptions o; o.where = Where::Server; return o; }
    // Without any tables, whatever the default builder.
    static TempDatabaseOptions Empty() { TempDatabaseOptions o; o.schema = SchemaBuilder(); return o; }
    TempDatabaseOptions& WithSchema(SchemaBuilder b) { schema = std::move(b); return *this; }
};

class TempDatabase {
public:
    explicit TempDatabase(TempDatabaseOptions options = {});
    ~TempDatabase();
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    // True when scripts/test started a server for this run.
    static bool ServerAvailable();

    db::Database& db() { return *db_; }
    // The file path (on the server for Where::Server) and what a
    // Database::DatabaseName takes to reach it.
    const std::string& path() const { return path_; }
    const std::string& connectionString() const { return name_; }
    // The connection parameters (user, password, lc_ctype).
    const db::StringList& params() const { return db_->Params; }

    // Another attachment to the same database, connected.
    std::unique_ptr<db::Database> attach() const;

    // One statement, or a script, in a transaction of its own, committed.
    void exec(std::string_view sql);
    void script(std::string_view text);
    // Every row of a select, each value as AsString (binary blobs as their
    // bytes, NULL as kNull, numbers with a decimal point whatever the
    // locale), read in a transaction of its own.
    Rows rows(std::string_view sql);
    static Rows rows(db::Database& db, std::string_view sql);

private:
    std::string path_, name_;
    std::unique_ptr<db::Database> db_;
};

}  // namespace test

#define VORLANTO_SKIP_WITHOUT_SERVER()                                              \
    do {                                                                             \
        if (!::test::TempDatabase::ServerAvailable())                               \
            GTEST_SKIP() << "no Firebird server for this run (VORLANTO_TEST_SERVER)"; \
    } while (0)
