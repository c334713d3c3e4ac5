// Datasets: statement text, parameters, the current row, events.

#include <gtest/gtest.h>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

#include "platform/db/stored_proc.h"
#include "tests/support/temp_database.h"

namespace {

// Gives each test its own database, with a transaction and a query on it. The order of the members
// matters: the query refers to the transaction and both refer to the database, so they are built
// after it and destroyed before it.
struct QueryTest : ::testing::Test {
    test::TempDatabase t{test::TempDatabaseOptions::Empty()};
    db::Transaction tr{t.db()};
    db::Query q{t.db(), tr};

    // KOD runs from 1 to 4, so in KOD order it equals the record number. Rows 2 and 3 differ only
    // in the case of the first letter of FIO, and row 4 has a NULL there; the Locate and
    // calculated field tests depend on this.
    QueryTest() {
        t.script(R"(
            CREATE TABLE P (KOD BIGINT NOT NULL PRIMARY KEY, FIO VARCHAR(50), SUMMA DOUBLE PRECISION, KASSA DOUBLE PRECISION);
            COMMIT;
            INSERT INTO P VALUES (1, 'Иванов', 100, 90);
            INSERT INTO P VALUES (2, 'петров', 200, 150);
            INSERT INTO P VALUES (3, 'Петров', 300, 300);
            INSERT INTO P VALUES (4, NULL, 400, 1000);
        )");
    }

    // May be called while the query is open, since clearing the text closes it.
    void open(const std::string& sql) {
        q.SQL.Clear();
        q.SQL.Add(sql);
        q.Open();
    }
};

// The steps form one walk: each starts from the row where the step before it stopped, so their
// order cannot be changed. Bof and Eof tell more than the position. Prior from row 2 lands on row
// 1 with Bof still false, and only a further Prior, which cannot move, sets it. First and Last set
// their flag at once.
TEST_F(QueryTest, NavigationFlags) {
    open("SELECT KOD FROM P ORDER BY KOD");
    EXPECT_EQ(q.RecordCount(), 4);
    // recNo doubles as the expected KOD. MoveBy(5) from row 3 would reach row 8, so it stops at
    // row 4 and sets Eof.
    struct Step { const char* what; std::function<void()> move; int recNo; bool bof, eof; } steps[] = {
        {"open", [] {}, 1, true, false},
        {"next", [&] { q.Next(); }, 2, false, false},
        {"prior", [&] { q.Prior(); }, 1, false, false},
        {"prior at first", [&] { q.Prior(); }, 1, true, false},
        {"last", [&] { q.Last(); }, 4, false, true},
        {"next at last", [&] { q.Next(); }, 4, false, true},
        {"first", [&] { q.First(); }, 1, true, false},
        {"moveBy 2", [&] { q.MoveBy(2); }, 3, false, false},
        {"moveBy 5", [&] { q.MoveBy(5); }, 4, false, true},
        {"recNo 2", [&] { q.SetRecNo(2); }, 2, false, false},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.move();
        EXPECT_EQ(q.RecNo(), s.recNo);
        EXPECT_EQ(q.FieldByName("KOD").AsInteger(), s.recNo);
        EXPECT_EQ(q.Bof(), s.bof);
        EXPECT_EQ(q.Eof(), s.eof);
    }
    int seen = 0;
    // Eof turns true when Next is tried on the last row, not on arriving there by Next, so the
    // loop body sees row 4 as well.
    for (q.First(); !q.Eof(); q.Next()) ++seen;
    EXPECT_EQ(seen, 4);
}

// An empty result is open but has no row: both flags are set, the record number is 0, and field
// reads give NULL or zero instead of throwing. An unknown field name is still an error.
TEST_F(QueryTest, EmptyResult) {
    open("SELECT KOD, FIO FROM P WHERE KOD < 0");
    EXPECT_TRUE(q.Eof());
    EXPECT_TRUE(q.Bof());
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.RecNo(), 0);
    EXPECT_EQ(q.RecordCount(), 0);
    EXPECT_TRUE(q.FieldByName("FIO").IsNull());
    EXPECT_EQ(q.FieldByName("KOD").AsInt64(), 0);
    EXPECT_THROW(q.FieldByName("NOPE"), db::Error);
}

// :K and :k are one parameter, and the markers inside a quoted string or a comment do not count.
// With K = 1 the condition takes KOD 1 and KOD 1 + 2 = 3, hence two rows with 3 as the last.
TEST_F(QueryTest, ParameterUsedTwiceTakesOneValue) {
    q.SQL.Add("SELECT KOD FROM P WHERE KOD = :K OR KOD = :k + 2 OR FIO = ':K' -- :Z");
    q.SQL.Add("/* :Y */ ORDER BY KOD");
    EXPECT_EQ(q.ParamCount(), 1);
    q.ParamByName("K").AsInteger(1);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    q.Last();
    EXPECT_EQ(q.FieldByName("kod").AsInteger(), 3);
    EXPECT_THROW(q.ParamByName("Z"), db::Error);
}

// The reference k is taken before the text changes and used after it, so the parameter object has
// to survive the change while its value does not.
TEST_F(QueryTest, ChangingTheTextClosesAndClearsParameters) {
    q.SQL.Add("SELECT KOD FROM P WHERE KOD = :K");
    db::Param& k = q.ParamByName("K");
    k.AsInteger(2);
    q.Open();
    EXPECT_TRUE(q.Active());
    q.SQL.Clear();
    EXPECT_FALSE(q.Active());
    q.SQL.Add("SELECT KOD FROM P WHERE KOD = :K OR :K IS NULL");
    // The old value 2 would select one row. Being NULL, the parameter makes ":K IS NULL" true for
    // each row, which gives 4.
    EXPECT_TRUE(k.IsNull());
    q.Open();
    EXPECT_EQ(q.RecordCount(), 4);
}

