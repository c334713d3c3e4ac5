// Step 5 on the real spreadsheet program: "Excel.Application" on
// LibreOffice saves a workbook that LibreOffice opens again.

#include <gtest/gtest.h>

#include "core/schema/upgrade/Upgrade.h"
#include "platform/office/classes.h"
#include "platform/office/libreoffice.h"
#include "platform/shell/files.h"
#include "tests/core/upgrade/old_database.h"
#include "tests/platform/office/office_test_support.h"

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new office_test::LibreOfficeEnvironment);

TEST(SectionWorkbookOnLibreOffice, Step5StoresARealWorkbook) {
    office::register_office_classes();
    test::TempDatabase t(test::TempDatabaseOptions().WithSchema(test::OldSchema(4)));
    test::TempFolder folder;
    test::DataModule dm(t.db());
    upgrade::UpgradeContext ctx = dm.Context(folder.path());
    ctx.MakeWorkbook = nullptr;  // through the spreadsheet program
    test::RecordingHost host;
    const upgrade::Result r = upgrade::RunSteps(ctx, host, 4, 5);
    ASSERT_EQ(r.outcome, upgrade::Outcome::Done) << r.error;

    const std::filesystem::path file = folder.path() / "1SECTION.xls";
    const std::string bytes = shell::read_file(file);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));  // a compound document
    EXPECT_EQ(t.rows("SELECT SHABLON FROM PRINT_FORMS WHERE KOD_SPISKA = 6"), (test::Rows{{bytes}}));

    auto doc = office::libreoffice().load(office_test::file_url(file.string()), {{"Hidden", true}});
    EXPECT_GE(doc->sheet_count(), 2);
    EXPECT_EQ(doc->cell({0, 0, 2}).text, "№");
    EXPECT_EQ(doc->cell({0, 1, 2}).text, "Наименование блюда");
    EXPECT_EQ(doc->cell({0, 2, 2}).text, "Кол-во");
    doc->close();
}

TEST(SectionWorkbookOnLibreOffice, AWorkbookThatCannotBeSavedFailsTheStep) {
    office::register_office_classes();
    test::TempFolder folder;
    // A file stands where the folder should be.
    shell::write_file_atomic(folder.path() / "not a folder", "x");
    EXPECT_ANY_THROW(upgrade::MakeSectionWorkbook(folder.path() / "not a folder" / "1SECTION.xls"));
    EXPECT_EQ(shell::read_file(folder.path() / "not a folder"), "x");
}

}  // namespace
