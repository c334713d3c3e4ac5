// The recording fake of both ProgIDs: the journal of a template fill in
// each dialect, what the fill leaves in the sheet, and the dialects'
// behaviour on the document in memory.

#include <gtest/gtest.h>

#include "platform/automation/classes.h"
#include "platform/office/classes.h"
#include "platform/office/memory_document.h"
#include "tests/platform/office/template_fill.h"

namespace office_test {
namespace {

using automation::ObjectPtr;
using automation::Variant;
using Lines = std::vector<std::string>;

// Holds a FakeOffice that both dialects run against. A test fills the template, compares the
// journal of calls with a full list, and then inspects the workbook kept with the print job. The
// journal shows how the result was reached, the workbook what was reached; a change to the filling
// code may alter the first while the second stays right.
class Fake : public ::testing::Test {
protected:
    // The template is made on the office directly and not through a ProgID, so its making leaves
    // no entries and the journals begin with CreateObject. The Excel test opens it as
    // /templates/11.xls and the other by this URL; both must lead to the same workbook.
    void SetUp() override { make_template(fake_.office(), "file:///templates/11.xls"); }

    // The workbook as it went to the printer.
    office::MemoryWorkbook printed() {
        auto jobs = fake_.office().jobs();
        // Exactly one job is expected. The check is not fatal, so the next line still has to deal
        // with an empty list: it returns an empty workbook, and expect_filled then stops at its
        // count of sheets.
        EXPECT_EQ(jobs.size(), 1u);
        return jobs.empty() ? office::MemoryWorkbook{} : jobs.back().book;
    }
    // Row and column count from 0, so B5 is (4, 1). The cells are stored sparsely, and one that is
    // not there reads as an empty text, the same as a cell without text.
    static std::string text(const office::MemoryWorkbook& b, int sheet, int row, int col) {
        auto it = b.sheets[sheet].cells.find({row, col});
        return it == b.sheets[sheet].cells.end() ? std::string() : it->second.content.text;
    }
    // A missing cell gives -1 and not 0, so it cannot pass for a cell that holds zero. None of the
    // numbers expected here is negative.
    static double number(const office::MemoryWorkbook& b, int sheet, int row, int col) {
        auto it = b.sheets[sheet].cells.find({row, col});
        return it == b.sheets[sheet].cells.end() ? -1.0 : it->second.content.number;
    }
    // What both dialects must leave: the header, one table row with its
    // values, the end block right below it with the end value, sheet 2 empty.
    void expect_filled(const office::MemoryWorkbook& b, bool date_as_number) {
        // Fatal, because both sheets are indexed below. It leaves this helper only, and the test
        // that called it goes on.
        ASSERT_EQ(b.sheets.size(), 2u);
        EXPECT_EQ(text(b, 0, 0, 0), "Кафе «Ромашка»");
        EXPECT_EQ(text(b, 0, 1, 0), "Заказ № 15, стол 4");
        // The range is sheet, first column, first row, last column, last row, each from 0, so this
        // is A2:D2. Comparing the whole list also shows that no other merge was left behind by the
        // moves.
        EXPECT_EQ(b.sheets[0].merges, (std::vector<office::Range>{{0, 0, 1, 3, 1}}));
        // B3 holds a heading of the table, which comes from the template and must not be touched
        // by the filling.
        EXPECT_EQ(text(b, 0, 2, 1), "Наименование");
        // The first table row is row 4, index 3. In the template the end block stood there, so
        // finding the line's number in A4 shows that the block was moved away before the line was
        // written.
        EXPECT_DOUBLE_EQ(number(b, 0, 3, 0), 1);
        EXPECT_EQ(text(b, 0, 3, 1), "Борщ украинский");
        EXPECT_DOUBLE_EQ(number(b, 0, 3, 2), 100.0);
        // The dialects store the date differently. The Excel filling passes a date, which the
        // sheet keeps as a count of days; the ServiceManager filling passes the finished text
        // 01.03.2024 through setString.
        if (date_as_number)
            EXPECT_DOUBLE_EQ(number(b, 0, 3, 3), text::encode_date(2024, 3, 1).days);
        else
            EXPECT_EQ(text(b, 0, 3, 3), "01.03.2024");
        // With one line in row 4, the end block comes back in rows 5 and 6, one row lower than in
        // the template. Its first row then gets the total in column B.
        EXPECT_EQ(text(b, 0, 4, 0), "Итог:");
        EXPECT_EQ(text(b, 0, 4, 1), "Итого к оплате: 1 250,00 руб.");
        EXPECT_EQ(text(b, 0, 5, 0), "Спасибо за визит!");
        // The row under the end block must be empty, so a block pasted twice or too low would be
        // noticed.
        EXPECT_EQ(text(b, 0, 6, 0), "");
        // Sheet 2 is where the end block waits while the lines are written. Moving it away may
        // leave entries in the map, so a sheet whose cells are all of kind Empty is as good as one
        // without cells.
        EXPECT_TRUE(b.sheets[1].cells.empty() ||
                    std::all_of(b.sheets[1].cells.begin(), b.sheets[1].cells.end(),
                                [](const auto& c) { return c.second.content.kind == office::CellContent::Kind::Empty; }));
    }

