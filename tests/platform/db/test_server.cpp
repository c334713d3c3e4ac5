// Network mode against the Firebird server that scripts/test starts.

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/temp_database.h"

namespace {

TEST(ServerTest, SeesRowsWrittenByAnotherAttachment) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    test::TempDatabase t(test::TempDatabaseOptions::Server().WithSchema({}));
    ASSERT_EQ(t.connectionString().rfind("127.0.0.1:", 0), 0u);
    t.exec("CREATE TABLE L (KOD BIGINT, TXT VARCHAR(50), RAW VARCHAR(10))");

    auto writer = t.attach();
    db::Transaction tr(*writer);
    db::Query q(*writer, tr);
    q.SQL.Add("INSERT INTO L (KOD, TXT, RAW) VALUES (:K, :T, :R)");
    q.ParamByName("K").AsInt64(std::int64_t{1} << 41);
    q.ParamByName("T").AsString("Сетевой режим");
    q.ParamByName("R").AsBytes(std::string("\x00\x98", 2));
    q.ExecSQL();
    EXPECT_EQ(t.rows("SELECT COUNT(*) FROM L"), (test::Rows{{"0"}}));
    tr.Commit();
    EXPECT_EQ(t.rows("SELECT KOD, TXT, CHAR_LENGTH(RAW) FROM L"),
              (test::Rows{{"2199023255552", "Сетевой режим", "2"}}));
    EXPECT_EQ(t.rows("SELECT TRIM(MON$REMOTE_PROTOCOL) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"),
              (test::Rows{{"TCPv4"}}));
}

TEST(ServerTest, WrongPasswordIsRefused) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    test::TempDatabase t(test::TempDatabaseOptions::Server().WithSchema({}));
    db::Database d(t.connectionString());
    d.Params = {"user_name=SYSDBA", "password=wrong-password", "lc_ctype=WIN1251"};
    try {
        d.Open();
        ADD_FAILURE();
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("password"), std::string::npos) << e.what();
    }
}

TEST(ServerTest, EmbeddedNeverFallsBackToTheServer) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    test::TempDatabase t(test::TempDatabaseOptions::Server().WithSchema({}));
    // The server holds the file. Left to its defaults the client library
    // would hand a plain path to the local server; the embedded engine must
    // refuse it instead.
    db::Database d(t.path());
    d.Params = {"user_name=SYSDBA", "password=" + std::string(std::getenv("VORLANTO_TEST_SERVER_PASSWORD")),
                "lc_ctype=WIN1251"};
    EXPECT_THROW(d.Open(), db::Error);
}

}  // namespace
