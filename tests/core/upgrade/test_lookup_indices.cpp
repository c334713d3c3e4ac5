// The lookup indices of the growing tables: a database of an earlier program
// at the current version gets them at start-up, once, without a version row;
// what is there already is kept; a workstation that cannot make them now
// neither waits nor stops; and the program's lookups then read by index.
// The same start gives it the program's own tables, and a receipt mark the
// earlier program left outlives it.

#include <gtest/gtest.h>
#include <ibase.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "core/Attachments.h"
#include "core/Globals.h"
#include "core/ReceiptMark.h"
#include "core/schema/schema.h"
#include "tests/core/upgrade/lookup_indices.h"
#include "tests/core/upgrade/metadata.h"
#include "tests/core/upgrade/old_database.h"
#include "tests/support/program.h"

namespace {

using test::Rows;
using test::kLookupIndices;
using test::LookupIndicesOf;

test::TempDatabase AtCurrentVersionWithoutIndices() {
    return test::TempDatabase(test::TempDatabaseOptions().WithSchema(test::OldSchema(59)));
}

const std::string& NewDatabaseMetadata() {
    static const std::string dump = [] {
        test::TempDatabase fresh(test::TempDatabaseOptions().WithSchema(core::schema::Apply));
        return test::DumpMetadata(fresh.db());
    }();
    return dump;
}

// The order's receipt mark as every path reads it.
std::optional<core::receipt_mark::Mark> MarkOf(test::TempDatabase& t, std::int64_t order) {
    db::Transaction read(t.db());
    read.Params = {"read", "read_committed", "rec_version", "nowait"};
    read.StartTransaction();
    db::Query q(t.db(), read);
    std::optional<core::receipt_mark::Mark> mark = core::receipt_mark::FindMark(q, order);
    read.Commit();
    return mark;
}

TEST(LookupIndices, ANewDatabaseHasThem) {
    test::TempDatabase fresh(test::TempDatabaseOptions().WithSchema(core::schema::Apply));
    EXPECT_EQ(LookupIndicesOf(fresh), kLookupIndices);
}

TEST(LookupIndices, ADatabaseAtTheCurrentVersionGetsThemAtStartUpWithoutAVersionRow) {
    test::TempDatabase t = AtCurrentVersionWithoutIndices();
    ASSERT_EQ(LookupIndicesOf(t), Rows{});
    const Rows versions = t.rows("SELECT NUMBER_VER FROM MY_VERSION ORDER BY NUMBER_VER");

    test::ProgramHome home;
    home.WriteNetFile(t.path());
    {
        test::HeadlessProgram p;
        ASSERT_EQ(p.Start(), core::startup::Start::Started);
        EXPECT_TRUE(DataReady);
        // No confirmation, no message: nothing a user has to decide.
        EXPECT_EQ(p.MessageTexts(), std::vector<std::string>{});
    }
    EXPECT_EQ(LookupIndicesOf(t), kLookupIndices);
    EXPECT_EQ(t.rows("SELECT NUMBER_VER FROM MY_VERSION ORDER BY NUMBER_VER"), versions);
    EXPECT_EQ(test::MetadataDifference(NewDatabaseMetadata(), test::DumpMetadata(t.db())), "");

    // The next start finds them all and changes nothing.
    const std::string before = test::DumpMetadata(t.db());
    const core::schema::IndexReport again = core::schema::EnsureLookupIndices(t.db());
    EXPECT_TRUE(again.created.empty());
    EXPECT_TRUE(again.failed.empty());
    EXPECT_EQ(test::MetadataDifference(before, test::DumpMetadata(t.db())), "");
}

// A workstation of the earlier program died in the middle of a receipt, and
// this program first starts on the database during that day: the marks get
// their table, and the earlier program's mark is still there and still read
// as the order's (every path then honours it: tests/orders/window).
TEST(LookupIndices, TheStartThatMakesTheMarksTableKeepsAMarkOfTheEarlierProgram) {
    test::TempDatabase t = AtCurrentVersionWithoutIndices();
    const std::string table = "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'RECEIPT_MARK'";
    ASSERT_EQ(t.rows(table), (Rows{{"0"}}));
    t.exec("INSERT INTO MY_PARAM (NAME_PARAM, FLOAT_PARAM, STRING_PARAM, DATE_PARAM) VALUES ('ReceiptStarted', 77, "
           "'kassa-2 /opt/vorlanto/', '2024-03-15 12:30:00')");
    test::ProgramHome home;
    home.WriteNetFile(t.path());
    {
        test::HeadlessProgram p;
        ASSERT_EQ(p.Start(), core::startup::Start::Started);
    }
    EXPECT_EQ(t.rows(table), (Rows{{"1"}}));
    const std::optional<core::receipt_mark::Mark> mark = MarkOf(t, 77);
    ASSERT_TRUE(mark.has_value());
    EXPECT_TRUE(mark->legacy);
    EXPECT_EQ(mark->workstationName, "kassa-2 /opt/vorlanto/");
    EXPECT_FALSE(MarkOf(t, 78).has_value());
}

// A database whose marks table an earlier program of this kind made, before
// marks recorded their attachment, with a mark its workstation left: the
// next start adds the column (and the identities' table), and that mark reads
// as made by no known attachment, so the way out may settle it.
TEST(LookupIndices, TheMarksTableOfAnEarlierProgramGainsItsAttachmentAtTheNextStart) {
    test::TempDatabase t = AtCurrentVersionWithoutIndices();
    t.exec("CREATE TABLE RECEIPT_MARK (KOD_ZAKAZ BIGINT NOT NULL, WORKSTATION_ID VARCHAR(1000) NOT NULL, "
           "WORKSTATION_NAME VARCHAR(1000) NOT NULL, KOD_PERSON BIGINT DEFAULT 0 NOT NULL, START_TIME TIMESTAMP NOT "
           "NULL, CONSTRAINT PK_RECEIPT_MARK PRIMARY KEY (KOD_ZAKAZ))");
    t.exec("INSERT INTO RECEIPT_MARK (KOD_ZAKAZ, WORKSTATION_ID, WORKSTATION_NAME, START_TIME) VALUES (77, 'm2', "
           "'kassa-2 /opt/vorlanto/', '2024-03-15 12:30:00')");
    const std::string column = "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'RECEIPT_MARK' AND "
                               "RDB$FIELD_NAME = 'ATTACHMENT_ID'";
    const std::string table = "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'WORKSTATION_IDENTITY'";
    ASSERT_EQ(t.rows(column), (Rows{{"0"}}));
    ASSERT_EQ(t.rows(table), (Rows{{"0"}}));
    test::ProgramHome home;
    home.WriteNetFile(t.path());
    {
        test::HeadlessProgram p;
        ASSERT_EQ(p.Start(), core::startup::Start::Started);
        EXPECT_EQ(p.MessageTexts(), std::vector<std::string>{});
    }
    EXPECT_EQ(t.rows(column), (Rows{{"1"}}));
    EXPECT_EQ(t.rows(table), (Rows{{"1"}}));
    EXPECT_EQ(test::MetadataDifference(NewDatabaseMetadata(), test::DumpMetadata(t.db())), "");
    const std::optional<core::receipt_mark::Mark> mark = MarkOf(t, 77);
    ASSERT_TRUE(mark.has_value());
    EXPECT_EQ(mark->workstationName, "kassa-2 /opt/vorlanto/");
    EXPECT_FALSE(mark->attachment.has_value());
    EXPECT_FALSE(core::receipt_mark::MarkerRunning(t.db(), *mark));
}

TEST(LookupIndices, WhatTheDatabaseHasIsKept) {
    test::TempDatabase t = AtCurrentVersionWithoutIndices();
    // One of ours switched off by hand, and an index of another name that
    // already serves an order's lines.
    t.exec("CREATE INDEX ZAKAZ_KOD_SMENA ON ZAKAZ (KOD_SMENA)");
    t.exec("ALTER INDEX ZAKAZ_KOD_SMENA INACTIVE");
    t.exec("CREATE INDEX LINES_OF_ORDER ON ZAKAZ_STR (KOD_ZAKAZ, KOD)");

    const core::schema::IndexReport r = core::schema::EnsureLookupIndices(t.db());
    EXPECT_TRUE(r.failed.empty());
    EXPECT_EQ(std::count(r.created.begin(), r.created.end(), "ZAKAZ_KOD_SMENA"), 1);
    EXPECT_EQ(std::count(r.created.begin(), r.created.end(), "ZAKAZ_STR_KOD_ZAKAZ"), 0);
    EXPECT_EQ(r.created.size(), core::schema::LookupIndices().size() - 1);

    Rows expected;
    for (const auto& row : kLookupIndices)
        if (row[0] != "ZAKAZ_STR_KOD_ZAKAZ") expected.push_back(row);
    expected.push_back({"LINES_OF_ORDER", "ZAKAZ_STR", "KOD_ZAKAZ"});
    expected.push_back({"LINES_OF_ORDER", "ZAKAZ_STR", "KOD"});
    Rows got = LookupIndicesOf(t);
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
}

// --- plans ---------------------------------------------------------------------------

// The plan the engine chooses for a statement.
std::string PlanOf(db::Database& d, const std::string& sql) {
    ISC_STATUS_ARRAY st;
    isc_tr_handle tr = 0;
    isc_start_transaction(st, &tr, 1, d.NativeHandle(), 0, nullptr);
    isc_stmt_handle s = 0;
    isc_dsql_allocate_statement(st, d.NativeHandle(), &s);
    std::string plan;
    if (isc_dsql_prepare(st, &tr, &s, 0, sql.c_str(), 3, nullptr) == 0) {
        char item = isc_info_sql_get_plan;
        std::vector<char> buf(8192);
        if (isc_dsql_sql_info(st, &s, 1, &item, static_cast<short>(buf.size()), buf.data()) == 0 &&
            buf[0] == isc_info_sql_get_plan) {
            const int len = isc_vax_integer(buf.data() + 1, 2);
            plan.assign(buf.data() + 3, static_cast<std::size_t>(len));
        }
    } else {
        plan = "<the statement does not prepare>";
    }
    isc_dsql_free_statement(st, &s, DSQL_drop);
    isc_rollback_transaction(st, &tr);
    return plan;
}

// Every write of an order looks for the previous version's receipt mark of
// the order among the settings: with many settings (and marks of other
// orders) it reads them by index, none whole, and finds what is there.
TEST(LookupIndices, TheReceiptMarkLookupsReadNoSettingWhole) {
    test::TempDatabase t(test::TempDatabaseOptions().WithSchema(core::schema::Apply));
    t.exec("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 300) DO BEGIN I = I + 1;"
           " INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM, FLOAT_PARAM, STRING_PARAM) VALUES ('Setting' || :I, :I,"
           " :I, 'value ' || :I);"
           " INSERT INTO MY_PARAM (NAME_PARAM, FLOAT_PARAM, STRING_PARAM) VALUES ('ReceiptStarted', 1000 + :I,"
           " 'kassa-9 /opt/vorlanto/'); END END");
    for (const char* kod : {"77", "78", "79"})
        t.exec(std::string("INSERT INTO ZAKAZ (KOD, STATUS, NUMBER_ZAKAZ) VALUES (") + kod + ", 1, " + kod + ")");
    t.exec("INSERT INTO MY_PARAM (NAME_PARAM, FLOAT_PARAM, STRING_PARAM, DATE_PARAM) VALUES ('ReceiptStarted', 77, "
           "'kassa-2 /opt/vorlanto/', '2024-03-15 12:30:00')");
    t.exec("INSERT INTO MY_PARAM (NAME_PARAM, FLOAT_PARAM, STRING_PARAM, DATE_PARAM) VALUES ('ReceiptStarted', 77, "
           "'kassa-3 /opt/vorlanto/', '2024-03-15 12:31:00')");
    t.exec("INSERT INTO RECEIPT_MARK (KOD_ZAKAZ, WORKSTATION_ID, WORKSTATION_NAME, START_TIME) VALUES (78, 'm4', "
           "'kassa-4 /opt/vorlanto/', '2024-03-15 12:32:00')");

    // A workstation's attachment of its own, its reads of MY_PARAM counted.
    std::unique_ptr<db::Database> ws = t.attach();
    db::Transaction w(*ws);
    w.Params = {"write", "read_committed", "rec_version", "nowait"};
    w.StartTransaction();
    db::Query q(*ws, w);
    std::vector<std::string> seen;
    for (std::int64_t kod : {77, 78, 79}) {
        const core::receipt_mark::LockedOrder o = core::receipt_mark::LockOrder(q, kod);
        seen.push_back(!o.mark ? "none" : (o.mark->legacy ? "legacy " : "") + o.mark->workstationName);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"legacy kassa-2 /opt/vorlanto/", "kassa-4 /opt/vorlanto/", "none"}));
    core::receipt_mark::DropOwn(q, 77, {"m2", "kassa-2 /opt/vorlanto/"});
    w.Commit();
    EXPECT_EQ(t.rows("SELECT STRING_PARAM FROM MY_PARAM WHERE NAME_PARAM = 'ReceiptStarted' AND FLOAT_PARAM = 77"),
              (Rows{{"kassa-3 /opt/vorlanto/"}}));

    const std::string stats =
        "SELECT COALESCE(SUM(R.MON$RECORD_SEQ_READS), 0), COALESCE(SUM(R.MON$RECORD_IDX_READS), 0)"
        " FROM MON$ATTACHMENTS A JOIN MON$TABLE_STATS T ON T.MON$STAT_ID = A.MON$STAT_ID"
        " JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = T.MON$RECORD_STAT_ID"
        " WHERE A.MON$ATTACHMENT_ID = " + std::to_string(core::attachment::Current(*ws)) +
        " AND T.MON$TABLE_NAME = 'MY_PARAM'";
    const Rows reads = t.rows(stats);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0][0], "0") << "rows of MY_PARAM read in turn";
    // Read by index: the marks of the orders looked at, nothing else (the
    // engine counts a row each time a statement reads it).
    EXPECT_GT(std::stoll(reads[0][1]), 0);
    EXPECT_LT(std::stoll(reads[0][1]), 20);
}