    // Made anew for each test, so the journal and the print jobs of one test do not show up in
    // another.
    office::FakeOffice fake_;
};

TEST_F(Fake, ExcelFillMakesTheExpectedCalls) {
    Fill f;
    // One line is enough to pass through every step once and keeps the list below readable.
    // Further lines would add their own calls and push the end block lower.
    f.lines = sample_lines(1);
    // The path goes in unchanged and must come out twice: in the PrintOut call of the journal and
    // in the options of the print job.
    fill_with_excel("/templates/11.xls", f, Output::PrintToFile, "/out/bill.pdf");
    // The calls in order, each step through an object as its own entry, so Workbooks(1) and
    // Worksheets(1) return before almost every action. Keeping a sheet in a variable in the
    // filling code would shorten this list. The steps are: cut A4:D5 and park it on sheet 2, set
    // the zoom, write the heading in row 2, write the line in row 4, cut A1:D5 from sheet 2 back
    // to A5, add the total, draw the borders, print and quit. Each Paste follows a Select, since
    // it has no destination of its own.
    const Lines expected = {
        R"(CreateObject("Excel.Application"))",
        R"(Application.DisplayAlerts := False)",
        R"(Application.Workbooks)",
        R"(Workbooks.Open("/templates/11.xls"))",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.Range("A4:D5"))",
        R"(Range.Cut)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(2))",
        R"(Worksheet.Select)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(2))",
        R"(Worksheet.Cells(1, 1))",
        R"(Range.Select)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(2))",
        R"(Worksheet.Paste)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.Select)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.PageSetup)",
        R"(PageSetup.Zoom := 90)",
        R"(Application.DisplayAlerts := False)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.Cells(2, 1) := "Заказ № 15, стол 4")",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.Range("A2:D2"))",
        R"(Range.Merge)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.Range("A2:D2"))",
        R"(Range.HorizontalAlignment := 3)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.Range("A2:D2"))",
        R"(Range.Font)",
        R"(Font.Name := "DejaVu Sans")",
        R"(Font.Size := 14)",
        R"(Font.Bold := True)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.Cells(4, 1) := 1)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.Cells(4, 2) := "Борщ украинский")",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.Cells(4, 3) := 100.0)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.Cells(4, 4) := #01.03.2024#)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.Range("A4:D4"))",
        R"(Range.Borders)",
        R"(Borders.LineStyle := 1)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.Range("A4:D4"))",
        R"(Range.Borders)",
        R"(Borders.Weight := 2)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.Range("A4:D4"))",
        R"(Range.Borders(4))",
        R"(Border.ColorIndex := 1)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.Range("A4:D4"))",
        R"(Range.Borders(1))",
        R"(Border.ColorIndex := -4142)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.Range("A4:D4"))",
        R"(Range.Borders(2))",
        R"(Border.ColorIndex := -4142)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.Range("A4:D4"))",
        R"(Range.Borders(3))",
        R"(Border.ColorIndex := -4142)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(2))",
        R"(Worksheet.Range("A1:D5"))",
        R"(Range.Cut)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.Cells(5, 1))",
        R"(Range.Select)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.Paste)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.Cells(5, 2) := "Итого к оплате: 1 250,00 руб.")",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.Range("B5:D5"))",
        R"(Range.WrapText := True)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.Range("A4:D4"))",
        R"(Range.Borders)",
        R"(Borders.LineStyle := 1)",
        R"(Borders.Weight := 2)",
        R"(Borders.Color := 1)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.Cells(1, 1))",
        R"(Range.Select)",
        R"(Application.Workbooks(1))",
        R"(Workbook.Worksheets(1))",
        R"(Worksheet.PrintOut(Missing, Missing, 1, False, Missing, True, Missing, "/out/bill.pdf"))",
        R"(Application.Quit)",
    };
    // The lists are compared as a whole, so an extra, missing or reordered call fails, even if the
    // printed sheet would be the same.
    EXPECT_EQ(fake_.journal(), expected);
    // True because this dialect writes the date as #01.03.2024#, a date value and not a text.
    expect_filled(printed(), true);
    // In the Excel call the file name is the eighth argument of PrintOut, after several left out
    // as Missing. The print job must have it under the name FileName, as the other dialect passes
    // it.
    EXPECT_EQ(office::find(fake_.office().jobs()[0].options, "FileName")->as_string(), "/out/bill.pdf");
}

