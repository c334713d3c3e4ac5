// Transactions, attachments, text conversion failures and threads.

#include <gtest/gtest.h>

#include <thread>

#include "tests/support/temp_database.h"

namespace {

// Runs statements through one transaction and one query and then checks, from another attachment,
// another transaction or the rows() helper, which rows survived. The fixture hands each test a new
// database holding table L; w is tied to write, so an insert joins the transaction write has open
// or starts one. Member order matters: write and w are built on t's connection, so t is declared
// before them and destroyed after them. The DatabaseTest cases stand apart from the fixture and
// look at creation settings, server names, a failed open and the schema hook.
struct TransactionTest : ::testing::Test {
    test::TempDatabase t{test::TempDatabaseOptions::Empty()};
    db::Transaction write{t.db()};
    db::Query w{t.db(), write};

    TransactionTest() {
        t.exec("CREATE TABLE L (KOD BIGINT, TXT VARCHAR(250))");
        // Firebird's consistency mode locks a table it writes against other writers but still lets
        // read committed and snapshot readers in, which the tests reading L from elsewhere
        // meanwhile rely on.
        write.Params = {"write", "consistency"};
    }

    // Clear comes first because Add appends to the text left by the previous call, and the
    // parameters can be found only once the text names them.
    void insert(std::int64_t kod, const std::string& txt) {
        w.SQL.Clear();
        w.SQL.Add("INSERT INTO L (KOD, TXT)");
        w.SQL.Add("VALUES (:KOD, :TXT)");
        w.ParamByName("KOD").AsInt64(kod);
        w.ParamByName("TXT").AsString(txt);
        w.ExecSQL();
    }
};

TEST_F(TransactionTest, SecondAttachmentSeesOnlyCommittedWork) {
    auto other = t.attach();
    // The rollback case has to run first: a row committed by the other case would still be in L
    // and break the check made before the transaction ends.
    struct { bool commit; test::Rows seen; } cases[] = {{false, {}}, {true, {{"7", "Открытие"}}}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.commit);
        write.StartTransaction();
        insert(7, "Открытие");
        EXPECT_EQ(test::TempDatabase::rows(*other, "SELECT KOD, TXT FROM L"), test::Rows{});
        c.commit ? write.Commit() : write.Rollback();
        EXPECT_FALSE(write.InTransaction());
        EXPECT_EQ(test::TempDatabase::rows(*other, "SELECT KOD, TXT FROM L"), c.seen);
    }
}

TEST_F(TransactionTest, CharacterWithoutCp1251CodeWritesNothing) {
    write.StartTransaction();
    insert(1, "до");
    // The first string is encodable except for its last character, so one bad character must
    // refuse the whole value.
    for (const char* bad : {"Пицца 🍕", "½ порции", "Ǆ"}) {
        SCOPED_TRACE(bad);
        w.ParamByName("TXT").AsString("kept");
        try {
            w.ParamByName("TXT").AsString(bad);
            ADD_FAILURE() << "accepted";
        } catch (const db::Error& e) {
            EXPECT_NE(std::string(e.what()).find("нет кода в кодировке CP1251"), std::string::npos) << e.what();
        }
        EXPECT_EQ(w.ParamByName("TXT").AsString(), "kept");  // the earlier value stays
    }
    // In the statement text too: nothing runs.
    db::Query bad(t.db(), write);
    // Adding the text succeeds; the refusal comes from ExecSQL, before row 2 can be written.
    bad.SQL.Add("INSERT INTO L (KOD, TXT) VALUES (2, '🍕')");
    EXPECT_THROW(bad.ExecSQL(), db::Error);
    // The refusals must leave the transaction usable: this commit still stores row 1, inserted
    // before them.
    write.Commit();
    EXPECT_EQ(t.rows("SELECT KOD, TXT FROM L"), (test::Rows{{"1", "до"}}));
}

