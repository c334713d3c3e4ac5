// The upgrade from every older schema version to the current one.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "core/schema/schema.h"
#include "core/schema/upgrade/Steps.h"
#include "core/schema/upgrade/Upgrade.h"
#include "platform/shell/files.h"
#include "tests/core/upgrade/metadata.h"
#include "tests/core/upgrade/old_database.h"

namespace {

using test::Rows;

// The reference dump is made on the first call and kept for the rest of the run, so the version
// cases don't each build a new database. The temporary database goes away when the lambda returns;
// only its text remains, and the returned reference stays valid.
const std::string& NewDatabaseMetadata() {
    static const std::string dump = [] {
        test::TempDatabase fresh(test::TempDatabaseOptions().WithSchema(core::schema::Apply));
        return test::DumpMetadata(fresh.db());
    }();
    return dump;
}

// The database is built straight into the caller's variable; C++17 neither copies nor moves it
// here.
test::TempDatabase OldDatabase(int version) {
    return test::TempDatabase(test::TempDatabaseOptions().WithSchema(test::OldSchema(version)));
}

// The steps that follow a version, in the order they run.
std::vector<int> StepsAfter(int version) {
    // Step numbers may have gaps. After 24 the list begins 25, 30, 31, because the step for 25
    // takes the database to 29.
    std::vector<int> steps;
    for (const auto& s : core::schema::upgrade::detail::Steps())
        if (s.number > version) steps.push_back(s.number);
    return steps;
}

// Everything but the definitions that a step could change.
Rows Contents(test::TempDatabase& t) {
    // The rows of five tables are joined into one list, in a fixed table order and sorted within
    // each table, so two calls can be compared with == whatever order the server stores rows in. A
    // step that writes to another table isn't noticed here unless the table is added.
    Rows all;
    for (const char* sql : {"SELECT * FROM MY_VERSION ORDER BY NUMBER_VER", "SELECT * FROM MY_PARAM ORDER BY KOD",
                            "SELECT * FROM PRINT_SPISOK ORDER BY KOD", "SELECT * FROM PRINT_FORMS ORDER BY KOD",
                            "SELECT * FROM PRINT_VARIABLES ORDER BY KOD"})
        for (auto& row : t.rows(sql)) all.push_back(std::move(row));
    return all;
}

// The parameter is the version the old database starts from; each value runs as a test of its own,
// with its own database.
class UpgradeFrom : public ::testing::TestWithParam<int> {};

// The Must: whatever version a database comes from, it ends with exactly the
// definitions of a new database.
TEST_P(UpgradeFrom, EndsWithTheDefinitionsOfANewDatabase) {
    const int version = GetParam();
    test::TempDatabase t = OldDatabase(version);
    test::TempFolder folder;
    test::DataModule dm(t.db());
    // Checks the starting point itself: if the old schema had another version, the steps expected
    // below would be the wrong ones.
    ASSERT_EQ(dm.Version(), version);

    test::RecordingHost host;
    const core::schema::upgrade::Result r = core::schema::upgrade::Upgrade(dm.Context(folder.path()), host, version);

    EXPECT_EQ(r.outcome, core::schema::upgrade::Outcome::Done) << r.error;
    // The version is checked twice, in the result handed to the caller and as read back from the
    // database.
    EXPECT_EQ(r.version, 59);
    EXPECT_EQ(dm.Version(), 59);
    // One question covers the whole run, however many steps follow. Fatal, because the next line
    // reads the first question.
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].caption, "Обновление версии");
    EXPECT_EQ(host.started, StepsAfter(version));
    EXPECT_TRUE(host.errors.empty());
    // An empty difference means equal dumps; otherwise the failure message prints what differs.
    EXPECT_EQ(test::MetadataDifference(NewDatabaseMetadata(), test::DumpMetadata(t.db())), "");

    // The start-up goes on in the same attachment and read transaction.
    db::Query q(t.db(), dm.TransactionRead);
    // The columns must be readable through the data module that was there before the upgrade,
    // without reconnecting.
    q.SQL.Add("SELECT TIP, NACENKA_NAME, STATUS_PERSON FROM PERSON");
    EXPECT_NO_THROW(q.Open());
}

