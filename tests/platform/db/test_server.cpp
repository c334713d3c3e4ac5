// Network mode against the Firebird server that scripts/test starts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "tests/support/temp_database.h"

namespace {

TEST(ServerTest, SeesRowsWrittenByAnotherAttachment) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    test::TempDatabase t(test::TempDatabaseOptions::Server().WithSchema({}));
    ASSERT_TRUE(db::Database::IsServerName(t.connectionString())) << t.connectionString();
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

// Broken off from another thread, an attachment's call waiting on the server
// returns, whether it was already waiting or not yet sent, and what it had
// not committed is gone; the other attachment goes on.
TEST(ServerTest, AnAttachmentBrokenOffEndsItsWaitingCallAndLosesOnlyItsOwnWork) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    test::TempDatabase t(test::TempDatabaseOptions::Server().WithSchema({}));
    t.exec("CREATE TABLE L (KOD INTEGER NOT NULL PRIMARY KEY, TXT VARCHAR(20))");
    t.exec("INSERT INTO L (KOD, TXT) VALUES (1, 'было')");

    auto holder = t.attach();
    db::Transaction held(*holder);
    held.StartTransaction();
    db::Query lock(*holder, held);
    lock.SQL.SetText("UPDATE L SET TXT = 'держит' WHERE KOD = 1");
    lock.ExecSQL();

    auto waiter = t.attach();
    db::Transaction tr(*waiter);
    tr.Params = {"write", "read_committed", "rec_version", "wait"};
    tr.StartTransaction();
    db::Query q(*waiter, tr);
    q.SQL.SetText("INSERT INTO L (KOD, TXT) VALUES (2, 'своё')");
    q.ExecSQL();
    auto waited = std::async(std::launch::async, [&] {
        db::Query w(*waiter, tr);
        w.SQL.SetText("UPDATE L SET TXT = 'ждёт' WHERE KOD = 1");
        try {
            w.ExecSQL();
            return std::string("no error");
        } catch (const db::Error& e) {
            return std::string(e.what());
        }
    });
    // Until the call has ended: it may not be waiting yet at the first one.
    do EXPECT_TRUE(waiter->AbortConnection());
    while (waited.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready);
    EXPECT_NE(waited.get(), "no error");
    waiter->Close();

    held.Commit();
    EXPECT_EQ(t.rows("SELECT KOD, TXT FROM L ORDER BY KOD"), (test::Rows{{"1", "держит"}}));
}

