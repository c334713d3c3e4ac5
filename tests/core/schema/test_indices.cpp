// The indices a database really has: which one a plan takes for a table's
// leading columns, the plan text built from them, the catalogue kept per
// attachment, and the statistics measured under whatever names the
// database has its keys and indices.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/schema/indices.h"
#include "core/schema/schema.h"
#include "platform/db/db.h"
#include "tests/support/temp_database.h"

namespace {

using core::schema::IndexCatalogue;
using core::schema::IndexInfo;
using core::schema::PlanRead;

IndexInfo Ix(std::string name, std::string table, std::vector<std::string> columns) {
    IndexInfo ix;
    ix.name = std::move(name);
    ix.table = std::move(table);
    ix.columns = std::move(columns);
    return ix;
}

// By name, as the system tables give them.
IndexCatalogue Catalogue() {
    IndexInfo off = Ix("A_OFF", "ZAKAZ", {"KOD_SMENA"});
    off.active = false;
    IndexInfo expression = Ix("B_EXPRESSION", "ZAKAZ", {});
    expression.expression = true;
    IndexInfo descending = Ix("C_DESCENDING", "ZAKAZ", {"DATE_CLOSE"});
    descending.descending = true;
    return IndexCatalogue({off, expression, descending,
                           Ix("D_LINES_LONG", "ZAKAZ_STR", {"KOD_ZAKAZ", "KOD", "KOLVO"}),
                           Ix("E_LINES", "ZAKAZ_STR", {"KOD_ZAKAZ", "KOD"}),
                           Ix("F_SHIFT_AND_DATE", "ZAKAZ", {"KOD_SMENA", "DATE_OPEN"}),
                           Ix("G_SHIFT_AND_STATUS", "ZAKAZ", {"KOD_SMENA", "STATUS"}),
                           Ix("RDB$PRIMARY3", "ZAKAZ", {"KOD"}),
                           Ix("Y_KEY_AGAIN", "ZAKAZ", {"KOD"}),
                           Ix("Z_LINES_EXACT", "ZAKAZ_STR", {"KOD_ZAKAZ"}),
                           Ix("site dates", "ZAKAZ", {"DATE_OPEN"})});
}

TEST(IndexCatalogue, TakesTheIndexWhoseLeadingColumnsAreAskedForExactOnesFirst) {
    struct Case {
        const char* table;
        std::vector<std::string> columns;
        bool ascending;
        const char* found;  // null: none
    };
    const std::vector<Case> cases = {
        // Exact, although later by name than ones that lead with it.
        {"ZAKAZ_STR", {"KOD_ZAKAZ"}, false, "Z_LINES_EXACT"},
        // Leading: the one with the fewest further columns.
        {"ZAKAZ_STR", {"KOD_ZAKAZ", "KOD"}, false, "E_LINES"},
        {"ZAKAZ_STR", {"KOD_ZAKAZ", "KOD", "KOLVO"}, false, "D_LINES_LONG"},
        // Equals: by name; the switched-off one never.
        {"ZAKAZ", {"KOD_SMENA"}, false, "F_SHIFT_AND_DATE"},
        {"ZAKAZ", {"KOD"}, false, "RDB$PRIMARY3"},
        {"ZAKAZ", {"DATE_OPEN"}, false, "site dates"},
        // A descending index serves a lookup, not a walk from the smallest.
        {"ZAKAZ", {"DATE_CLOSE"}, false, "C_DESCENDING"},
        {"ZAKAZ", {"DATE_CLOSE"}, true, nullptr},
        // Not leading, another table, nothing asked.
        {"ZAKAZ", {"STATUS"}, false, nullptr},
        {"ZAKAZ_STR", {"KOD", "KOD_ZAKAZ"}, false, nullptr},
        {"SMENA", {"KOD"}, false, nullptr},
        {"ZAKAZ", {}, false, nullptr},
    };
    const IndexCatalogue c = Catalogue();
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.table) + " " + (k.columns.empty() ? "" : k.columns[0]));
        const IndexInfo* ix = c.Find(k.table, k.columns, k.ascending);
        EXPECT_EQ(ix ? ix->name : "none", k.found ? k.found : "none");
    }
}

