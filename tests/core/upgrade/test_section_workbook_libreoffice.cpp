// Step 5 on the real spreadsheet program: "Excel.Application" on
// LibreOffice saves a workbook that LibreOffice opens again.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/schema/upgrade/Upgrade.h"
#include "platform/office/classes.h"
#include "platform/office/libreoffice.h"
#include "platform/shell/files.h"
#include "tests/core/upgrade/metadata.h"
#include "tests/core/upgrade/old_database.h"
#include "tests/platform/office/office_test_support.h"

namespace {

// Google Test takes ownership of the environment and deletes it, so nobody may delete it here.
// Being initialised at namespace scope, it is registered before the tests run.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new office_test::LibreOfficeEnvironment);

TEST(SectionWorkbookOnLibreOffice, Step5StoresARealWorkbook) {
    // Needed before the step runs: it makes "Excel.Application" known in this process.
    office::register_office_classes();
    test::TempDatabase t(test::TempDatabaseOptions().WithSchema(test::OldSchema(4)));
    test::TempFolder folder;
    test::DataModule dm(t.db());
    core::schema::upgrade::UpgradeContext ctx = dm.Context(folder.path());
    // The context from DataModule otherwise writes placeholder bytes, as the upgrade tests expect.
    ctx.MakeWorkbook = nullptr;  // through the spreadsheet program
    test::RecordingHost host;
    const core::schema::upgrade::Result r = core::schema::upgrade::RunSteps(ctx, host, 4, 5);
    ASSERT_EQ(r.outcome, core::schema::upgrade::Outcome::Done) << r.error;

    const std::filesystem::path file = folder.path() / "1SECTION.xls";
    const std::string bytes = shell::read_file(file);
    // A workbook in the newer zip-based format, saved under the .xls name, would fail here. An
    // empty file fails too, without an exception, since substr from 0 is valid on an empty string.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));  // a compound document
    // The template stored in the database must be byte for byte the file left in the folder.
    EXPECT_EQ(t.rows("SELECT SHABLON FROM PRINT_FORMS WHERE KOD_SPISKA = 6"), (test::Rows{{bytes}}));
    // Five variables, because the run stops after step 5; a full upgrade also has "gruppa" from a
    // later step.
    EXPECT_EQ(t.rows("SELECT V.NAMEVAR FROM PRINT_VARIABLES V JOIN PRINT_FORMS F ON F.KOD = V.KOD_FORMA"
                     " WHERE F.KOD_SPISKA = 6 ORDER BY V.KOD"),
              (test::Rows{{"oficiant"}, {"num_z"}, {"num"}, {"name"}, {"kolvo"}}));

    // Cells are addressed here as sheet, column, row from zero, so {0, 1, 2} is B3. The recording
    // fake's map has row before column.
    auto doc = office::libreoffice().load(office_test::file_url(file.string()), {{"Hidden", true}});
    EXPECT_GE(doc->sheet_count(), 2);
    EXPECT_EQ(doc->cell({0, 0, 2}).text, "№");
    EXPECT_EQ(doc->cell({0, 1, 2}).text, "Наименование блюда");
    EXPECT_EQ(doc->cell({0, 2, 2}).text, "Кол-во");
    doc->close();
}

// A file stands where the program's folder should be, so that nobody can
// save the workbook there, root neither: the spreadsheet program's failure
// fails the step, which is rolled back whole and shown, and the file stays.
TEST(SectionWorkbookOnLibreOffice, AWorkbookThatCannotBeSavedFailsTheStep) {
    office::register_office_classes();
    test::TempDatabase t(test::TempDatabaseOptions().WithSchema(test::OldSchema(4)));
    test::TempFolder folder;
    const std::filesystem::path notAFolder = folder.path() / "not a folder";
    shell::write_file_atomic(notAFolder, "x");
    // Definitions and template rows are both noted before the attempt, so that the rollback can be
    // checked on each.
    const std::string before = test::DumpMetadata(t.db());
    const test::Rows forms = t.rows("SELECT * FROM PRINT_FORMS ORDER BY KOD");

    // The direct call must throw by itself; it gets nothing but a path, so the database stays out
    // of it.
    EXPECT_ANY_THROW(core::schema::upgrade::MakeSectionWorkbook(notAFolder / "1SECTION.xls"));
    test::RecordingHost host;
    {
        // The block ends the data module's life before the database is compared with its earlier
        // state.
        test::DataModule dm(t.db());
        core::schema::upgrade::UpgradeContext ctx = dm.Context(notAFolder);
        ctx.MakeWorkbook = nullptr;  // through the spreadsheet program
        EXPECT_FALSE(core::schema::upgrade::UpgradeDatabase(ctx, host, 4));
        // Step 5 was begun but not committed, and no later step was tried.
        EXPECT_EQ(host.started, std::vector<int>{5});
        EXPECT_TRUE(host.committed.empty());
        EXPECT_EQ(dm.Version(), 4);
    }
    // Shown as the office's refusal to store the file, not as a file missing
    // afterwards.
    ASSERT_EQ(host.errors.size(), 1u);
    const std::string shown = host.errors[0];
    // The fixed beginning is compared exactly. The path after it lies in a temporary folder, so
    // just its end is looked for, with the spaces as %20 because the message names a URL.
    const std::string head = "Обновление базы данных прервано на шаге 5, база данных осталась версии 4:\nне удалось сохранить документ в файл: ";
    EXPECT_EQ(shown.substr(0, head.size()), head) << shown;
    EXPECT_NE(shown.find("/not%20a%20folder/1SECTION.xls"), std::string::npos) << shown;
    EXPECT_EQ(test::MetadataDifference(before, test::DumpMetadata(t.db())), "");
    EXPECT_EQ(t.rows("SELECT * FROM PRINT_FORMS ORDER BY KOD"), forms);
    EXPECT_EQ(shell::read_file(notAFolder), "x");
}

// A database created new carries the same sample, its workbook made the
// same way.
TEST(SectionWorkbookOnLibreOffice, ANewDatabaseHasTheKitchenSample) {
    test::TempFolder folder;
    const std::filesystem::path path = folder.path() / "morvada.fdb";
    const std::string log = (folder.path() / "mkdb.txt").string();
    // The paths are in single quotes for the shell, and both output streams go to the log. A
    // nonzero status ends the test, since there would be no database to open.
    ASSERT_EQ(std::system((std::string(VORLANTO_MKDB) + " '" + path.string() + "' >'" + log + "' 2>&1").c_str()), 0);
    // Status 0 alone isn't enough: the tool must also have printed no warning.
    EXPECT_EQ(shell::read_file(log).find("warning"), std::string::npos) << shell::read_file(log);

    db::Database d(path.string());
    // Set before Open, as the user and the character set belong to the attachment being made.
    d.Params = {"user_name=SYSDBA", "lc_ctype=WIN1251"};
    d.Open();
    const test::Rows forms =
        test::TempDatabase::rows(d, "SELECT NAME_SHABLON, UNICNAME, SHABLON FROM PRINT_FORMS WHERE KOD_SPISKA = 6");
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0][0], "Образец");
    EXPECT_EQ(forms[0][1], "11");
    EXPECT_EQ(forms[0][2].substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    // Six, as after a full upgrade: the five variables of step 5 and "gruppa".
    EXPECT_EQ(test::TempDatabase::rows(d, "SELECT COUNT(*) FROM PRINT_VARIABLES V JOIN PRINT_FORMS F"
                                          " ON F.KOD = V.KOD_FORMA WHERE F.KOD_SPISKA = 6"),
              (test::Rows{{"6"}}));
    EXPECT_EQ(test::TempDatabase::rows(d, "SELECT COUNT(*) FROM PRINT_SPISOK WHERE KOD_SPISOK = 6"), (test::Rows{{"1"}}));
}

}  // namespace