TEST_F(TransactionTest, SeveralTransactionsOnOneConnection) {
    db::Transaction read(t.db());
    read.Params = {"read_committed", "rec_version", "nowait"};
    // Started before the insert and kept open past its commit, so the count going from 0 to 1
    // comes from the isolation level; a snapshot transaction would go on reading 0.
    read.StartTransaction();
    db::Query r(t.db(), read);
    r.SQL.Add("SELECT COUNT(*) FROM L");
    write.StartTransaction();
    insert(1, "a");
    r.Open();
    EXPECT_EQ(r.Fields(0).AsInteger(), 0);
    r.Close();
    write.Commit();
    r.Open();
    EXPECT_EQ(r.Fields(0).AsInteger(), 1);  // read committed sees it at once
    EXPECT_TRUE(read.InTransaction());
}

TEST_F(TransactionTest, CommitRetainingKeepsDatasetsOpen) {
    write.StartTransaction();
    insert(1, "a");
    db::Query r(t.db(), write);
    r.SQL.Add("SELECT * FROM L");
    r.Open();
    write.CommitRetaining();
    EXPECT_TRUE(write.InTransaction());
    EXPECT_TRUE(r.Active());
    // Undoes only what followed CommitRetaining, which is nothing, so row 1 stays; ending the
    // transaction for good is what closes the dataset.
    write.Rollback();
    EXPECT_FALSE(r.Active());
    EXPECT_EQ(t.rows("SELECT KOD FROM L"), (test::Rows{{"1"}}));
}

TEST_F(TransactionTest, StatementsStartTheirTransaction) {
    EXPECT_FALSE(write.InTransaction());
    insert(1, "a");
    EXPECT_TRUE(write.InTransaction());
    // Starting a transaction that is already running is an error, not a silent restart that would
    // drop or commit the insert.
    EXPECT_THROW(write.StartTransaction(), db::Error);
    write.Rollback();
    EXPECT_THROW(write.Commit(), db::Error);
}

TEST_F(TransactionTest, ClosingTheConnectionRollsBackAndCloses) {
    insert(1, "lost");
    db::Query r(t.db(), write);
    r.SQL.Add("SELECT * FROM L");
    r.Open();
    // Closed with a dataset open and an insert uncommitted: both objects must learn of it, or they
    // would go on using handles of an attachment that is gone.
    t.db().Close();
    EXPECT_FALSE(r.Active());
    EXPECT_FALSE(write.InTransaction());
    t.db().Open();
    EXPECT_EQ(t.rows("SELECT COUNT(*) FROM L"), (test::Rows{{"0"}}));
    insert(2, "kept");  // the query prepares again on the new attachment
    write.Commit();
    EXPECT_EQ(t.rows("SELECT KOD FROM L"), (test::Rows{{"2"}}));
}

TEST_F(TransactionTest, BadParameterLists) {
    db::Transaction bad(t.db());
    // Misspelt on purpose, with one t: an unknown word must be refused, not skipped, which would
    // leave another isolation level in force unnoticed. Assigning the list checks nothing;
    // StartTransaction does.
    bad.Params = {"read_commited"};
    EXPECT_THROW(bad.StartTransaction(), db::Error);
    db::Database d(t.connectionString());
    d.Params = {"user_name=SYSDBA", "lc_ctype=UTF8"};
    EXPECT_THROW(d.Open(), db::Error);
}