// 24 and 29 lie on both sides of the jump made by the step for 25. 4, 45 and 56 stand right before
// steps 5, 46 and 57, which have tests of their own below, and from 58 a single step is left.
INSTANTIATE_TEST_SUITE_P(Versions, UpgradeFrom, ::testing::Values(1, 4, 24, 29, 45, 56, 58));

// Both lists are beginnings, not whole runs, so the cases from 24 and 29 stay short although their
// upgrades go on to 59.
struct PathCase {
    int from;
    std::vector<int> firstSteps;      // the steps that run first
    std::vector<int> versionsAfter;   // MY_VERSION rows from `from` on, at most these many
};

TEST(UpgradePath, RunsTheStepsAfterTheVersionAndWritesTheirRows) {
    const PathCase cases[] = {
        // The step for 25 leaves the database at 29; nothing is written for 25 to 28.
        {24, {25, 30, 31}, {24, 29, 30, 31}},
        {29, {30, 31}, {29, 30, 31}},
        {58, {59}, {58, 59}},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from));
        test::TempDatabase t = OldDatabase(c.from);
        test::TempFolder folder;
        test::DataModule dm(t.db());
        test::RecordingHost host;
        ASSERT_TRUE(core::schema::upgrade::UpgradeDatabase(dm.Context(folder.path()), host, c.from));

        // Guards the next line, where begin() plus a count beyond the end would be undefined.
        ASSERT_GE(host.started.size(), c.firstSteps.size());
        EXPECT_EQ(std::vector<int>(host.started.begin(), host.started.begin() + c.firstSteps.size()), c.firstSteps);
        EXPECT_EQ(host.questions.size(), 1u);
        // The starting version's own row is included. From 24 the rows begin 24, 29, which shows
        // that nothing was written for 25 to 28.
        Rows versions = t.rows("SELECT NUMBER_VER FROM MY_VERSION WHERE NUMBER_VER >= " + std::to_string(c.from) +
                               " ORDER BY NUMBER_VER");
        // Cuts the rows to the expected length: from 24 only the first four are compared. The min
        // keeps resize from padding a list that is too short with empty rows; such a list stays
        // short and fails the comparison.
        versions.resize(std::min(versions.size(), c.versionsAfter.size()));
        Rows want;
        for (int v : c.versionsAfter) want.push_back({std::to_string(v)});
        EXPECT_EQ(versions, want);
    }
}

TEST(UpgradePath, CancelLeavesTheDatabaseAsItWas) {
    test::TempDatabase t = OldDatabase(45);
    test::TempFolder folder;
    // Definitions and rows are both recorded, because steps change both.
    const std::string before = test::DumpMetadata(t.db());
    const Rows contents = Contents(t);

    test::DataModule dm(t.db());
    test::RecordingHost host;
    // The host now answers the confirmation with no.
    host.answer = false;
    const core::schema::upgrade::Result r = core::schema::upgrade::Upgrade(dm.Context(folder.path()), host, 45);

    EXPECT_EQ(r.outcome, core::schema::upgrade::Outcome::Cancelled);
    // The short form reports a cancel as false, as it does a failure, so its caller can't tell
    // them apart. It also asks again, which makes two questions in all.
    EXPECT_FALSE(core::schema::upgrade::UpgradeDatabase(dm.Context(folder.path()), host, 45));
    ASSERT_EQ(host.questions.size(), 2u);
    EXPECT_EQ(host.questions[0].caption, core::schema::upgrade::kConfirmCaption);
    EXPECT_EQ(host.questions[0].text, core::schema::upgrade::kConfirmText);
    // The question comes before any step, so a refusal leaves nothing to roll back.
    EXPECT_TRUE(host.started.empty());
    EXPECT_EQ(test::MetadataDifference(before, test::DumpMetadata(t.db())), "");
    EXPECT_EQ(Contents(t), contents);
    EXPECT_EQ(dm.Version(), 45);
}