// Repeated names get a number starting at 1 from the second occurrence: the three unnamed sums
// become SUM, SUM1 and SUM2, even with other columns between them. A column with its own alias
// takes no part in the count.
TEST_F(QueryTest, DuplicateColumnNamesAreNumbered) {
    open("SELECT COUNT(*), SUM(P.SUMMA), SUM(P.KASSA), SUM(P.KASSA) AS KASSA_SUMMA, P.FIO, P2.FIO, SUM(P2.SUMMA)"
         " FROM P JOIN P P2 ON P2.KOD = P.KOD WHERE P.KOD = 1 GROUP BY P.FIO, P2.FIO");
    EXPECT_EQ(q.FieldNames(), (std::vector<std::string>{"COUNT", "SUM", "SUM1", "KASSA_SUMMA", "FIO", "FIO1", "SUM2"}));
    // SUM1 is the second sum, over KASSA, which is 90 for the row with KOD 1.
    EXPECT_EQ(q.FieldByName("SUM1").AsFloat(), 90.0);
    EXPECT_EQ(q.FieldByName("FIO1").AsString(), "Иванов");
    EXPECT_EQ(q.Fields(1).FieldName(), "SUM");
}

// The cases share one open dataset, and the expected row of a failed search is the one the case
// before it left. The search covers rows behind the current one too: "ПЕТРОВ" without regard to
// case finds row 2 while the dataset stands on row 3. A NULL value finds the row whose field is
// NULL.
TEST_F(QueryTest, Locate) {
    open("SELECT KOD, FIO, SUMMA FROM P ORDER BY KOD");
    struct { const char* field; db::Value v; unsigned opts; bool found; int recNo; } cases[] = {
        {"KOD", 3, 0, true, 3},
        {"KOD", std::int64_t{4}, 0, true, 4},
        {"SUMMA", 200.0, 0, true, 2},
        {"FIO", "Петров", 0, true, 3},
        {"FIO", "ПЕТРОВ", db::LocateCaseInsensitive, true, 2},
        {"FIO", "Ив", db::LocatePartialKey, true, 1},
        {"FIO", db::Value(), 0, true, 4},
        {"FIO", "Сидоров", 0, false, 4},   // not found: the row stays
        {"KOD", 99, 0, false, 4},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(q.Locate(c.field, c.v, c.opts), c.found);
        EXPECT_EQ(q.RecNo(), c.recNo);
    }
}

// Opening reports AfterOpen and then AfterScroll for the first row, with no BeforeScroll.
// BeforeScroll still sees the row being left, AfterScroll the one reached. A Next that cannot move
// fires the pair all the same, with the same number twice.
TEST_F(QueryTest, EventsInOrder) {
    std::vector<std::string> log;
    q.BeforeOpen = [&](db::Query& d) { log.push_back("BeforeOpen active=" + std::to_string(d.Active())); };
    q.AfterOpen = [&](db::Query& d) { log.push_back("AfterOpen rows=" + std::to_string(d.RecordCount())); };
    q.BeforeScroll = [&](db::Query& d) { log.push_back("BeforeScroll " + std::to_string(d.RecNo()) + (d.Bof() ? " bof" : "")); };
    q.AfterScroll = [&](db::Query& d) { log.push_back("AfterScroll " + std::to_string(d.RecNo())); };
    q.BeforeClose = [&](db::Query&) { log.push_back("BeforeClose"); };
    q.AfterClose = [&](db::Query& d) { log.push_back("AfterClose active=" + std::to_string(d.Active())); };
    open("SELECT KOD FROM P WHERE KOD <= 2 ORDER BY KOD");
    q.Next();
    q.Next();  // from the last row: sets Eof, the row stays
    // Moves from row 2 back to row 1, which gives the last scroll pair in the log.
    q.Locate("KOD", 1);
    q.Close();
    EXPECT_EQ(log, (std::vector<std::string>{
                       "BeforeOpen active=0", "AfterOpen rows=2", "AfterScroll 1",
                       "BeforeScroll 1 bof", "AfterScroll 2",
                       "BeforeScroll 2", "AfterScroll 2",
                       "BeforeScroll 2", "AfterScroll 1",
                       "BeforeClose", "AfterClose active=0"}));
}

// An observer and the AfterScroll handler are served side by side, but DisableControls holds back
// only the observer. currentRow() counts from 0, unlike RecNo().
TEST_F(QueryTest, ObserversFollowWithoutTakingTheHandlers) {
    struct Grid : db::DatasetObserver {
        std::vector<std::string> seen;
        void DatasetChanged(db::Query& d, db::DatasetEvent e) override {
            // Indexed by the event's number, so the order here must be that of DatasetEvent.
            const char* names[] = {"opened", "closed", "scrolled", "changed"};
            seen.push_back(std::string(names[static_cast<int>(e)]) + " " + std::to_string(d.currentRow()));
        }
    } grid;
    int handler = 0;
    q.AfterScroll = [&](db::Query&) { ++handler; };
    q.addObserver(&grid);
    open("SELECT KOD, FIO FROM P ORDER BY KOD");
    q.moveTo(2);
    // First and Next run while the observer is held back; EnableControls then reports them as a
    // single "changed 1", where 1 is the row reached in the end.
    q.DisableControls();
    q.First();
    q.Next();
    q.EnableControls();
    EXPECT_EQ(q.FieldByName("FIO").AsStringAt(2), "Петров");   // any row, without moving
    EXPECT_TRUE(q.FieldByName("FIO").IsNullAt(3));
    EXPECT_EQ(q.currentRow(), 1);
    // The observer is a local of this test and the query outlives it, so it has to be taken off
    // before it goes. The Close that follows is therefore absent from its list.
    q.removeObserver(&grid);
    q.Close();
    EXPECT_EQ(grid.seen, (std::vector<std::string>{"opened 0", "scrolled 2", "changed 1"}));
    // Open, moveTo, First and Next fire once each, including the two made while controls were
    // disabled.
    EXPECT_EQ(handler, 4);
}

