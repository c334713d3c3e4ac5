// The sample kitchen-section workbook of step 5, made through the
// spreadsheet program's automation (here its recording fake).

#include <gtest/gtest.h>

#include <algorithm>

#include "core/schema/upgrade/Upgrade.h"
#include "platform/office/classes.h"
#include "platform/office/memory_document.h"
#include "tests/core/upgrade/old_database.h"

namespace {

// Row and column count from zero, so the title in A3 is asked for as (2, 0). A cell missing from
// the sheet's map gives an empty string, and a missing title then fails as a plain text mismatch.
std::string text(const office::MemorySheet& sheet, int row, int col) {
    const auto it = sheet.cells.find({row, col});
    return it == sheet.cells.end() ? std::string() : it->second.content.text;
}

// `want` appears in `journal` in this order, with anything in between.
bool in_order(const std::vector<std::string>& journal, const std::vector<std::string>& want) {
    // The search moves only forward and steps past each match, so one journal line can't serve two
    // wanted entries: journal {A, B} does not satisfy {A, A}. An empty `want` gives true.
    auto at = journal.begin();
    for (const std::string& w : want) {
        at = std::find(at, journal.end(), w);
        if (at == journal.end()) return false;
        ++at;
    }
    return true;
}

TEST(SectionWorkbook, HasTheColumnTitlesOnRow3AndASecondSheet) {
    // Made before the call under test, so that the CreateObject inside it is answered and recorded
    // by the fake.
    office::FakeOffice fake;
    test::TempFolder folder;
    const std::filesystem::path file = folder.path() / "1SECTION.xls";
    core::schema::upgrade::MakeSectionWorkbook(file);

    const std::vector<std::string> journal = fake.journal();
    // Order matters here: the three ColumnWidth lines belong to the column named just before each,
    // alerts are off before saving so that no prompt can stop an unattended run, and Quit comes
    // after the copy is saved.
    EXPECT_TRUE(in_order(journal, {
                                      R"(CreateObject("Excel.Application"))",
                                      R"(Application.DisplayAlerts := False)",
                                      R"(Workbooks.Add)",
                                      R"(Workbook.Worksheets(1))",
                                      R"(Worksheet.Columns(1))",
                                      R"(Range.ColumnWidth := 4.2)",
                                      R"(Worksheet.Columns(2))",
                                      R"(Range.ColumnWidth := 64)",
                                      R"(Worksheet.Columns(4))",
                                      R"(Range.ColumnWidth := 8.5)",
                                      R"(Worksheet.Range("A3"))",
                                      R"(Range.Value := "№")",
                                      R"(Worksheet.Range("B3"))",
                                      R"(Range.Value := "Наименование блюда")",
                                      R"(Worksheet.Range("C3"))",
                                      R"(Range.Value := "Кол-во")",
                                      R"(Worksheet.Range("A3:C3"))",
                                      R"(Range.Borders)",
                                      R"(Borders.LineStyle := 1)",
                                      R"(Borders.Weight := 2)",
                                      R"(Borders.ColorIndex := 0)",
                                      "Workbook.SaveCopyAs(\"" + file.string() + "\")",
                                      R"(Application.Quit)",
                                  }))
        << ::testing::PrintToString(journal);

    // The fake finds a saved workbook by its URL, hence the prefix. This checks the stored result,
    // where the journal shows just the calls.
    const office::MemoryWorkbook book = fake.office().file("file://" + file.string());
    // Fatal, because the lines below index the first sheet.
    ASSERT_GE(book.sheets.size(), 2u);
    EXPECT_EQ(text(book.sheets[0], 2, 0), "№");
    EXPECT_EQ(text(book.sheets[0], 2, 1), "Наименование блюда");
    EXPECT_EQ(text(book.sheets[0], 2, 2), "Кол-во");
}

}  // namespace