TEST_F(TransactionTest, WorkerThreadsShareTheConnection) {
    constexpr int kThreads = 4, kRows = 50;
    std::vector<std::thread> threads;
    // One slot per thread, sized beforehand, so the threads write without a lock; the slots are
    // read only after the joins.
    std::vector<std::string> errors(kThreads);
    for (int n = 0; n < kThreads; ++n) {
        threads.emplace_back([&, n] {
            // An exception leaving a thread's function would end the whole test program, so it is
            // kept as text for the main thread to check.
            try {
                db::Transaction tr(t.db());
                // Not the fixture's consistency mode, under which the threads would lock each
                // other out of L.
                tr.Params = {"write", "read_committed", "rec_version", "wait"};
                db::Query q(t.db(), tr);
                q.SQL.Add("INSERT INTO L (KOD, TXT) VALUES (:K, :T)");
                for (int i = 0; i < kRows; ++i) {
                    tr.StartTransaction();
                    // Keys cannot collide while kRows stays at or below 1000: thread 3 writes 3000
                    // to 3049. Equal total and distinct counts of 200 then mean no row was lost or
                    // written twice.
                    q.ParamByName("K").AsInt64(n * 1000 + i);
                    q.ParamByName("T").AsString("поток " + std::to_string(n));
                    q.ExecSQL();
                    tr.Commit();
                }
            } catch (const std::exception& e) {
                errors[n] = e.what();
            }
        });
    }
    for (auto& th : threads) th.join();
    for (auto& e : errors) EXPECT_EQ(e, "");
    EXPECT_EQ(t.rows("SELECT COUNT(*), COUNT(DISTINCT KOD) FROM L"),
              (test::Rows{{std::to_string(kThreads * kRows), std::to_string(kThreads * kRows)}}));
}

TEST(DatabaseTest, CreatesDialect3Win1251) {
    test::TempDatabase t(test::TempDatabaseOptions::Empty());
    EXPECT_EQ(t.rows("SELECT MON$SQL_DIALECT, MON$FORCED_WRITES, MON$PAGE_SIZE FROM MON$DATABASE"),
              (test::Rows{{"3", "0", "8192"}}));
    EXPECT_EQ(t.rows("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"), (test::Rows{{"WIN1251"}}));
    EXPECT_EQ(t.rows("SELECT TRIM(MON$REMOTE_PROTOCOL) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"),
              (test::Rows{{test::kNull}}));  // embedded: no network protocol
}

TEST(DatabaseTest, NamesOfServersAndFiles) {
    // A colon alone does not make a server: in data/x:y.fdb the x after the slash is neither a
    // port number nor a known service, so the whole is a path. Brackets keep an IPv6 address's own
    // colons apart from the separator, and /gds_db:db has no host before its slash.
    struct { const char* name; bool server; } cases[] = {
        {"/var/lib/vorlanto/morvada.fdb", false}, {"morvada.fdb", false}, {"data/x:y.fdb", false},
        {"localhost:/srv/morvada.fdb", true}, {"192.168.0.5:/srv/morvada.fdb", true}, {"host/3051:db", true},
        {"srv:alias", true}, {"[::1]/3051:db", true}, {"[fe80::1]:db", true}, {"inet6://[::1]/db", true},
        // A port by service name: gds_db is the server's own entry in the system's services.
        {"host/gds_db:db", true}, {"data/no-such-service:y.fdb", false}, {"/gds_db:db", false},
    };
    for (auto& c : cases) EXPECT_EQ(db::Database::IsServerName(c.name), c.server) << c.name;
}

TEST(DatabaseTest, MissingFileIsAClearError) {
    db::Database d("/nonexistent/dir/none.fdb");
    try {
        d.Open();
        ADD_FAILURE();
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/dir/none.fdb"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(d.Connected());
}

TEST(DatabaseTest, SchemaBuilderHook) {
    test::SetDefaultSchemaBuilder([](db::Database& d) {
        db::Transaction tr(d);
        db::Query q(d, tr);
        q.SQL.Add("CREATE TABLE HOOKED (A INTEGER)");
        q.ExecSQL();
        tr.Commit();
    });
    {
        test::TempDatabase t;
        EXPECT_EQ(t.rows("SELECT COUNT(*) FROM HOOKED"), (test::Rows{{"0"}}));
        // Asking for an empty database bypasses the hook, so the query below fails for want of the
        // table.
        test::TempDatabase empty(test::TempDatabaseOptions::Empty());
        EXPECT_THROW(empty.rows("SELECT COUNT(*) FROM HOOKED"), db::Error);
    }
    // Without this, later tests that create a default TempDatabase would get the HOOKED table too.
    test::ResetDefaultSchemaBuilder();
}

}  // namespace