TEST(IndexCatalogue, APlanNamesTheIndicesFoundOrIsEmptyWhenOneIsMissing) {
    struct Case {
        const char* what;
        std::vector<PlanRead> reads;
        std::string plan;
    };
    const std::vector<Case> cases = {
        {"one table", {PlanRead::Index("ZAKAZ", {"KOD"})}, "PLAN (ZAKAZ INDEX (RDB$PRIMARY3))"},
        {"a join",
         {PlanRead::Index("ZAKAZ", {"KOD_SMENA"}), PlanRead::Index("ZAKAZ_STR", {"KOD_ZAKAZ"})},
         "PLAN JOIN (ZAKAZ INDEX (F_SHIFT_AND_DATE), ZAKAZ_STR INDEX (Z_LINES_EXACT))"},
        {"either of two columns, and a name made in quotes",
         {PlanRead{"ZAKAZ", {{"DATE_OPEN"}, {"DATE_CLOSE"}}, false}},
         "PLAN (ZAKAZ INDEX (\"site dates\", C_DESCENDING))"},
        {"a walk in order", {PlanRead::Order("ZAKAZ", {"KOD"})}, "PLAN (ZAKAZ ORDER RDB$PRIMARY3)"},
        {"a walk in order without an ascending index", {PlanRead::Order("ZAKAZ", {"DATE_CLOSE"})}, ""},
        {"one table of a join without its index",
         {PlanRead::Index("ZAKAZ", {"KOD_SMENA"}), PlanRead::Index("SMENA", {"KOD"})}, ""},
        {"either of two columns, one without an index",
         {PlanRead{"ZAKAZ", {{"DATE_OPEN"}, {"STATUS"}}, false}}, ""},
        {"nothing to read", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(core::schema::PlanText(Catalogue(), c.reads), c.plan);
    }
}

// Read once for an attachment: a definition run through it, or another
// attachment opened, reads again; what another attachment defines meanwhile
// is not seen.
TEST(IndexCatalogue, IsReadOncePerAttachmentAndAgainAfterItsOwnDefinitions) {
    test::TempDatabase t(test::TempDatabaseOptions::Empty());
    t.exec("CREATE TABLE T (KOD BIGINT NOT NULL PRIMARY KEY, A INTEGER, B INTEGER)");
    db::Database& d = t.db();
    auto found = [&](const char* column) {
        const IndexInfo* ix = core::schema::Indices(d)->Find("T", {column});
        return ix ? ix->name : std::string("none");
    };
    EXPECT_EQ(found("A"), "none");
    const auto other = t.attach();
    const auto elsewhere = [&](const char* sql) {
        db::Transaction tr(*other);
        db::Query q(*other, tr);
        q.SQL = {sql};
        q.ExecSQL();
        tr.Commit();
    };
    elsewhere("CREATE INDEX T_A ON T (A)");
    EXPECT_EQ(found("A"), "none");
    t.exec("CREATE INDEX T_B ON T (B)");
    EXPECT_EQ(found("A"), "T_A");
    EXPECT_EQ(found("B"), "T_B");
    elsewhere("DROP INDEX T_A");
    EXPECT_EQ(found("A"), "T_A");
    d.Close();
    d.Open();
    EXPECT_EQ(found("A"), "none");
    EXPECT_EQ(found("KOD").rfind("RDB$PRIMARY", 0), 0u);
}

// Another attachment's index work after this one read its catalogue: a
// statement planned on it is refused for the index its plan names (the
// engine's codes are what PlanIndexGone knows it by), and through
// WithCurrentIndices it runs once more, planned on the catalogue read
// again, with the rows it gives without that work.
TEST(IndexCatalogue, AStatementWhosePlannedIndexWentElsewhereRunsOnceMoreOnTheCatalogueReadAgain) {
    struct Case {
        const char* what;
        std::vector<const char*> elsewhere;
        std::string replanned;  // the plan of the second run
        bool refused = true;    // false: the kept plan still does, and runs once
    };
    const std::vector<Case> cases = {
        {"made inactive", {"ALTER INDEX T_A INACTIVE"}, ""},
        {"dropped", {"DROP INDEX T_A"}, ""},
        {"dropped, another over the same column", {"CREATE INDEX T_A2 ON T (A)", "DROP INDEX T_A"},
         "PLAN (T INDEX (T_A2))"},
        {"made again over another column", {"DROP INDEX T_A", "CREATE INDEX T_A ON T (B)"}, ""},
        {"made again as an expression", {"DROP INDEX T_A", "CREATE INDEX T_A ON T COMPUTED BY (A + 1)"}, ""},
        {"made again descending: it still serves the lookup", {"DROP INDEX T_A", "CREATE DESCENDING INDEX T_A ON T (A)"},
         "PLAN (T INDEX (T_A))", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDatabase t(test::TempDatabaseOptions::Empty());
        t.exec("CREATE TABLE T (KOD BIGINT NOT NULL PRIMARY KEY, A INTEGER, B INTEGER)");
        t.exec("CREATE INDEX T_A ON T (A)");
        t.exec("INSERT INTO T VALUES (1, 5, 7)");
        t.exec("INSERT INTO T VALUES (2, 6, 5)");
        db::Database& d = t.db();
        db::Transaction tr(d);
        tr.Params = {"read", "read_committed", "rec_version", "nowait"};
        tr.StartTransaction();
        int runs = 0;
        std::string plan;
        test::Rows rows;
        auto run = [&] {
            ++runs;
            plan = core::schema::PlanText(d, {PlanRead::Index("T", {"A"})});
            db::Query q(d, tr);
            q.SQL = {"SELECT KOD FROM T WHERE A = 5", plan};
            q.Open();
            rows.clear();
            for (; !q.Eof(); q.Next()) rows.push_back({q.FieldByName("KOD").AsString()});
            q.Close();
        };
        run();
        ASSERT_EQ(plan, "PLAN (T INDEX (T_A))");
        const auto other = t.attach();
        for (const char* sql : c.elsewhere) {
            db::Transaction w(*other);
            db::Query q(*other, w);
            q.SQL = {sql};
            q.ExecSQL();
            w.Commit();
        }
        if (c.refused) {
            try {
                run();
                ADD_FAILURE() << "the plan of the catalogue kept was taken";
            } catch (const db::Error& e) {
                EXPECT_TRUE(core::schema::PlanIndexGone(e)) << e.what();
            }
        }
        runs = 0;
        rows.clear();
        core::schema::WithCurrentIndices(d, run);
        EXPECT_EQ(runs, c.refused ? 2 : 1);
        EXPECT_EQ(plan, c.replanned);
        EXPECT_EQ(rows, (test::Rows{{"1"}}));
        // The catalogue read again is kept.
        runs = 0;
        core::schema::WithCurrentIndices(d, run);
        EXPECT_EQ(runs, 1);
        tr.Commit();
    }
}

// While the other attachment's change is not committed the engine already
// refuses the index and the catalogue still lists it: the statement runs a
// third time without a plan. Once committed, the catalogue read in between
// is stale in turn and is read again.
TEST(IndexCatalogue, WhileAnotherAttachmentsIndexChangeIsUncommittedTheStatementRunsWithoutAPlan) {
    for (const char* change : {"ALTER INDEX T_A INACTIVE", "DROP INDEX T_A"}) {
        SCOPED_TRACE(change);
        test::TempDatabase t(test::TempDatabaseOptions::Empty());
        t.exec("CREATE TABLE T (KOD BIGINT NOT NULL PRIMARY KEY, A INTEGER)");
        t.exec("CREATE INDEX T_A ON T (A)");
        t.exec("INSERT INTO T VALUES (1, 5)");
        db::Database& d = t.db();
        db::Transaction tr(d);
        tr.StartTransaction();
        int runs = 0;
        std::vector<std::string> plans;
        std::string kod;
        auto run = [&] {
            ++runs;
            plans.push_back(core::schema::PlanText(d, {PlanRead::Index("T", {"A"})}));
            db::Query q(d, tr);
            q.SQL = {"SELECT KOD FROM T WHERE A = 5", plans.back()};
            q.Open();
            kod = q.FieldByName("KOD").AsString();
            q.Close();
        };
        run();
        const auto other = t.attach();
        db::Transaction w(*other);
        w.StartTransaction();
        db::Query q(*other, w);
        q.SQL = {change};
        q.ExecSQL();

        runs = 0;
        plans.clear();
        kod.clear();
        core::schema::WithCurrentIndices(d, run);
        EXPECT_EQ(runs, 3);
        EXPECT_EQ(plans, (std::vector<std::string>{"PLAN (T INDEX (T_A))", "PLAN (T INDEX (T_A))", ""}));
        EXPECT_EQ(kod, "1");
        // Plans again outside that run.
        EXPECT_EQ(core::schema::PlanText(d, {PlanRead::Index("T", {"A"})}), "PLAN (T INDEX (T_A))");

        w.Commit();
        runs = 0;
        plans.clear();
        core::schema::WithCurrentIndices(d, run);
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(plans, (std::vector<std::string>{"PLAN (T INDEX (T_A))", ""}));
        EXPECT_EQ(kod, "1");
        tr.Commit();
    }
}

// Any other failure goes to the caller as it came: a broken statement at
// once, a plan the engine refuses whatever the catalogue says after the
// runs on the catalogue read again and without the catalogue's plans,
// never more.
TEST(IndexCatalogue, OtherFailuresAreNotRunAgain) {
    struct Case {
        const char* what;
        const char* sql;
        bool planIndex;  // the engine's refusal names a planned index
        int runs;
    };
    const Case cases[] = {
        {"a broken statement", "SELECT KOD FROM T WHERE", false, 1},
        {"an unknown column", "SELECT NOSUCH FROM T", false, 1},
        {"a table named twice in its plan", "SELECT KOD FROM T PLAN (T NATURAL, T NATURAL)", false, 1},
        {"a plan naming an index there is not", "SELECT KOD FROM T WHERE A = 1 PLAN (T INDEX (NO_SUCH))", true, 3},
    };
    test::TempDatabase t(test::TempDatabaseOptions::Empty());
    t.exec("CREATE TABLE T (KOD BIGINT NOT NULL PRIMARY KEY, A INTEGER)");
    db::Database& d = t.db();
    db::Transaction tr(d);
    tr.StartTransaction();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int runs = 0;
        try {
            core::schema::WithCurrentIndices(d, [&] {
                ++runs;
                db::Query q(d, tr);
                q.SQL = {c.sql};
                q.Open();
            });
            ADD_FAILURE() << "no failure";
        } catch (const db::Error& e) {
            EXPECT_EQ(core::schema::PlanIndexGone(e), c.planIndex) << e.what();
        }
        EXPECT_EQ(runs, c.runs);
    }
    tr.Commit();
}

// The statistics are measured on the indices the lookups and plans read by,
// whatever this database calls them: a key made without a name, a site's
// own index in place of one of ours.
TEST(IndexStatistics, AreMeasuredOnTheKeysAndIndicesUnderTheNamesTheDatabaseHas) {
    test::TempDatabase t(test::TempDatabaseOptions().WithSchema(core::schema::Apply));
    for (const char* sql : {"ALTER TABLE SMENA DROP CONSTRAINT PK_SMENA", "ALTER TABLE SMENA ADD PRIMARY KEY (KOD)",
                            "DROP INDEX ZAKAZ_KOD_SMENA", "CREATE INDEX \"site shift orders\" ON ZAKAZ (KOD_SMENA, KOD)"})
        t.exec(sql);
    t.exec("INSERT INTO SMENA (KOD, STATUS, DATE_OPEN) VALUES (1, 11, '2024-05-10')");
    t.exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, STATUS) VALUES (2, 1, 3)");
    const auto measured = [&] {
        return t.rows("SELECT TRIM(RDB$INDEX_NAME), TRIM(IIF(RDB$STATISTICS > 0, 'measured', 'not measured')) FROM RDB$INDICES"
                      " WHERE RDB$RELATION_NAME = 'SMENA' AND RDB$INDEX_NAME STARTING WITH 'RDB$PRIMARY'"
                      " OR RDB$INDEX_NAME = 'site shift orders' ORDER BY 1");
    };
    ASSERT_EQ(measured().size(), 2u);
    for (const auto& row : measured()) EXPECT_EQ(row[1], "not measured") << row[0];
    EXPECT_EQ(core::schema::RefreshIndexStatistics(t.db()), std::vector<std::string>{});
    for (const auto& row : measured()) EXPECT_EQ(row[1], "measured") << row[0];
}

}  // namespace