// Calculated fields are added before opening and filled by OnCalcFields from the other fields of
// the row. SELECT * gives four columns, so the two added here make six.
TEST_F(QueryTest, CalculatedFields) {
    q.AddCalcField("Dolg", db::FieldType::Float);
    q.AddCalcField("Note", db::FieldType::String);
    // Field reads in the handler refer to the row being calculated: 100 - 90 = 10 for the first
    // row and 400 - 1000 = -600 for the last. A NULL FIO reads as an empty string, which leaves
    // just "!" in Note.
    q.OnCalcFields = [](db::Query& d) {
        d.FieldByName("Dolg").AsFloat(d.FieldByName("SUMMA").AsFloat() - d.FieldByName("KASSA").AsFloat());
        d.FieldByName("Note").AsString(d.FieldByName("FIO").AsString() + "!");
    };
    open("SELECT * FROM P ORDER BY KOD");
    EXPECT_EQ(q.FieldCount(), 6);
    EXPECT_EQ(q.FieldByName("DOLG").AsFloat(), 10.0);
    EXPECT_TRUE(q.FieldByName("Dolg").Calculated());
    q.Last();
    EXPECT_EQ(q.FieldByName("Dolg").AsFloat(), -600.0);
    EXPECT_EQ(q.FieldByName("Note").AsString(), "!");
    EXPECT_EQ(q.FieldByName("Note").AsStringAt(0), "Иванов!");
    EXPECT_THROW(q.FieldByName("Dolg").AsFloat(1.0), db::Error);  // only while calculating
}

// Started by hand so that the runs share one transaction: the second UPDATE builds on the 201 of
// the first and returns 202. The parameter keeps its value between runs until it is set again.
TEST_F(QueryTest, ExecSqlReturning) {
    tr.StartTransaction();
    q.SQL.Add("UPDATE P SET SUMMA = SUMMA + 1 WHERE KOD = :K RETURNING SUMMA, KOD");
    q.ParamByName("K").AsInt64(2);
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 1);
    EXPECT_EQ(q.FieldByName("SUMMA").AsFloat(), 201.0);
    q.ExecSQL();
    EXPECT_EQ(q.FieldByName("SUMMA").AsFloat(), 202.0);
    q.ParamByName("K").AsInt64(99);
    q.ExecSQL();  // no such row: nothing changed, the outputs are NULL
    EXPECT_EQ(q.RowsAffected(), 0);
    EXPECT_TRUE(q.FieldByName("KOD").IsNull());
    q.SQL.Clear();
    q.SQL.Add("UPDATE P SET SUMMA = 0 RETURNING KOD");
    EXPECT_THROW(q.ExecSQL(), db::Error);  // several rows cannot be returned
    tr.Commit();
    EXPECT_FALSE(q.Active());  // the transaction's end closes its datasets
    // Still 202: the refused UPDATE, which would have set SUMMA to 0, left nothing behind, while
    // the two good runs were committed.
    EXPECT_EQ(t.rows("SELECT SUMMA FROM P WHERE KOD = 2"), (test::Rows{{"202"}}));
}

// Checks that an engine error reaches the caller with its SQL code, a nonzero GDS code and the
// engine's wording. The text is searched for, not compared whole, since what() holds more around
// it. The INSERT is well formed and fails because KOD 1 is already taken.
TEST_F(QueryTest, WrongStatementGivesTheFirebirdText) {
    struct { const char* sql; int sqlcode; const char* text; } cases[] = {
        {"SELEC KOD FROM P", -104, "Token unknown"},
        {"SELECT NOPE FROM P", -206, "Column unknown\nNOPE"},
        {"SELECT * FROM NO_TABLE", -204, "Table unknown\nNO_TABLE"},
        {"INSERT INTO P (KOD) VALUES (1)", -803, "violation of PRIMARY or UNIQUE KEY constraint"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.sql);
        q.SQL.Clear();
        q.SQL.Add(c.sql);
        try {
            q.ExecSQL();
            ADD_FAILURE() << "no error";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.SQLCode(), c.sqlcode);
            EXPECT_NE(e.GDSCode(), 0);
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
    }
}

// The refusal must come before the statement is executed; the row count shows that the DELETE did
// not run.
TEST_F(QueryTest, OpenOfANonSelectRunsNothing) {
    q.SQL.Add("DELETE FROM P");
    EXPECT_THROW(q.Open(), db::Error);
    EXPECT_EQ(t.rows("SELECT COUNT(*) FROM P"), (test::Rows{{"4"}}));
}

// A Field reference may be kept across Close and Open. Reading through it while the query is
// closed throws; after reopening it reads the new rows, here in descending order and so starting
// with 4.
TEST_F(QueryTest, FieldObjectsOutliveReopening) {
    open("SELECT KOD FROM P ORDER BY KOD");
    db::Field& kod = q.FieldByName("KOD");
    q.Close();
    EXPECT_THROW(kod.AsInteger(), db::Error);
    open("SELECT KOD FROM P ORDER BY KOD DESC");
    EXPECT_EQ(kod.AsInteger(), 4);
}

TEST_F(QueryTest, SelectableProcedureThroughAQuery) {
    // The body contains semicolons, so the script switches its terminator to ^ while the procedure
    // is defined. SUSPEND hands out one row at each turn of the loop, so UPTO(3) gives three.
    t.script(R"(
        SET TERM ^ ;
        CREATE PROCEDURE UPTO (N INTEGER) RETURNS (I INTEGER) AS
        BEGIN
          I = 1;
          WHILE (I <= N) DO BEGIN SUSPEND; I = I + 1; END
        END ^
        SET TERM ; ^
    )");
    open("SELECT I FROM UPTO(3)");
    EXPECT_EQ(q.RecordCount(), 3);
}

}  // namespace

// A grid drawing row N reads that row through plain field reads, without
// moving the current row or firing scroll events.
TEST(QueryRowView, PlainReadsSeeTheViewedRowOnly) {
    test::TempDatabase t{test::TempDatabaseOptions::Empty()};
    t.exec("CREATE TABLE T (A INTEGER)");
    t.exec("INSERT INTO T VALUES (10)");
    t.exec("INSERT INTO T VALUES (20)");
    t.exec("INSERT INTO T VALUES (30)");
    db::Transaction tr(t.db());
    tr.Params.Add("read_committed");
    db::Query q(t.db(), tr);
    q.SQL.Add("SELECT A FROM T ORDER BY A");
    q.Open();
    int scrolls = 0;
    // Set after Open, so the scroll that opening reports is not counted. The count is also
    // compared before the query is reopened further down.
    q.AfterScroll = [&](db::Query&) { ++scrolls; };
    // Row views count from 0, so 2 is the third row with A = 30, while RecNo() goes on telling the
    // current row from 1.
    q.beginRowView(2);
    EXPECT_EQ(q.FieldByName("A").AsInteger(), 30);
    EXPECT_EQ(q.RecNo(), 1);
    q.endRowView();
    EXPECT_EQ(q.FieldByName("A").AsInteger(), 10);
    q.beginRowView(99);  // outside the rows: the current row stays in view
    EXPECT_EQ(q.FieldByName("A").AsInteger(), 10);
    q.endRowView();
    EXPECT_EQ(scrolls, 0);
    // Left without endRowView on purpose: if the view survived the reopening, the read below would
    // give 20 instead of 10.
    q.beginRowView(1);
    q.Close();
    q.Open();  // reopening forgets a view left behind
    EXPECT_EQ(q.FieldByName("A").AsInteger(), 10);
}