TEST_F(Fake, ServiceManagerFillMakesTheExpectedCalls) {
    Fill f;
    f.lines = sample_lines(1);
    // The same template as in the Excel test, here by URL as loadComponentFromURL needs it. The
    // output stays a plain path.
    fill_with_service_manager("file:///templates/11.xls", f, Output::PrintToFile, "/out/bill.pdf");
    // The structures are made once at the start and filled again for each use, so fields are set
    // before every moveRange and TableBorder assignment. A structure is printed without the fields
    // that are zero, false or empty: CellAddress{Sheet=1} has column 0 and row 0. Count is read
    // before each page style and once more to end the loop, three times for two styles. Rows and
    // columns count from 0: the end block goes out from row index 3 to sheet 2, 14 rows are
    // removed there, and it returns to row index 4, which is row 5.
    const Lines expected = {
        R"(CreateObject("com.sun.star.ServiceManager"))",
        R"(ServiceManager.Bridge_GetStruct("com.sun.star.table.TableBorder"))",
        R"(ServiceManager.Bridge_GetStruct("com.sun.star.table.BorderLine"))",
        R"(ServiceManager.Bridge_GetStruct("com.sun.star.table.CellRangeAddress"))",
        R"(ServiceManager.Bridge_GetStruct("com.sun.star.table.CellAddress"))",
        R"(ServiceManager.createInstance("com.sun.star.reflection.CoreReflection"))",
        R"(ServiceManager.createInstance("com.sun.star.frame.Desktop"))",
        R"(CoreReflection.forName("com.sun.star.beans.PropertyValue"))",
        R"(IdlClass.createObject(Empty))",
        R"(PropertyValue.Name := "Hidden")",
        R"(PropertyValue.Value := True)",
        R"(CoreReflection.forName("com.sun.star.beans.PropertyValue"))",
        R"(IdlClass.createObject(Empty))",
        R"(PropertyValue.Name := "AsTemplate")",
        R"(PropertyValue.Value := True)",
        R"(Desktop.loadComponentFromURL("file:///templates/11.xls", "_blank", 0, [PropertyValue{Name="Hidden",Value=True}, PropertyValue{Name="AsTemplate",Value=True}]))",
        R"(SpreadsheetDocument.getSheets)",
        R"(Spreadsheets.getByIndex(0))",
        R"(Spreadsheets.getByIndex(1))",
        R"(SpreadsheetDocument.StyleFamilies)",
        R"(StyleFamilies.getByName("PageStyles"))",
        R"(StyleFamily.Count)",
        R"(StyleFamily.getByIndex(0))",
        R"(PageStyle.PageScale := 90)",
        R"(StyleFamily.Count)",
        R"(StyleFamily.getByIndex(1))",
        R"(PageStyle.PageScale := 90)",
        R"(StyleFamily.Count)",
        R"(CellRangeAddress.Sheet := 0)",
        R"(CellRangeAddress.StartColumn := 0)",
        R"(CellRangeAddress.StartRow := 3)",
        R"(CellRangeAddress.EndColumn := 4)",
        R"(CellRangeAddress.EndRow := 5)",
        R"(CellAddress.Sheet := 1)",
        R"(CellAddress.Column := 0)",
        R"(CellAddress.Row := 0)",
        R"(Spreadsheet.moveRange(CellAddress{Sheet=1}, CellRangeAddress{StartRow=3,EndColumn=4,EndRow=5}))",
        R"(Spreadsheet.getRows)",
        R"(TableRows.removeByIndex(3, 14))",
        R"(Spreadsheet.getCellByPosition(0, 1))",
        R"(Cell.setString("Заказ № 15, стол 4"))",
        R"(Spreadsheet.getCellRangeByName("A2:D2"))",
        R"(CellRange.merge(True))",
        R"(CellRange.HoriJustify := 2)",
        R"(CellRange.CharFontName := "DejaVu Sans")",
        R"(CellRange.CharHeight := 14)",
        R"(CellRange.CharWeight := 150.0)",
        R"(BorderLine.OuterLineWidth := 35)",
        R"(BorderLine.InnerLineWidth := 0)",
        R"(BorderLine.Color := 1)",
        R"(TableBorder.TopLine := BorderLine{Color=1,OuterLineWidth=35})",
        R"(TableBorder.BottomLine := BorderLine{Color=1,OuterLineWidth=35})",
        R"(TableBorder.LeftLine := BorderLine{Color=1,OuterLineWidth=35})",
        R"(TableBorder.RightLine := BorderLine{Color=1,OuterLineWidth=35})",
        R"(TableBorder.HorizontalLine := BorderLine{Color=1,OuterLineWidth=35})",
        R"(TableBorder.VerticalLine := BorderLine{Color=1,OuterLineWidth=35})",
        R"(Spreadsheet.getCellByPosition(0, 3))",
        R"(Cell.setValue(1))",
        R"(Spreadsheet.getCellByPosition(1, 3))",
        R"(Cell.setString("Борщ украинский"))",
        R"(Spreadsheet.getCellByPosition(2, 3))",
        R"(Cell.setValue(100.0))",
        R"(Spreadsheet.getCellByPosition(3, 3))",
        R"(Cell.setString("01.03.2024"))",
        R"(TableBorder.IsTopLineValid := False)",
        R"(TableBorder.IsBottomLineValid := True)",
        R"(TableBorder.IsLeftLineValid := False)",
        R"(TableBorder.IsRightLineValid := False)",
        R"(TableBorder.IsHorizontalLineValid := False)",
        R"(TableBorder.IsVerticalLineValid := False)",
        R"(Spreadsheet.getCellRangeByName("A4:D4"))",
        R"(CellRange.TableBorder := TableBorder{TopLine=BorderLine{Color=1,OuterLineWidth=35},BottomLine=BorderLine{Color=1,OuterLineWidth=35},IsBottomLineValid=True,LeftLine=BorderLine{Color=1,OuterLineWidth=35},RightLine=BorderLine{Color=1,OuterLineWidth=35},HorizontalLine=BorderLine{Color=1,OuterLineWidth=35},VerticalLine=BorderLine{Color=1,OuterLineWidth=35}})",
        R"(CellRangeAddress.Sheet := 1)",
        R"(CellRangeAddress.StartColumn := 0)",
        R"(CellRangeAddress.StartRow := 0)",
        R"(CellRangeAddress.EndColumn := 4)",
        R"(CellRangeAddress.EndRow := 5)",
        R"(CellAddress.Sheet := 0)",
        R"(CellAddress.Column := 0)",
        R"(CellAddress.Row := 4)",
        R"(Spreadsheet.moveRange(CellAddress{Row=4}, CellRangeAddress{Sheet=1,EndColumn=4,EndRow=5}))",
        R"(Spreadsheet.getCellByPosition(1, 4))",
        R"(Cell.setString("Итого к оплате: 1 250,00 руб."))",
        R"(Spreadsheet.getCellRangeByName("B5:D5"))",
        R"(CellRange.IsTextWrapped := True)",
        R"(TableBorder.IsTopLineValid := True)",
        R"(TableBorder.IsBottomLineValid := True)",
        R"(TableBorder.IsLeftLineValid := True)",
        R"(TableBorder.IsRightLineValid := True)",
        R"(TableBorder.IsHorizontalLineValid := True)",
        R"(TableBorder.IsVerticalLineValid := True)",
        R"(Spreadsheet.getCellRangeByName("A4:D4"))",
        R"(CellRange.TableBorder := TableBorder{TopLine=BorderLine{Color=1,OuterLineWidth=35},IsTopLineValid=True,BottomLine=BorderLine{Color=1,OuterLineWidth=35},IsBottomLineValid=True,LeftLine=BorderLine{Color=1,OuterLineWidth=35},IsLeftLineValid=True,RightLine=BorderLine{Color=1,OuterLineWidth=35},IsRightLineValid=True,HorizontalLine=BorderLine{Color=1,OuterLineWidth=35},IsHorizontalLineValid=True,VerticalLine=BorderLine{Color=1,OuterLineWidth=35},IsVerticalLineValid=True})",
        R"(SpreadsheetDocument.CurrentController)",
        R"(Controller.Frame)",
        R"(Frame.ContainerWindow)",
        R"(Window.Visible := True)",
        R"(Window.Visible := False)",
        R"(CoreReflection.forName("com.sun.star.beans.PropertyValue"))",
        R"(IdlClass.createObject(Empty))",
        R"(PropertyValue.Name := "wait")",
        R"(PropertyValue.Value := True)",
        R"(CoreReflection.forName("com.sun.star.beans.PropertyValue"))",
        R"(IdlClass.createObject(Empty))",
        R"(PropertyValue.Name := "FileName")",
        R"(PropertyValue.Value := "/out/bill.pdf")",
        R"(SpreadsheetDocument.print([PropertyValue{Name="wait",Value=True}, PropertyValue{Name="FileName",Value="/out/bill.pdf"}]))",
        R"(SpreadsheetDocument.getPrinter)",
        R"(PropertyValue.Name)",
        R"(PropertyValue.Name)",
        R"(PropertyValue.Name)",
        R"(PropertyValue.Name)",
        R"(PropertyValue.Name)",
        R"(PropertyValue.Value)",
        R"(SpreadsheetDocument.dispose)",
    };
    // Besides the order, this pins the state of the shared structures at each use: TableBorder
    // goes in first with only the bottom line valid, then with all six. A flag left over from the
    // earlier use would show in the second entry.
    EXPECT_EQ(fake_.journal(), expected);
    // False because this dialect writes the date with setString. All other expectations are the
    // same as for Excel, so both ways of filling must print the same sheet.
    expect_filled(printed(), false);
}

}  // namespace
}  // namespace office_test