// An attachment the server ends while the program runs (an administrator's
// delete from MON$ATTACHMENTS; a server restart ends them all alike): the
// call that meets it is told in Russian before the engine's words, and the
// next statement makes the attachment again, with what the program keeps on
// it set again. A transaction that had written is lost until it is ended,
// so nothing after the break commits as the rest of its work; one that only
// read goes on. While the server cannot be reached, each statement says so
// and the next one tries again.
TEST(ServerTest, ABrokenAttachmentIsToldInRussianAndMadeAgainAtTheNextStatement) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    test::TempDatabase t(test::TempDatabaseOptions::Server().WithSchema({}));
    t.exec("CREATE TABLE L (KOD INTEGER NOT NULL PRIMARY KEY)");
    auto d = t.attach();
    int reconnects = 0;
    d->OnReconnect = [&](db::Database& again) {
        ++reconnects;
        test::TempDatabase::rows(again, "SELECT RDB$SET_CONTEXT('USER_SESSION', 'KEPT', 'да') FROM RDB$DATABASE");
    };
    auto one = [&](db::Transaction& tr, const std::string& sql) {
        db::Query q(*d, tr);
        q.SQL.SetText(sql);
        q.Open();
        return q.Fields(0).AsString();
    };
    db::Transaction read(*d), wrote(*d), looked(*d);
    read.Params = {"read_committed", "rec_version", "nowait"};
    const std::string first = one(read, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    wrote.StartTransaction();
    {
        db::Query q(*d, wrote);
        q.SQL.SetText("INSERT INTO L (KOD) VALUES (1)");
        q.ExecSQL();
    }
    one(looked, "SELECT COUNT(*) FROM L");
    // A list a window shows, read before the break.
    db::Query shown(*d, read);
    shown.SQL.SetText("SELECT 'было' FROM RDB$DATABASE");
    shown.Open();
    t.exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + first);

    auto failure = [&](db::Transaction& tr) {
        try {
            one(tr, "SELECT COUNT(*) FROM L");
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.ConnectionLost()) << e.what();
            return std::string(e.what());
        }
        return std::string("no error");
    };
    const std::string broke = failure(read);
    ASSERT_EQ(broke.rfind(std::string(db::Database::ConnectionLostText) + "\n", 0), 0u) << broke;
    // The engine's own words follow ("connection shutdown").
    EXPECT_GT(broke.size(), std::string(db::Database::ConnectionLostText).size() + 1);
    EXPECT_TRUE(d->Broken());
    EXPECT_EQ(reconnects, 0);

    // The server cannot be reached yet: said so, and tried again next time.
    const std::string name = d->DatabaseName;
    d->DatabaseName = "127.0.0.1/1:" + name.substr(name.find(':') + 1);
    const std::string away = failure(read);
    EXPECT_EQ(away.rfind(std::string(db::Database::ReconnectFailedText) + "\n", 0), 0u) << away;
    EXPECT_TRUE(d->Broken());
    d->DatabaseName = name;

    EXPECT_EQ(one(read, "SELECT COUNT(*) FROM L"), "0");
    EXPECT_FALSE(d->Broken());
    EXPECT_EQ(reconnects, 1);
    EXPECT_NE(one(read, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE"), first);
    EXPECT_EQ(one(read, "SELECT RDB$GET_CONTEXT('USER_SESSION', 'KEPT') FROM RDB$DATABASE"), "да");
    EXPECT_EQ(one(looked, "SELECT COUNT(*) FROM L"), "0");
    // The list keeps its rows, and reads anew on the new attachment.
    ASSERT_TRUE(shown.Active());
    EXPECT_EQ(shown.Fields(0).AsString(), "было");
    shown.Close();
    shown.Open();
    EXPECT_EQ(shown.Fields(0).AsString(), "было");

    // The transaction that wrote: lost until it is ended; its commit says so.
    EXPECT_EQ(failure(wrote), db::Database::ConnectionLostText);
    EXPECT_THROW(wrote.Commit(), db::Error);
    EXPECT_FALSE(wrote.InTransaction());
    EXPECT_EQ(one(wrote, "SELECT COUNT(*) FROM L"), "0");
    wrote.Commit();
    wrote.StartTransaction();
    {
        db::Query q(*d, wrote);
        q.SQL.SetText("INSERT INTO L (KOD) VALUES (2)");
        q.ExecSQL();
    }
    wrote.Commit();
    EXPECT_EQ(t.rows("SELECT KOD FROM L"), (test::Rows{{"2"}}));

    // Broken again, a rollback is quiet and the close too.
    wrote.StartTransaction();
    one(wrote, "SELECT COUNT(*) FROM L");
    t.exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + one(read, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
    failure(read);
    EXPECT_NO_THROW(wrote.Rollback());
    EXPECT_NO_THROW(d->Close());
    EXPECT_FALSE(d->Broken());
}

// A statement freed past its life on an attachment that sends nothing else
// reaches the server at once: another attachment's DROP INDEX, which waits
// for no lock, goes through.
TEST(ServerTest, AStatementFreedPastItsLifeIsFreedOnTheServerAtOnce) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    test::TempDatabase t(test::TempDatabaseOptions::Server().WithSchema({}));
    t.exec("CREATE TABLE L (KOD INTEGER NOT NULL, TXT VARCHAR(20))");
    t.exec("CREATE INDEX L_TXT ON L (TXT)");
    auto idle = t.attach();
    idle->KeptStatementLife = std::chrono::seconds(1);
    {
        const db::KeptStatementsScope keep(*idle);
        db::Transaction tr(*idle);
        db::Query q(*idle, tr);
        q.SQL.SetText("SELECT KOD FROM L WHERE TXT = 'x'");
        q.Open();
        q.Close();
        tr.Commit();
    }
    auto admin = t.attach();
    auto drop = [&] {
        db::Transaction ddl(*admin);
        ddl.Params = {"write", "concurrency", "nowait"};
        try {
            db::Query d(*admin, ddl);
            d.SQL.SetText("DROP INDEX L_TXT");
            d.ExecSQL();
            ddl.Commit();
            return std::string();
        } catch (const db::Error& e) {
            return std::string(e.what());
        }
    };
    EXPECT_NE(drop(), "") << "the kept statement holds the index";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    idle->FreeExpiredStatements();
    EXPECT_EQ(drop(), "");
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