// A step that fails is rolled back whole, its error is shown and the caller
// learns to keep the program locked; the next start goes on from the last
// version written, once the cause is gone.
TEST(UpgradeFailure, RollsTheStepBackAndTheNextStartCompletes) {
    // In each case `from` must be the version right before `failingStep`. With an earlier start,
    // good steps would be committed first, and the checks for no commits and an unchanged version
    // would fail.
    struct Case {
        const char* what;
        int from;
        int failingStep;
        const char* obstacle;          // made before the first start
        const char* removal;           // undone before the next
        bool noSpreadsheet;            // step 5 finds no spreadsheet program the first time
        const char* errorMentions;
    };
    // The obstacle for step 46 is a KASSA_SUMMA column that is already there when the step's own
    // statement comes to that name, and the error must mention it. Step 5 needs no change in the
    // database, so its obstacle and removal are null.
    const Case cases[] = {
        // Step 46 fails on its fourth statement, after KASSA and SUMMA_NACENKA were dropped.
        {"step 46", 45, 46, "ALTER TABLE ZAKAZ ADD KASSA_SUMMA INTEGER", "ALTER TABLE ZAKAZ DROP KASSA_SUMMA", false,
         "KASSA_SUMMA"},
        {"step 5", 4, 5, nullptr, nullptr, true, "Excel.Application"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDatabase t = OldDatabase(c.from);
        // Done before the dump below is taken; the other way round, the added column itself would
        // count as a difference after the rollback.
        if (c.obstacle) t.exec(c.obstacle);
        test::TempFolder folder;
        const std::string before = test::DumpMetadata(t.db());
        const Rows contents = Contents(t);

        test::RecordingHost host;
        {
            // The first start has its own data module, gone before the obstacle is removed. The
            // second start makes a new one, as a restarted program would.
            test::DataModule dm(t.db());
            core::schema::upgrade::UpgradeContext ctx = dm.Context(folder.path());
            // No class of that ProgID is registered in this test program.
            if (c.noSpreadsheet) ctx.MakeWorkbook = nullptr;
            EXPECT_FALSE(core::schema::upgrade::UpgradeDatabase(ctx, host, c.from));
            ASSERT_EQ(host.errors.size(), 1u);
            EXPECT_NE(host.errors[0].find(c.errorMentions), std::string::npos) << host.errors[0];
            // The failing step is the only one started: the run stops there and doesn't go on to
            // the next.
            EXPECT_EQ(host.started, std::vector<int>{c.failingStep});
            EXPECT_TRUE(host.committed.empty());
            EXPECT_EQ(dm.Version(), c.from);
        }
        EXPECT_EQ(test::MetadataDifference(before, test::DumpMetadata(t.db())), "");
        EXPECT_EQ(Contents(t), contents);

        // For step 5 there is nothing to undo. The new data module's context brings its workbook
        // maker back, and that takes away the cause.
        if (c.removal) t.exec(c.removal);
        test::DataModule dm(t.db());
        test::RecordingHost next;
        // The version now comes from the database, not from the table of cases: what the rolled
        // back run left stored must be enough to go on.
        const core::schema::upgrade::Result r = core::schema::upgrade::Upgrade(dm.Context(folder.path()), next, dm.Version());
        EXPECT_EQ(r.outcome, core::schema::upgrade::Outcome::Done) << r.error;
        // The failed step runs again from its beginning, since none of its work was kept.
        EXPECT_EQ(next.started.front(), c.failingStep);
        EXPECT_EQ(test::MetadataDifference(NewDatabaseMetadata(), test::DumpMetadata(t.db())), "");
    }
}

TEST(UpgradeFailure, Step46FailureKeepsTheTotalsProceduresDeactivated) {
    test::TempDatabase t = OldDatabase(45);
    // The same obstacle as in the table above, so the step fails after it has dropped two columns.
    t.exec("ALTER TABLE ZAKAZ ADD KASSA_SUMMA INTEGER");
    test::TempFolder folder;
    test::DataModule dm(t.db());
    test::RecordingHost host;
    ASSERT_EQ(core::schema::upgrade::Upgrade(dm.Context(folder.path()), host, 45).failedStep, 46);

    for (const char* proc : {"UPDATE_LS", "UPDATE_ACTIVE_SMENA"}) {
        // Firebird stores unquoted names in upper case, so the names are given that way. The
        // catalog pads them with spaces, which the = of SQL ignores.
        const Rows src = t.rows(std::string("SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = '") +
                                proc + "'");
        ASSERT_EQ(src.size(), 1u);
        // EXIT ends a Firebird procedure where it stands; its presence in the stored source is
        // taken as the sign that the procedure is still switched off.
        EXPECT_NE(src[0][0].find("EXIT;"), std::string::npos) << proc;
    }
    const std::string zakaz = test::DumpColumns(t.db(), "ZAKAZ");
    // The space after each name is part of the search. Without it, "ZAKAZ.KASSA" would also match
    // the KASSA_SUMMA column added above, and the check would pass with KASSA gone. The two
    // dropped columns must be back, and NACENKA must not have stayed.
    EXPECT_NE(zakaz.find("column ZAKAZ.KASSA "), std::string::npos);
    EXPECT_NE(zakaz.find("column ZAKAZ.SUMMA_NACENKA "), std::string::npos);
    EXPECT_EQ(zakaz.find("column ZAKAZ.NACENKA "), std::string::npos);
}

// --- the version -------------------------------------------------------------------

TEST(SchemaVersion, IsTheHighestRowAndOnlyCurrentPassesTheCheck) {
    test::TempDatabase t = OldDatabase(1);
    test::DataModule dm(t.db());
    EXPECT_EQ(core::schema::upgrade::ReadSchemaVersion(t.db(), dm.TransactionRead), 1);
    EXPECT_TRUE(core::schema::upgrade::BelowCurrentVersion(t.db(), dm.TransactionRead));

    // The row for version 1 remains, so the reading has to pick the highest number from several
    // rows.
    t.exec("INSERT INTO MY_VERSION (NUMBER_VER, NAME_VER, OPIS) VALUES (59, '5.7.10 Retail', '')");
    // A row without a number must neither hide the 59 nor make the version unknown.
    t.exec("INSERT INTO MY_VERSION (NUMBER_VER, NAME_VER, OPIS) VALUES (NULL, 'x', '')");
    // A new data module after each change, so that the reading doesn't depend on what a
    // transaction begun earlier can see.
    test::DataModule again(t.db());
    EXPECT_EQ(core::schema::upgrade::ReadSchemaVersion(t.db(), again.TransactionRead), 59);
    EXPECT_FALSE(core::schema::upgrade::BelowCurrentVersion(t.db(), again.TransactionRead));

    t.exec("DELETE FROM MY_VERSION");
    test::DataModule empty(t.db());
    // An empty table gives no version rather than 0, and no version still counts as below the
    // current one.
    EXPECT_EQ(core::schema::upgrade::ReadSchemaVersion(t.db(), empty.TransactionRead), std::nullopt);
    EXPECT_TRUE(core::schema::upgrade::BelowCurrentVersion(t.db(), empty.TransactionRead));

    // The comparison looks downward only: 58 is below, while 60 is not, just like 59.
    for (const auto& [version, below] : std::map<int, bool>{{1, true}, {58, true}, {59, false}, {60, false}})
        EXPECT_EQ(core::schema::upgrade::BelowCurrentVersion(version), below) << version;
}

TEST(SchemaVersion, AnUnknownVersionIsRefusedWithoutAsking) {
    test::TempDatabase t = OldDatabase(1);
    t.exec("DELETE FROM MY_VERSION");
    test::TempFolder folder;
    test::DataModule dm(t.db());
    const Rows contents = Contents(t);
    // Neither zero nor a negative number is taken as "run all steps": the upgrade ends as failed,
    // with one error shown and no question.
    for (int version : {0, -3}) {
        test::RecordingHost host;
        const core::schema::upgrade::Result r = core::schema::upgrade::Upgrade(dm.Context(folder.path()), host, version);
        EXPECT_EQ(r.outcome, core::schema::upgrade::Outcome::Failed);
        EXPECT_TRUE(host.questions.empty());
        EXPECT_EQ(host.errors.size(), 1u);
    }
    EXPECT_EQ(Contents(t), contents);

    test::RecordingHost host;
    // Already at the current version: there is nothing to do, which counts as success, and the
    // user isn't asked.
    EXPECT_TRUE(core::schema::upgrade::UpgradeDatabase(dm.Context(folder.path()), host, 59));
    EXPECT_TRUE(host.questions.empty());
}

// --- rows the steps write -------------------------------------------------------------

class UpgradedFromVersion1 : public ::testing::Test {
protected:
    // Runs before each test, so each one pays for a whole upgrade from 1 to 59 and may change its
    // database freely. If the ASSERT fails here, Google Test skips the test body. The data module
    // is local, so it is gone before the body starts.
    void SetUp() override {
        test::DataModule dm(t.db());
        const core::schema::upgrade::Result r = core::schema::upgrade::Upgrade(dm.Context(folder.path()), host, 1);
        ASSERT_EQ(r.outcome, core::schema::upgrade::Outcome::Done) << r.error;
    }
    // The members outlive SetUp: the tests read the database, the workbook left in the folder and
    // what the host recorded during the upgrade.
    test::TempDatabase t = OldDatabase(1);
    test::TempFolder folder;
    test::RecordingHost host;
};

TEST_F(UpgradedFromVersion1, EveryTemplateOfTheNamedListsGetsOneSetOfVariables) {
    // Per template, in the order the steps add them; list 4 has no template.
    const std::map<std::string, std::vector<std::string>> want = {
        {"1", {}},
        {"2", {"kassa", "dateopen", "timeopen", "dateclose", "timeclose", "numberz", "stolik", "pred",
               "nacenka_summa", "nacenka_name", "summa-skidka", "FIO-LS", "SkidkaSummaZakaz"}},
        {"3", {"kassa", "name", "dateopen", "timeopen", "dateclose", "timeclose", "numberz", "stolik", "pred",
               "nacenka_summa", "nacenka_name", "summa-skidka", "FIO-LS"}},
        {"5", {"nacenka_summa", "itogi_kassa", "chek_summa_kolvo", "chek_summa_summa", "chek_summa_check",
               "chek_only_kolvo", "chek_only_summa", "SkidkaSumma"}},
        {"6", {"oficiant", "num_z", "num", "name", "kolvo", "gruppa"}},
    };
    // KOD selects the template and KOD_SPISKA the list whose variables are expected. A template of
    // a list that isn't in the map makes at() throw, which fails the test.
    const Rows forms = t.rows("SELECT KOD, KOD_SPISKA FROM PRINT_FORMS ORDER BY KOD");
    ASSERT_EQ(forms.size(), 6u);
    for (const auto& form : forms) {
        SCOPED_TRACE("template " + form[0]);
        std::vector<std::string> names;
        for (const auto& r : t.rows("SELECT NAMEVAR FROM PRINT_VARIABLES WHERE KOD_FORMA = " + form[0] + " ORDER BY KOD"))
            names.push_back(r[0]);
        // The version-1 templates of list 2 differ only in the kassa row of the first.
        std::vector<std::string> expected = want.at(form[1]);
        // Template 503 had no "kassa" row at version 1 and the steps don't add one. Dropping the
        // first name leaves 12 of the 13 expected for list 2.
        if (form[0] == "503") expected.erase(expected.begin());
        EXPECT_EQ(names, expected);
    }
    // Lists without templates get nothing, and only one set each.
    EXPECT_EQ(t.rows("SELECT COUNT(*) FROM PRINT_VARIABLES WHERE NAMEVAR = 'ls'"), (Rows{{"0"}}));
    // One for each template of list 2 and one for the single template of list 3; a step that added
    // the variable twice would raise the count.
    EXPECT_EQ(t.rows("SELECT COUNT(*) FROM PRINT_VARIABLES WHERE NAMEVAR = 'FIO-LS'"),
              (Rows{{std::to_string(test::kList2Templates + 1)}}));
}

TEST_F(UpgradedFromVersion1, AddedVariablesCarryTheirTextsAndPlaces) {
    // Template 502 is the one of list 2 with a "kassa" row of its own. The result follows KOD, the
    // order of insertion, not the order of the names in the IN list.
    EXPECT_EQ(t.rows("SELECT NAME, LOCATION, ENABLED, STATIC_TYPE, TEXT_STATIC FROM PRINT_VARIABLES"
                     " WHERE KOD_FORMA = 502 AND NAMEVAR IN ('pred', 'summa-skidka', 'stolik', 'kassa') ORDER BY KOD"),
              (Rows{{"Касса", "4", "1", test::kNull, test::kNull},
                    {"Чей заказ (столик)", "3", "0", "0", test::kNull},
                    {"Предварительный заказ", "3", "0", "1", "Предварительный заказ"},
                    {"Cумма минус скидка", "4", "0", "0", test::kNull}}));
    EXPECT_EQ(t.rows("SELECT NAME FROM PRINT_VARIABLES WHERE NAMEVAR = 'chek_summa_check'"),
              (Rows{{"Cумма чеков зак. закрытых суммой"}}));
}

TEST_F(UpgradedFromVersion1, Step5AddsTheKitchenListWithItsSampleTemplate) {
    const std::filesystem::path file = folder.path() / "1SECTION.xls";
    ASSERT_TRUE(std::filesystem::exists(file));
    // These are the bytes the test context's workbook maker writes; the same bytes must be in
    // SHABLON, checked below.
    EXPECT_EQ(shell::read_file(file), test::kPlaceholderWorkbook);
    // The host collected notices over the whole way from 1 to 59, so this also shows that no other
    // step gave one.
    EXPECT_EQ(host.notices,
              std::vector<std::string>{"Добавлена возможность печати на принтеры секции и новый шаблон для этой печатной формы !"});

    EXPECT_EQ(t.rows("SELECT NAME_SPISOK FROM PRINT_SPISOK WHERE KOD_SPISOK = 6"), (Rows{{"Печать секций"}}));
    EXPECT_EQ(t.rows("SELECT OBRAZ, NAME_SHABLON, HEAD_YX, TAIL_YX, START_LINE, END_LINE, UNICNAME, SETKA, DEFAUL,"
                     " SHABLON FROM PRINT_FORMS WHERE KOD_SPISKA = 6"),
              (Rows{{"1", "Образец", "C3", "C4", "A", "C", "11", "0", "1", std::string(test::kPlaceholderWorkbook)}}));
    // The five variables of step 5 are enabled. "gruppa" comes last and disabled, as a later step
    // adds it.
    EXPECT_EQ(t.rows("SELECT V.NAMEVAR, V.NAME, V.TEXT_BEFORE_VALUE, V.ENABLED FROM PRINT_VARIABLES V"
                     " JOIN PRINT_FORMS F ON F.KOD = V.KOD_FORMA WHERE F.KOD_SPISKA = 6 ORDER BY V.KOD"),
              (Rows{{"oficiant", "Кто обслуживает", test::kNull, "1"},
                    {"num_z", "Номер заказа", "Заказ №", "1"},
                    {"num", "Номер по прядку", test::kNull, "1"},
                    {"name", "Наименование блюда", test::kNull, "1"},
                    {"kolvo", "Количество", test::kNull, "1"},
                    {"gruppa", "Наименование группы", test::kNull, "0"}}));
}

// A database created new gets the same sample as an upgraded one.
TEST_F(UpgradedFromVersion1, ANewDatabaseGetsTheSameKitchenSample) {
    // The KOD numbers are used for joining and sorting but not selected, since the two databases
    // may number the same rows differently.
    const char* const sample[] = {
        "SELECT NAME_SPISOK FROM PRINT_SPISOK WHERE KOD_SPISOK = 6",
        "SELECT OBRAZ, NAME_SHABLON, HEAD_YX, TAIL_YX, START_LINE, END_LINE, SETKA, DEFAUL, ZOOM, UNICNAME, SHABLON"
        " FROM PRINT_FORMS WHERE KOD_SPISKA = 6",
        "SELECT V.NAMEVAR, V.NAME, V.OPIS, V.ENABLED, V.LOCATION, V.X_START, V.X_END, V.STATIC_TYPE, V.TEXT_STATIC,"
        " V.TEXT_BEFORE_VALUE, V.TEXT_AFTER_VALUE, V.MERGEE, V.WRAPP, V.MY_HORIZONTAL_ALIGNMENT,"
        " V.HORIZONTAL_ALIGNMENT, V.MY_FONT, V.FONT_NAME, V.FONT_SIZE, V.FONT_BOLD, V.FONT_ITALIC, V.FONT_UNDERLINE,"
        " V.SETKA FROM PRINT_VARIABLES V JOIN PRINT_FORMS F ON F.KOD = V.KOD_FORMA WHERE F.KOD_SPISKA = 6 ORDER BY V.KOD",
    };
    test::TempDatabase fresh(test::TempDatabaseOptions().WithSchema(core::schema::Apply));
    // A folder of its own, so that the file check at the end can't be met by the workbook the
    // fixture's upgrade wrote.
    test::TempFolder newFolder;
    {
        test::DataModule dm(fresh.db());
        // core::schema::Apply doesn't bring the sample by itself: were it already there, this call
        // would double the rows and the comparison would fail.
        core::schema::upgrade::AddSectionSample(dm.Context(newFolder.path()));
    }
    for (const char* sql : sample) EXPECT_EQ(fresh.rows(sql), t.rows(sql)) << sql;
    EXPECT_TRUE(std::filesystem::exists(newFolder.path() / "1SECTION.xls"));
}

TEST_F(UpgradedFromVersion1, SettingsRowsOfTheSteps) {
    const core::schema::upgrade::DirectPrintTexts d = test::DesignTexts();
    // Apart from the three names left out, the list must be complete and in order of insertion, so
    // a new setting written by a step has to be added here. The head and tail texts go to
    // MEMO_PARAM, the other design texts to STRING_PARAM and the numbers to INTEGER_PARAM.
    EXPECT_EQ(t.rows("SELECT NAME_PARAM, INTEGER_PARAM, STRING_PARAM, MEMO_PARAM FROM MY_PARAM"
                     " WHERE NAME_PARAM NOT IN ('ONLY_MEROV', 'NAME_RUB', 'NAME_KOP') ORDER BY KOD"),
              (Rows{{"DAYS", "60", test::kNull, test::kNull},
                    {"PERIOD", "0", test::kNull, test::kNull},
                    {"LS_ONLY_CARD", "0", test::kNull, test::kNull},
                    {"MY_ZAKAZ", "1", test::kNull, test::kNull},
                    {"print_del_str", "0", test::kNull, test::kNull},
                    {"del_str_ns", "0", test::kNull, test::kNull},
                    {"my_language", "0", test::kNull, test::kNull},
                    {"nacenka", "0", " Без наценки", test::kNull},
                    {"timealarm", "5", test::kNull, test::kNull},
                    {"DisZakNac", test::kNull, d.ZakNac, test::kNull},
                    {"DisZakSkid", test::kNull, d.ZakSkid, test::kNull},
                    {"DisZakItog", test::kNull, d.ZakItog, test::kNull},
                    {"DisZakHead", test::kNull, test::kNull, d.ZakHead},
                    {"DisZakTail", test::kNull, test::kNull, d.ZakTail},
                    {"DisZakTab", test::kNull, d.ZakTab, test::kNull},
                    {"DisZakTabE", "1", test::kNull, test::kNull},
                    {"DisMenuHead", test::kNull, test::kNull, d.MenuHead},
                    {"DisMenuTail", test::kNull, test::kNull, d.MenuTail},
                    {"DisMenuTab", test::kNull, d.MenuTab, test::kNull}}));
}

TEST_F(UpgradedFromVersion1, VersionRowsOfEveryStep) {
    const Rows rows = t.rows("SELECT NUMBER_VER, NAME_VER, OPIS FROM MY_VERSION ORDER BY NUMBER_VER");
    // One row for each step and one for version 1, which was there before. The step for 25 also
    // writes a single row, numbered 29.
    ASSERT_EQ(rows.size(), core::schema::upgrade::detail::Steps().size() + 1);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"2", "5.0.1 Alfa",
                                                 "Добавление параметров: 1. Лицевые счета прикрепляются только по "
                                                 "карточкам.  2. Накопительные скидки можно учитывать за период"}));
    // Index and version differ by one here, but this doesn't hold beyond the jump from 24 to 29.
    EXPECT_EQ(rows[11], (std::vector<std::string>{"12", "5.2.11 Retail", "Триггер \"Перед вставкой\" для таблицы MY_LOG"}));
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"59", "5.7.10 Retail",
                                                     "22/05/2014 Добавление в формы печати заказа со скидкой поля наценки суммой"}));
    EXPECT_EQ(host.committed.back(), 59);
}