namespace {

struct Counting : db::DatasetObserver {
    int changed = 0;
    // The comparison adds 1 for DataChanged and 0 for other events.
    void DatasetChanged(db::Query&, db::DatasetEvent e) override { changed += e == db::DatasetEvent::DataChanged; }
};

// RefreshRow copies the row of another open query over the current row and calculates its fields
// again. For row 2 that gives 200 - 10 = 190 in REST, with one change event and no change of
// position.
TEST_F(QueryTest, RefreshRowBringsOneRowUpToDateAndItsCalculatedColumns) {
    q.AddCalcField("REST", db::FieldType::Float);
    q.OnCalcFields = [](db::Query& r) {
        r.FieldByName("REST").AsFloat(r.FieldByName("SUMMA").AsFloat() - r.FieldByName("KASSA").AsFloat());
    };
    open("SELECT KOD, FIO, SUMMA, KASSA FROM P ORDER BY KOD");
    Counting seen;
    q.addObserver(&seen);
    t.exec("UPDATE P SET FIO = 'Сидоров', KASSA = 10 WHERE KOD = 2");
    // Row 3 is changed too, but is never refreshed, so the dataset must go on showing "Петров" for
    // it.
    t.exec("UPDATE P SET FIO = 'Другой' WHERE KOD = 3");
    // The fresh row is read in a transaction of its own that sees what others have committed
    // meanwhile; rec_version lets it read the last committed version of a row instead of stopping
    // at a pending one.
    db::Transaction committed{t.db()};
    committed.Params = {"read_committed", "rec_version", "nowait"};
    db::Query fresh{t.db(), committed};
    fresh.SQL = {"SELECT KOD, FIO, SUMMA, KASSA FROM P WHERE KOD = :K"};
    fresh.ParamByName("K").AsInt64(2);
    fresh.Open();
    ASSERT_TRUE(q.Locate("KOD", db::Value(2)));
    q.RefreshRow(fresh);
    EXPECT_EQ(seen.changed, 1);
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_EQ(q.FieldByName("FIO").AsString(), "Сидоров");
    EXPECT_EQ(q.FieldByName("REST").AsFloat(), 190.0);
    q.Next();
    EXPECT_EQ(q.FieldByName("FIO").AsString(), "Петров") << "only the current row is read again";
    q.removeObserver(&seen);

    // Another shape, or nothing to take the row from, is refused and changes nothing.
    struct Case {
        const char* name, *sql;
    } cases[] = {{"other columns", "SELECT KOD, FIO, KASSA, SUMMA FROM P WHERE KOD = 3"},
                 {"fewer columns", "SELECT KOD, FIO, SUMMA FROM P WHERE KOD = 3"},
                 {"no row", "SELECT KOD, FIO, SUMMA, KASSA FROM P WHERE KOD = 99"}};
    // The dataset stands on row 3 here, whose FIO in the database is now "Другой". A field that
    // still reads "Петров" after the refusal proves that nothing was copied. The first case has
    // the right columns in another order, which is refused as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh.SQL = {c.sql};
        fresh.Open();
        EXPECT_THROW(q.RefreshRow(fresh), db::Error);
        EXPECT_EQ(q.FieldByName("FIO").AsString(), "Петров");
        fresh.Close();
    }
}

// A query that keeps its statements (the write units' queries) takes the
// prepared statement of a text back when the text comes again, rather than
// preparing it anew; the engine lists a kept statement among the
// attachment's statements while the query holds another text. Kept
// statements go with the attachment and after a definition.
struct KeptStatements : QueryTest {
    // A kept statement is found again by its text, so the runs share this one constant and differ
    // in their parameters alone. The tests count it by its opening words, "UPDATE P SET SUMMA".
    static constexpr const char* kUpdate = "UPDATE P SET SUMMA = SUMMA + :D WHERE KOD = :K";
    // How many prepared statements of the attachment begin with `text`.
    int Listed(const std::string& text) {
        // A new transaction for each count: the engine's monitoring tables show one fixed picture
        // for the whole of a transaction, so a reused one would repeat its first answer. The
        // condition on CURRENT_CONNECTION leaves out the statements of other attachments.
        db::Transaction mon(t.db());
        db::Query m(t.db(), mon);
        m.SQL = {"SELECT COUNT(*) AS N FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION",
                 "AND CAST(MON$SQL_TEXT AS VARCHAR(200)) STARTING WITH :T"};
        m.ParamByName("T").AsString(text);
        m.Open();
        const int n = m.FieldByName("N").AsInteger();
        m.Close();
        mon.Commit();
        return n;
    }
    // Sets the text anew at each call, which is what makes the query look for a kept statement.
    void Add(db::Query& w, int kod, double d) {
        w.SQL = {kUpdate};
        w.ParamByName("D").AsFloat(d);
        w.ParamByName("K").AsInt64(kod);
        w.ExecSQL();
    }
    // Reads in the fixture's own transaction and therefore sees changes not yet committed there.
    // It replaces the text of the fixture's query and leaves it closed.
    double Summa(int kod) {
        open("SELECT SUMMA FROM P WHERE KOD = " + std::to_string(kod));
        const double v = q.FieldByName("SUMMA").AsFloat();
        q.Close();
        return v;
    }
};