TEST(LookupIndices, TheProgramsLookupsOnGrowingTablesReadByIndex) {
    test::TempDatabase t(test::TempDatabaseOptions().WithSchema(core::schema::Apply));
    // The engine plans by the table's size: an empty table is read any way.
    // A few shifts of orders with their lines, menus with groups and dishes,
    // accounts; as in a new database, no statistics taken since.
    t.exec("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN"
           " WHILE (I < 400) DO BEGIN I = I + 1;"
           "  INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_SMENA_CLOSE, KOD_LS, STATUS, DATE_OPEN, DATE_CLOSE) VALUES (:I,"
           "   1000 + :I / 50, 1000 + :I / 50, IIF(MOD(:I, 7) = 0, :I / 7, NULL), 3,"
           "   DATEADD(:I / 50 DAY TO DATE '2024-01-01'), DATEADD(:I / 50 DAY TO DATE '2024-01-01'));"
           "  INSERT INTO ZAKAZ_STR (KOD, KOD_ZAKAZ, KOD_BLUDO_MEROV) VALUES (10000 + 4 * :I, :I, MOD(:I + 0, 150));"
           "  INSERT INTO ZAKAZ_STR (KOD, KOD_ZAKAZ, KOD_BLUDO_MEROV) VALUES (10001 + 4 * :I, :I, MOD(:I + 1, 150));"
           "  INSERT INTO ZAKAZ_STR (KOD, KOD_ZAKAZ, KOD_BLUDO_MEROV) VALUES (10002 + 4 * :I, :I, MOD(:I + 2, 150));"
           "  INSERT INTO ZAKAZ_STR (KOD, KOD_ZAKAZ, KOD_BLUDO_MEROV) VALUES (10003 + 4 * :I, :I, MOD(:I + 3, 150));"
           "  INSERT INTO MENU_GROUP (KOD, KOD_SPISOK_MENU, STATUS) VALUES (20000 + :I, :I / 20, '1');"
           "  INSERT INTO MENU_STR (KOD, KOD_MENU, KOD_MENU_GROUP, KOD_BLUDO_MEROV_PROGRAM, STATUS)"
           "   VALUES (30000 + :I, :I / 100, 20000 + :I / 5, MOD(:I, 150), '1');"
           "  INSERT INTO LS (KOD, SCANCODE) VALUES (40000 + :I, 'card' || :I);"
           " END END");
    struct Case {
        const char* sql;
        const char* index;  // the index the plan must use
    } cases[] = {
        {"SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = ? ORDER BY KOD", "ZAKAZ_STR_KOD_ZAKAZ"},
        {"SELECT SUM(SUMMA), SUM(MY_SUMMA) FROM ZAKAZ_STR WHERE KOD_ZAKAZ = 5", "ZAKAZ_STR_KOD_ZAKAZ"},
        {"select Zakaz.Kod, PERSON.FIO, LS.FIO from ZAKAZ Join Person On Zakaz.Kod_Person = Person.Kod"
         " LEFT OUTER Join LS On Zakaz.Kod_LS = LS.Kod where Zakaz.KOD_SMENA = ? AND ZAKAZ.NUMBER_ZAKAZ > 0"
         " order by Zakaz.DATE_OPEN, Zakaz.TIME_OPEN",
         "ZAKAZ_KOD_SMENA"},
        {"SELECT KOD FROM ZAKAZ WHERE KOD_SMENA < 3", "ZAKAZ_KOD_SMENA"},
        {"SELECT SUM(NEW_SUMMA) FROM ZAKAZ WHERE ZAKAZ.KOD_SMENA_CLOSE = ? AND ZAKAZ.STATUS = 4",
         "ZAKAZ_KOD_SMENA_CLOSE"},
        {"SELECT COALESCE(SUM(KASSA), 0) FROM ZAKAZ WHERE ZAKAZ.KOD_LS = ? AND ZAKAZ.STATUS > 2", "ZAKAZ_KOD_LS"},
        {"SELECT KOD FROM LS WHERE SCANCODE = ?", "LS_SCANCODE"},
        {"Select * from MENU_GROUP WHERE KOD_SPISOK_MENU = ? AND STATUS > '0' ORDER BY MY_SORT",
         "MENU_GROUP_KOD_SPISOK_MENU"},
        {"SELECT * FROM MENU_STR WHERE KOD_MENU_GROUP = ? AND STATUS > 0 ORDER BY NAME", "MENU_STR_KOD_MENU_GROUP"},
        {"SELECT * FROM MENU_STR WHERE KOD_MENU = ? AND S_KOD = ?", "MENU_STR_KOD_MENU"},
        {"SELECT MENU_STR.NAME FROM MENU_STR WHERE MENU_STR.KOD_BLUDO_MEROV_PROGRAM = ? ORDER BY MENU_STR.KOD",
         "MENU_STR_KOD_BLUDO_MEROV"},
        // The reports over a period and the sales of one dish.
        {"SELECT COUNT(*), SUM(ZAKAZ.SUMMA) FROM ZAKAZ WHERE ZAKAZ.DATE_OPEN >= ? AND ZAKAZ.DATE_OPEN <= ?"
         " AND NOT ZAKAZ.KOD_SMENA_CLOSE IS NULL",
         "ZAKAZ_DATE_OPEN"},
        {"SELECT SUM(ZAKAZ.SUMMA_NACENKA) FROM ZAKAZ WHERE ZAKAZ.DATE_CLOSE >= ? AND ZAKAZ.DATE_CLOSE <= ?",
         "ZAKAZ_DATE_CLOSE"},
        {"SELECT ZAKAZ.DATE_CLOSE, ZAKAZ_STR.MY_CENA, SUM(ZAKAZ_STR.KOLVO) FROM ZAKAZ INNER JOIN ZAKAZ_STR ON"
         " ZAKAZ_STR.KOD_ZAKAZ = ZAKAZ.KOD WHERE ZAKAZ_STR.KOD_BLUDO_MEROV = ? AND ZAKAZ.DATE_CLOSE >= ? AND"
         " ZAKAZ.DATE_CLOSE <= ? GROUP BY 1, 2",
         "ZAKAZ_STR_BLUDO_ZAKAZ"},
    };
    for (const Case& c : cases) {
        const std::string plan = PlanOf(t.db(), c.sql);
        EXPECT_NE(plan.find(c.index), std::string::npos) << c.sql << "\n" << plan;
        // Ordered by the key, not by walking the key index of the whole table.
        EXPECT_EQ(plan.find("ORDER PK_"), std::string::npos) << c.sql << "\n" << plan;
        // Small tables (staff) may be read whole; the growing ones never.
        for (const char* growing : {"ZAKAZ ", "ZAKAZ_STR ", "MENU_STR ", "MENU_GROUP ", "LS "})
            EXPECT_EQ(plan.find(std::string("(") + growing + "NATURAL"), std::string::npos) << c.sql << "\n" << plan;
    }
}

}  // namespace