// --- step 57 -----------------------------------------------------------------------------

std::string StringParamLine(test::TempDatabase& t) {
    // Returns the one line of the dump that describes STRING_PARAM. The space at the end of the
    // searched text keeps STRING_PARAM_WIN1251 from matching. On a last line without a line break,
    // the count becomes huge and substr simply stops at the end of the text.
    const std::string cols = test::DumpColumns(t.db(), "MY_PARAM");
    const auto at = cols.find("column MY_PARAM.STRING_PARAM ");
    return at == std::string::npos ? std::string() : cols.substr(at, cols.find('\n', at) - at);
}

// The settings' texts are stored without a character set before step 57 and
// must read the same after it, whether the step runs at once or resumes after
// its first commit.
TEST(Step57, MovesTheSettingsTextsIntoWin1251AndResumes) {
    for (const bool interrupted : {false, true}) {
        SCOPED_TRACE(interrupted ? "resumed" : "at once");
        test::TempDatabase t = OldDatabase(56);
        // One plain ASCII text and one with Cyrillic, Ё, №, a long dash and angle quotes, which
        // all exist in WIN1251. A wrong conversion could leave the first intact and still spoil
        // the second.
        t.exec("INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM) VALUES ('iptable', '192.168.0.7')");
        t.exec("INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM) VALUES ('Шапка', 'Ёлка № 5 — «кафе»')");
        const Rows before = t.rows("SELECT KOD, NAME_PARAM, STRING_PARAM FROM MY_PARAM ORDER BY KOD");
        // Makes sure that the old column really has no character set (cs=0); otherwise there would
        // be nothing to convert and the test would prove nothing.
        ASSERT_NE(StringParamLine(t).find(" cs=0 "), std::string::npos) << StringParamLine(t);
        // Imitates a run that stopped after its first commit: the new column exists, but the texts
        // are still in the old one. The step has to go on from there and not fail on adding the
        // column again.
        if (interrupted)
            t.exec("ALTER TABLE MY_PARAM ADD STRING_PARAM_WIN1251 VARCHAR(250) CHARACTER SET WIN1251 COLLATE WIN1251");

        test::TempFolder folder;
        test::DataModule dm(t.db());
        test::RecordingHost host;
        // The streamed errors.at(0) is evaluated only if the assertion fails, so an empty error
        // list does no harm on success.
        ASSERT_TRUE(core::schema::upgrade::UpgradeDatabase(dm.Context(folder.path()), host, 56)) << host.errors.at(0);

        // `before` is sorted by KOD, so its last row holds the highest number. Rows that the steps
        // add later get higher ones and stay out of the comparison.
        EXPECT_EQ(t.rows("SELECT KOD, NAME_PARAM, STRING_PARAM FROM MY_PARAM WHERE KOD <= " + before.back()[0] +
                         " ORDER BY KOD"),
                  before);
        // Compares the table's column definitions with those of a new database, which lives just
        // as long as the lambda. This also settles the full column name; the position check below
        // cuts the catalog's space-padded name to the 12 letters of STRING_PARAM.
        EXPECT_EQ(test::DumpColumns(t.db(), "MY_PARAM"), [] {
            test::TempDatabase fresh(test::TempDatabaseOptions().WithSchema(core::schema::Apply));
            return test::DumpColumns(fresh.db(), "MY_PARAM");
        }());
        // The text keeps its place among the columns.
        EXPECT_EQ(t.rows("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'MY_PARAM'"
                         " ORDER BY RDB$FIELD_POSITION")[3][0].substr(0, 12),
                  "STRING_PARAM");
    }
}

}  // namespace