// Follows the number of prepared statements as texts come and go. Had the second Add prepared its
// text again without taking the old statement back, the count would be 2 rather than 1.
TEST_F(KeptStatements, ATextThatComesAgainRunsOnTheStatementPreparedBefore) {
    db::Query w(t.db(), tr);
    w.KeepPrepared = true;
    Add(w, 1, 5);
    w.SQL = {"SELECT FIO FROM P WHERE KOD = 2"};
    w.Open();
    EXPECT_EQ(w.FieldByName("FIO").AsString(), "петров");
    EXPECT_EQ(Listed("UPDATE P SET SUMMA"), 1) << "kept while the query holds another text";
    Add(w, 2, 7);
    EXPECT_EQ(Listed("UPDATE P SET SUMMA"), 1) << "taken back, not prepared again";
    // Another keeping query with the same text at the same time prepares its own.
    db::Query other(t.db(), tr);
    other.KeepPrepared = true;
    Add(other, 3, 1);
    EXPECT_EQ(Listed("UPDATE P SET SUMMA"), 2);
    // Each row was raised once: 100 + 5, 200 + 7 and 300 + 1.
    EXPECT_EQ(Summa(1), 105);
    EXPECT_EQ(Summa(2), 207);
    EXPECT_EQ(Summa(3), 301);
    // A query that does not keep its statements leaves nothing behind.
    q.SQL = {"UPDATE P SET KASSA = 0 WHERE KOD = 4"};
    q.ExecSQL();
    q.SQL = {"SELECT 1 FROM RDB$DATABASE"};
    EXPECT_EQ(Listed("UPDATE P SET KASSA"), 0);
    tr.Commit();
}

// Each case first makes sure that a statement is kept, then does something that must drop it, and
// at last runs the same text again to show that the query recovers by itself.
TEST_F(KeptStatements, KeptStatementsGoWithTheAttachmentAndAfterADefinition) {
    struct Case {
        const char* what;
        std::function<void(KeptStatements&)> drop;
    } cases[] = {
        {"the attachment closed and opened again",
         [](KeptStatements& k) {
             k.t.db().Close();
             k.t.db().Open();
         }},
        {"a definition on the attachment",
         [](KeptStatements& k) {
             db::Transaction ddl(k.t.db());
             db::Query d(k.t.db(), ddl);
             // What the column is called does not matter; it has to be a name the table lacks.
             d.SQL = {"ALTER TABLE P ADD X" + std::to_string(std::rand() % 100000) + " INTEGER"};
             d.ExecSQL();
             ddl.Commit();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db::Query w(t.db(), tr);
        w.KeepPrepared = true;
        Add(w, 1, 1);
        w.SQL = {"SELECT 1 FROM RDB$DATABASE"};
        // Ends the work on the update before the attachment or the table is touched. The check
        // that follows shows that a commit alone does not drop a kept statement.
        tr.Commit();
        ASSERT_EQ(Listed("UPDATE P SET SUMMA"), 1);
        // The second case finds the sum as the first one left it, so the expectation is relative
        // to this value.
        const double before = Summa(1);
        c.drop(*this);
        EXPECT_EQ(Listed("UPDATE P SET SUMMA"), 0);
        // The text runs again on a statement of the attachment as it is now.
        Add(w, 1, 2);
        EXPECT_EQ(Summa(1), before + 2);
        tr.Commit();
    }
}

// An attachment that keeps every statement while a routine action runs: a
// query keeps what it prepared also when it goes, and a definition another
// attachment commits meets the kept statements at once where they would
// fail, and within their life where they would go on unaware; outside the
// routine actions at once.
struct KeptByTheAttachment : KeptStatements {
    db::Database other{t.connectionString()};
    // Optional, so that a test can leave the routine action with reset() and enter it again with
    // emplace(). As the last member it is destroyed before the attachments.
    std::optional<db::KeptStatementsScope> keep;
    // The script runs before the scope begins, so the index on FIO is there when the first
    // statement is prepared and kept.
    KeptByTheAttachment() {
        t.script("CREATE INDEX P_FIO ON P (FIO); CREATE TABLE SEEN (KOD BIGINT); COMMIT;");
        keep.emplace(t.db());
        other.Params = t.params();
        other.Open();
    }
    // Plays the other user: the definition is made and committed on the second attachment, so the
    // first one is not told of it.
    void define(const std::string& sql) {
        db::Transaction ddl(other);
        db::Query d(other, ddl);
        // Procedure bodies contain colons, as in ":B", which would otherwise be taken for
        // parameters of the query.
        d.ParamCheck = false;
        d.SQL = {sql};
        d.ExecSQL();
        ddl.Commit();
    }
    // The attachment's number on the server.
    std::int64_t connection() {
        // The number changes when the attachment is made again, which is how the tests below
        // recognise a new one.
        db::Transaction r(t.db());
        db::Query c(t.db(), r);
        c.SQL = {"SELECT CURRENT_CONNECTION AS C FROM RDB$DATABASE"};
        c.Open();
        return c.FieldByName("C").AsInt64();
    }
    // Returns 0 when no row matches. The query is local, so its statement loses its owner on
    // return, and the transaction stays open for the caller to end.
    std::int64_t readByName(const std::string& fio) {
        db::Query r(t.db(), tr);
        r.SQL = {"SELECT KOD FROM P WHERE FIO = :F"};
        r.ParamByName("F").AsString(fio);
        r.Open();
        const std::int64_t kod = r.IsEmpty() ? 0 : r.FieldByName("KOD").AsInt64();
        r.Close();
        return kod;
    }
};

TEST_F(KeptByTheAttachment, AQueryThatGoesLeavesItsStatementToTheAttachment) {
    EXPECT_EQ(readByName("Иванов"), 1);
    EXPECT_EQ(Listed("SELECT KOD FROM P WHERE FIO"), 1) << "kept after its query went";
    EXPECT_EQ(readByName("Петров"), 3);
    EXPECT_EQ(Listed("SELECT KOD FROM P WHERE FIO"), 1) << "taken back, not prepared again";
    tr.Commit();
}

// Past their life an idle attachment's statements go at its idle point: the
// kept ones and those its datasets of the calling thread hold (the rows read
// stay readable, the count of rows changed stays told, the next run
// prepares anew), so that another attachment's DROP INDEX goes through;
// a younger one stays, and so does one a query of another thread holds.
TEST_F(KeptByTheAttachment, StatementsPastTheirLifeGoAtTheIdlePointAndFreeTheIndex) {
    // Four statements are prepared from here on, each held in a different way: one kept with no
    // query left, one by an open dataset, one by a query that wrote, and one by a query prepared
    // on another thread. A fifth follows after the wait.
    t.db().KeptStatementLife = std::chrono::seconds(1);
    EXPECT_EQ(readByName("Иванов"), 1);  // kept, its query gone
    db::Transaction reading(t.db());
    reading.Params = db::ReadOnlyNoWaitParams();
    db::Query held(t.db(), reading);
    held.SQL = {"SELECT KOD FROM P WHERE FIO = :F"};
    held.ParamByName("F").AsString("Петров");
    held.Open();
    db::Query wrote(t.db(), tr);
    // Writes each value back unchanged. Three rows have a FIO above "А"; the NULL one does not
    // match, hence the 3 expected from RowsAffected() below.
    wrote.SQL = {"UPDATE P SET KASSA = KASSA WHERE FIO > :F"};
    wrote.ParamByName("F").AsString("А");
    wrote.ExecSQL();
    tr.Commit();
    db::Query elsewhere(t.db(), tr);
    elsewhere.SQL = {"SELECT FIO FROM P WHERE KOD = 1"};
    // The join ends the other thread before the test goes on, so the query is never used by two
    // threads at once; what counts is that it was prepared there.
    std::thread([&] { elsewhere.Prepare(); }).join();
    // Taken after the last of the four, so sleeping until one second past it puts them all beyond
    // their life.
    const auto lastPrepared = std::chrono::steady_clock::now();
    // The administrator's drop, refused at once while the index is in use.
    auto drop = [&] {
        db::Transaction ddl(other);
        ddl.Params = {"write", "concurrency", "nowait"};
        try {
            db::Query d(other, ddl);
            d.SQL = {"DROP INDEX P_FIO"};
            d.ExecSQL();
            ddl.Commit();
            return std::string();
        } catch (const db::Error& e) {
            return std::string(e.what());
        }
    };
    EXPECT_NE(drop(), "") << "a statement on the index holds it";
    std::this_thread::sleep_until(lastPrepared + std::chrono::seconds(1));
    db::Query young(t.db(), tr);
    young.SQL = {"SELECT KOD FROM P WHERE KASSA = 0"};
    young.Prepare();
    const auto swept = std::chrono::steady_clock::now();
    // The result is the time of the next sweep. The young statement was prepared before swept, so
    // its one second ends no later than swept plus one second.
    const auto next = t.db().FreeExpiredStatements();
    EXPECT_GT(next, swept);
    EXPECT_LE(next, swept + std::chrono::seconds(1));
    EXPECT_EQ(Listed("SELECT KOD FROM P WHERE FIO"), 0);
    EXPECT_EQ(Listed("UPDATE P SET KASSA"), 0);
    EXPECT_EQ(Listed("SELECT FIO FROM P WHERE KOD"), 1) << "another thread's query is left to that thread";
    EXPECT_EQ(Listed("SELECT KOD FROM P WHERE KASSA"), 1) << "within its life";
    // The dataset lost its statement, but its one row, KOD 3, can still be read.
    EXPECT_FALSE(held.Prepared());
    EXPECT_EQ(held.RecordCount(), 1);
    EXPECT_EQ(held.FieldByName("KOD").AsInt64(), 3);
    EXPECT_EQ(wrote.RowsAffected(), 3);
    tr.Commit();
    // Goes through although two statements are still listed, because neither of them looks at FIO.
    EXPECT_EQ(drop(), "");
    EXPECT_EQ(readByName("петров"), 2) << "prepared anew, without the index";
    tr.Commit();
    reading.Commit();
}

// A procedure or trigger, though, stays compiled in the attachment on the
// index it found: the statement that reaches it fails once, told so, and
// whatever runs next runs on a new attachment; a transaction of the old one
// that had written keeps nothing and commits nothing.
TEST_F(KeptByTheAttachment, AnIndexMadeInactiveElsewhereCostsAPrepareNotTheAction) {
    // The procedure and the trigger both find row 5 by FIO, through the index, so they are hit
    // when it goes inactive. Using a row of their own lets the sums at the end be told apart.
    t.script("INSERT INTO P VALUES (5, 'Сидоров', 500, 0);"
             "SET TERM ^;"
             "CREATE PROCEDURE BUMP (F VARCHAR(50)) AS BEGIN UPDATE P SET SUMMA = SUMMA + 1 WHERE FIO = :F; END^"
             "CREATE TRIGGER SEEN_BUMPS FOR SEEN AFTER INSERT AS BEGIN"
             "  UPDATE P SET SUMMA = SUMMA + 1 WHERE FIO = 'Сидоров'; END^"
             "SET TERM ;^ COMMIT;");
    int reattached = 0;
    t.db().OnReconnect = [&](db::Database&) { ++reattached; };
    // A dataset holds its prepared statement while its text stays, kept or not.
    q.SQL = {"SELECT SUMMA FROM P WHERE FIO = :F"};
    struct Case {
        const char* what;
        std::function<void(KeptByTheAttachment&)> run;
        // False where the kept statement itself uses the index and can simply be prepared again;
        // true where the index is used inside a procedure or trigger, so that a new attachment is
        // needed.
        bool outdatesTheAttachment = false;
    } cases[] = {
        {"a read", [](KeptByTheAttachment& k) { EXPECT_EQ(k.readByName("петров"), 2); }},
        {"a write",
         [](KeptByTheAttachment& k) {
             db::Query w(k.t.db(), k.tr);
             w.SQL = {"UPDATE P SET SUMMA = SUMMA + 1 WHERE FIO = :F"};
             w.ParamByName("F").AsString("Иванов");
             w.ExecSQL();
             EXPECT_EQ(w.RowsAffected(), 1);
         }},
        {"a block, whose body names its own variables with a colon",
         [](KeptByTheAttachment& k) {
             db::Query b(k.t.db(), k.tr);
             b.SQL = {"EXECUTE BLOCK (F VARCHAR(50) = :F) RETURNS (KOD BIGINT, N INTEGER) AS",
                      "DECLARE X INTEGER = 2;",
                      "BEGIN",
                      "  UPDATE P SET SUMMA = SUMMA + 1 WHERE FIO = :F;",
                      "  FOR SELECT KOD FROM P WHERE FIO = :F INTO :KOD DO BEGIN N = :X; SUSPEND; END",
                      "END"};
             // The block's header asks for F from outside; the other colons are its own names.
             // Counting them as parameters would leave values that nobody sets.
             EXPECT_EQ(b.ParamCount(), 1);
             b.ParamByName("F").AsString("петров");
             b.Open();
             ASSERT_FALSE(b.IsEmpty());
             EXPECT_EQ(b.FieldByName("KOD").AsInt64(), 2);
             EXPECT_EQ(b.FieldByName("N").AsInteger(), 2);
             b.Close();
         }},
        {"a dataset that holds its statement, outside a routine action",
         [](KeptByTheAttachment& k) {
             // Leaves the routine action for this run and enters it again afterwards, so the
             // statement in use is the one the dataset itself holds.
             k.keep.reset();
             k.q.ParamByName("F").AsString("Петров");
             k.q.Open();
             EXPECT_EQ(k.q.FieldByName("SUMMA").AsFloat(), 300);
             k.q.Close();
             k.keep.emplace(k.t.db());
         }},
        {"a procedure",
         [](KeptByTheAttachment& k) {
             db::StoredProc p(k.t.db(), k.tr);
             p.StoredProcName = "BUMP";
             p.ParamByName("F").AsString("Сидоров");
             p.ExecProc();
         },
         true},
        {"a block that calls a procedure",
         [](KeptByTheAttachment& k) {
             db::Query b(k.t.db(), k.tr);
             b.SQL = {"EXECUTE BLOCK (F VARCHAR(50) = :F) AS BEGIN EXECUTE PROCEDURE BUMP :F; END"};
             b.ParamByName("F").AsString("Сидоров");
             b.ExecSQL();
         },
         true},
        {"a trigger",
         [](KeptByTheAttachment& k) {
             db::Query w(k.t.db(), k.tr);
             // The INSERT does not touch P itself; its trigger does, and that is where the index
             // is needed.
             w.SQL = {"INSERT INTO SEEN VALUES (5)"};
             w.ExecSQL();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.outdatesTheAttachment) {
            // One that compiled the procedure while the index was inactive
            // runs it without the index and fails no more.
            t.db().Close();
            // This does not go through OnReconnect: the counter is still expected to be 0 after
            // the failing run below.
            t.db().Open();
        }
        c.run(*this);  // prepared and kept, on the index
        tr.Commit();
        // Committed while the first attachment still holds what it prepared on the index.
        define("ALTER INDEX P_FIO INACTIVE");
        if (!c.outdatesTheAttachment) {
            c.run(*this);  // the kept statement fails on the engine; prepared anew, it runs
        } else {
            const std::int64_t before = connection();
            // Work of the outdated attachment: a write, a block that writes
            // and returns (which the engine calls a select), a read.
            db::Transaction wrote(t.db()), blockWrote(t.db()), read(t.db());
            // Three transactions, so that the fate of each can be checked alone: the two that
            // wrote must be refused at commit, while the rows of the reader must stay readable.
            db::Query w(t.db(), wrote), bw(t.db(), blockWrote), r(t.db(), read);
            w.SQL = {"UPDATE P SET KASSA = KASSA + 1 WHERE KOD = 4"};
            w.ExecSQL();
            bw.SQL = {"EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN",
                      "  UPDATE P SET KASSA = KASSA + 1 WHERE KOD = 1; N = ROW_COUNT; SUSPEND; END"};
            bw.Open();
            bw.Close();
            r.SQL = {"SELECT KOD FROM P ORDER BY KOD"};
            r.Open();
            try {
                c.run(*this);
                ADD_FAILURE() << "ran on the outdated attachment";
            } catch (const db::Error& e) {
                // The two conditions are kept apart: the server still answers, but what the
                // attachment compiled can no longer be used.
                EXPECT_TRUE(e.AttachmentOutdated());
                EXPECT_FALSE(e.ConnectionLost());
                const std::string said = e.what();
                // rfind with position 0 tests for a beginning: the layer's text must come first,
                // with the engine's reason on the next line.
                EXPECT_EQ(said.rfind(std::string(db::Database::OutdatedAttachmentText) + "\nindex unexpectedly deleted", 0),
                          0u)
                    << said;
            }
            // The failed transaction has to be ended before the same action can run in it again.
            tr.Rollback();
            EXPECT_EQ(reattached, 0) << "made again by what comes next";
            c.run(*this);  // on a new attachment
            EXPECT_NE(connection(), before);
            EXPECT_EQ(reattached, 1);
            // Back to zero for the next case, which expects to start without a reconnection.
            reattached = 0;
            EXPECT_EQ(r.RecordCount(), 5) << "a dataset keeps the rows it read";
            for (db::Transaction* lost : {&wrote, &blockWrote}) {
                try {
                    lost->Commit();
                    ADD_FAILURE() << "a write of the outdated attachment committed";
                } catch (const db::Error& e) {
                    EXPECT_EQ(std::string(e.what()), db::Database::OutdatedAttachmentText);
                }
            }
            // Both writes added 1 to KASSA on the old attachment; the original 90 and 1000 show
            // that neither was kept.
            EXPECT_EQ(t.rows("SELECT KASSA FROM P WHERE KOD IN (1, 4) ORDER BY KOD"), (test::Rows{{"90"}, {"1000"}}));
        }
        tr.Commit();
        // The next case must again prepare its statement on a working index.
        define("ALTER INDEX P_FIO ACTIVE");
    }
    // The sums count the successful runs. The plain write ran twice, 100 + 2. Row 5 was raised by
    // three cases with two good runs each, 500 + 6 = 506; a failing run that had left its change
    // would make it more.
    EXPECT_EQ(Summa(1), 102);
    EXPECT_EQ(Summa(2), 202) << "the block's write ran once at each of its two runs";
    EXPECT_EQ(Summa(5), 506) << "each procedure and trigger ran twice, and not on the outdated attachment";
    tr.Commit();
}

// The attachment made again while the index is still inactive compiles the
// procedure without it; once the index is active again, the attachment is
// made again at a unit's start, within the kept statements' life, so that
// the procedure reads by the index again (and so fails again when it goes
// inactive once more, where one compiled without it would not).
TEST_F(KeptByTheAttachment, AProcedureCompiledWhileItsIndexWasInactiveGetsItBackWithinTheKeptLife) {
    t.script("INSERT INTO P VALUES (5, 'Сидоров', 500, 0);"
             "SET TERM ^;"
             "CREATE PROCEDURE BUMP (F VARCHAR(50)) AS BEGIN UPDATE P SET SUMMA = SUMMA + 1 WHERE FIO = :F; END^"
             "SET TERM ;^ COMMIT;");
    // Calls the procedure and commits, so each success adds exactly 1 to the sum of row 5.
    auto bump = [&] {
        db::StoredProc p(t.db(), tr);
        p.StoredProcName = "BUMP";
        p.ParamByName("F").AsString("Сидоров");
        p.ExecProc();
        tr.Commit();
    };
    // True if the call failed because the attachment is outdated. A false after a call that went
    // through has raised the sum, which the total at the end includes.
    auto outdated = [&] {
        try {
            bump();
            return false;
        } catch (const db::Error& e) {
            tr.Rollback();
            return e.AttachmentOutdated();
        }
    };
    // Nothing to catch up with on an attachment that was never outdated.
    t.db().KeptStatementLife = std::chrono::seconds(0);
    const std::int64_t first = connection();
    t.db().CatchUpWithIndices();
    EXPECT_EQ(connection(), first);

    bump();
    define("ALTER INDEX P_FIO INACTIVE");
    ASSERT_TRUE(outdated());
    bump();  // on a new attachment, compiled without the index
    const std::int64_t remade = connection();
    EXPECT_NE(remade, first);
    t.db().CatchUpWithIndices();
    EXPECT_EQ(connection(), remade) << "the index is inactive still";
    define("ALTER INDEX P_FIO ACTIVE");
    // The last look was a moment ago, so with a life of 60 seconds this call does nothing, though
    // the index is active again.
    t.db().KeptStatementLife = std::chrono::seconds(60);
    t.db().CatchUpWithIndices();
    EXPECT_EQ(connection(), remade) << "looked at once a kept statement's life";
    t.db().KeptStatementLife = std::chrono::seconds(0);
    define("ALTER INDEX P_FIO INACTIVE");
    // Shows why catching up is needed: this attachment does not notice that the index went away,
    // as its procedure was never using it.
    EXPECT_FALSE(outdated()) << "compiled without the index";
    define("ALTER INDEX P_FIO ACTIVE");
    // The index is active and the attachment had compiled without it, so this call makes the
    // attachment again.
    t.db().CatchUpWithIndices();
    const std::int64_t caughtUp = connection();
    EXPECT_NE(caughtUp, remade);
    bump();
    define("ALTER INDEX P_FIO INACTIVE");
    EXPECT_TRUE(outdated()) << "compiled with the index again";
    define("ALTER INDEX P_FIO ACTIVE");
    bump();
    // Five calls succeeded: the four plain bump() calls and the one inside outdated() that
    // returned false. The two that failed added nothing, so 500 becomes 505.
    EXPECT_EQ(Summa(5), 505);
    tr.Commit();
}

TEST_F(KeptByTheAttachment, AnotherAttachmentsTriggerReachesKeptStatementsWithinTheirLife) {
    // The text stays the same from call to call, so each insert after the first can run on the
    // kept statement. KOD is the primary key and needs a new value each time.
    auto insert = [&](int kod) {
        db::Query w(t.db(), tr);
        w.SQL = {"INSERT INTO P (KOD, FIO) VALUES (:K, 'новый')"};
        w.ParamByName("K").AsInt64(kod);
        w.ExecSQL();
        tr.Commit();
    };
    // The number of rows the trigger has written so far, which tells whether the last insert ran
    // on a statement that knew of it.
    auto seen = [&] {
        db::Query r(t.db(), tr);
        r.SQL = {"SELECT COUNT(*) AS N FROM SEEN"};
        r.Open();
        const int n = r.FieldByName("N").AsInteger();
        r.Close();
        tr.Commit();
        return n;
    };
    // Prepares and keeps the INSERT before the trigger exists.
    insert(10);
    define("CREATE TRIGGER P_SEEN FOR P AFTER INSERT AS BEGIN INSERT INTO SEEN VALUES (NEW.KOD); END");
    insert(11);
    EXPECT_EQ(seen(), 0) << "the statement kept from before the trigger does not know it";
    keep.reset();
    insert(12);
    EXPECT_EQ(seen(), 1) << "outside a routine action the statement is prepared afresh";
    keep.emplace(t.db());
    // Any kept statement is now past its life, so the next insert must prepare anew even inside a
    // routine action. SEEN then holds 12 and 13; rows 10 and 11 never reach it.
    t.db().KeptStatementLife = std::chrono::seconds(0);
    insert(13);
    EXPECT_EQ(seen(), 2) << "past its life the kept statement is prepared anew, with the trigger";
}

TEST_F(KeptByTheAttachment, AProceduresParametersAreReadOnceForTheAttachmentWithinTheirLife) {
    t.script("SET TERM ^; CREATE PROCEDURE NOTE_IT (A INTEGER) AS BEGIN INSERT INTO SEEN VALUES (:A); END^ SET TERM ;^ COMMIT;");
    // Sets the parameter by name, so it fails if the list of parameters in use does not contain
    // that name.
    auto run = [&](const char* param) {
        db::StoredProc p(t.db(), tr);
        p.StoredProcName = "NOTE_IT";
        p.ParamByName(param).AsInteger(1);
        p.ExecProc();
        tr.Commit();
    };
    run("A");
    // Renames the one parameter from A to B on the other attachment, while the list read by the
    // first run still says A.
    define("ALTER PROCEDURE NOTE_IT (B INTEGER) AS BEGIN INSERT INTO SEEN VALUES (:B); END");
    EXPECT_THROW(run("B"), db::Error) << "the parameters read before serve";
    // The exception left run() before its commit, so a transaction may still be open; the check
    // covers the case where none was started.
    if (tr.InTransaction()) tr.Rollback();
    // With no life left the old list is not used again, and the new one contains B.
    t.db().KeptStatementLife = std::chrono::seconds(0);
    EXPECT_NO_THROW(run("B"));
}

}  // namespace
