// Both dialects on the document in memory: what Excel's and UNO's members
// do to the sheet, and the failures callers must see.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/automation/classes.h"
#include "platform/office/classes.h"
#include "platform/office/memory_document.h"
#include "platform/office/properties.h"
#include "tests/platform/office/office_test_support.h"
#include "tests/support/latin_words.h"

namespace office_test {
namespace {

using automation::ObjectPtr;
using automation::Variant;
namespace uc = office::uno_const;

ObjectPtr obj(const Variant& v) { return v.to_object(); }

// A member call that fails, and the text its caller gets, byte for byte.
struct FailureCase {
    // Names the case in the trace of a failed check; it is not compared with anything.
    const char* what;
    std::function<void()> run;
    std::string text;
};

// Runs the cases in array order against the same fixture, so what one case changes is still there
// for the next. A case that throws nothing is reported and the loop goes on; an exception other
// than automation::Error is not caught here.
template <std::size_t N>
void ExpectFailures(const FailureCase (&cases)[N]) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const automation::Error& e) {
            EXPECT_EQ(std::string(e.what()), c.text);
            // Looks at the real message, so a Latin word is reported even if the expected text
            // contains it too. Quoted names such as "LineStyle" have to pass, as the expected
            // texts are full of them.
            EXPECT_EQ(test::LatinWordsIn(e.what()), "") << e.what();
        }
    }
}

// Each test starts with a new application, one added workbook and its first sheet. Members are
// called through the Excel dialect, and the results are mostly read from the workbook that a print
// job recorded, which shows what reached the document and not just what the dialect reads back.
class FakeExcel : public ::testing::Test {
protected:
    void SetUp() override {
        xl_ = automation::create_object("Excel.Application");
        xl_->put("DisplayAlerts", false);
        book_ = obj(obj(xl_->get("Workbooks"))->call("Add"));
        sheet_ = obj(book_->get("Worksheets", 1));
    }
    ObjectPtr range(const char* ref) { return obj(sheet_->get("Range", ref)); }
    // The workbook as printed, to look at what reached the document.
    office::MemoryWorkbook printed() {
        // Every call adds a print job and returns the book of the newest one. Tests that count
        // jobs must allow for that.
        sheet_->call("PrintOut");
        return fake_.office().jobs().back().book;
    }
    // Reads a property from the first sheet, with row before column and both from 0, so B2 is (1,
    // 1). A cell or property that was never stored gives an empty Value instead of an error.
    static office::Value prop(const office::MemoryWorkbook& b, int row, int col, const char* name) {
        const auto& cells = b.sheets[0].cells;
        auto it = cells.find({row, col});
        if (it == cells.end()) return {};
        auto p = it->second.props.find(name);
        return p == it->second.props.end() ? office::Value() : p->second;
    }
    // Gives the outer width of a cell's border line, or 0 where no border structure is stored, so
    // "no line" can be compared as a plain number.
    static std::int64_t edge(const office::MemoryWorkbook& b, int row, int col, const char* side) {
        office::Value v = prop(b, row, col, side);
        return v.is_struct() ? v.as_struct().field("OuterLineWidth")->as_int() : 0;
    }
    // Declared before the automation objects, so it exists before SetUp creates them and is
    // destroyed after they are released.
    office::FakeOffice fake_;
    ObjectPtr xl_, book_, sheet_;
};

TEST_F(FakeExcel, ValuesAreTakenAsExcelTakesThem) {
    // Built with the separator in force on this machine, so the text is read as 12.5 whether that
    // is a comma or a point.
    std::string decimal = std::string("12") + automation::decimal_separator() + "5";
    struct Case {
        Variant in;
        office::CellContent::Kind kind;
        // Compared for text cells only. For the date row it just shows how the value looks; the
        // displayed text is checked separately at the end of the test.
        std::string text;
        double number;
    };
    // The date is expected as a day number counted from 30 December 1899: 1 January 2024 is 45292,
    // and 29 February is 59 days later, 45351.
    const Case cases[] = {
        {Variant("Солянка"), office::CellContent::Kind::Text, "Солянка", 0},
        {Variant(decimal), office::CellContent::Kind::Number, "", 12.5},  // a number in the workstation's format
        {Variant("'007"), office::CellContent::Kind::Text, "007", 0},      // an apostrophe keeps it text
        {Variant("12 шт."), office::CellContent::Kind::Text, "12 шт.", 0},
        {Variant(3), office::CellContent::Kind::Number, "", 3},
        {Variant(2.25), office::CellContent::Kind::Number, "", 2.25},
        {Variant(text::encode_date(2024, 2, 29)), office::CellContent::Kind::Number, "29.02.2024", 45351},
    };
    int row = 1;
    for (const auto& c : cases) sheet_->put_indexed("Cells", {row++, 1}, c.in);
    // The seven cases fill rows 1 to 7, so the formula lands in A8, which is {7, 0} in the printed
    // book.
    sheet_->put_indexed("Cells", {row, 1}, "=SUM(A5,A6)");
    auto b = printed();
    row = 0;
    for (const auto& c : cases) {
        const auto& cell = b.sheets[0].cells.at({row++, 0}).content;
        EXPECT_EQ(cell.kind, c.kind) << c.in.to_string();
        if (c.kind == office::CellContent::Kind::Text) {
            EXPECT_EQ(cell.text, c.text);
        } else {
            EXPECT_DOUBLE_EQ(cell.number, c.number);
        }
    }
    // The document keeps semicolons between arguments, while Excel's Formula takes and returns
    // commas, so both directions of the translation are checked.
    EXPECT_EQ(b.sheets[0].cells.at({7, 0}).content.formula, "=SUM(A5;A6)");
    EXPECT_EQ(obj(sheet_->get("Cells", 8, 1))->get("Formula").to_string(), "=SUM(A5,A6)");
    // The document stores a plain number, yet Value must come back typed as a date.
    Variant date = obj(sheet_->get("Cells", 7, 1))->get("Value");
    EXPECT_EQ(date.type(), automation::VarType::Date);
    EXPECT_EQ(obj(sheet_->get("Cells", 7, 1))->get("Text").to_string(), "29.02.2024");
    // The column of Cells may also be given as a letter.
    EXPECT_EQ(obj(sheet_->get("Cells", 1, "A"))->get("Value").to_string(), "Солянка");
}

TEST_F(FakeExcel, AlignmentTakesExcelConstantsAndSmallNumbers) {
    struct Case {
        int in;
        int hori;
        int back;
    };
    // Each row is the value put, the justification expected in the document and the value read
    // back. Reading does not repeat the input: 3 and 7 both come back as -4108, since both are
    // stored as centred.
    const Case cases[] = {{2, uc::hori_left, -4131},      {3, uc::hori_center, -4108}, {4, uc::hori_right, -4152},
                          {-4131, uc::hori_left, -4131},  {-4108, uc::hori_center, -4108},
                          {-4152, uc::hori_right, -4152}, {1, uc::hori_standard, 1},  {7, uc::hori_center, -4108}};
    for (const auto& c : cases) {
        range("B2")->put("HorizontalAlignment", c.in);
        EXPECT_EQ(range("B2")->get("HorizontalAlignment").to_int32(), c.back) << c.in;
        EXPECT_EQ(prop(printed(), 1, 1, "HoriJustify").as_int(), c.hori) << c.in;
    }
    // An unknown alignment must raise an error, not fall back to a default.
    EXPECT_THROW(range("B2")->put("HorizontalAlignment", 99), automation::Error);
    range("B2")->put("VerticalAlignment", 2);
    EXPECT_EQ(range("B2")->get("VerticalAlignment").to_int32(), -4108);
}

TEST_F(FakeExcel, FontMapsToCharacterProperties) {
    // The font is set on a range of three cells; checks in both column 0 and column 2 show that
    // the settings reach its first and last cell.
    ObjectPtr f = obj(range("A1:C1")->get("Font"));
    f->put("Name", "DejaVu Sans");
    f->put("Size", 11.6);
    f->put("Bold", true);
    f->put("Italic", true);
    f->put("Underline", true);
    f->put("Color", 0x0000FF);  // red in Excel's byte order
    auto b = printed();
    EXPECT_EQ(prop(b, 0, 2, "CharFontName").as_string(), "DejaVu Sans");
    EXPECT_DOUBLE_EQ(prop(b, 0, 2, "CharHeight").as_double(), 11.6);
    EXPECT_DOUBLE_EQ(prop(b, 0, 0, "CharWeight").as_double(), uc::weight_bold);
    EXPECT_EQ(prop(b, 0, 0, "CharPosture").as_int(), uc::slant_italic);
    EXPECT_EQ(prop(b, 0, 0, "CharUnderline").as_int(), uc::underline_single);
    EXPECT_EQ(prop(b, 0, 0, "CharColor").as_int(), 0xFF0000);
    EXPECT_EQ(f->get("Color").to_int32(), 0x0000FF);
    // The index is worked out from the colour that was put; no ColorIndex was set before.
    EXPECT_EQ(f->get("ColorIndex").to_int32(), 3);
    // Underline accepts a boolean as well as Excel's number, but reads back as a number: -4142
    // once the line is gone.
    f->put("Underline", -4142);
    f->put("Bold", false);
    EXPECT_FALSE(f->get("Bold").to_bool());
    EXPECT_EQ(f->get("Underline").to_int32(), -4142);
}

TEST_F(FakeExcel, BordersByIndexTouchTheirEdgesOnly) {
    // A line under each row of the range: every edge drawn, then all but
    // the bottom taken away again cell by cell.
    ObjectPtr r = range("A2:C3");
    obj(r->get("Borders"))->put("LineStyle", 1);
    obj(r->get("Borders"))->put("Weight", 2);
    obj(r->get("Borders", 4))->put("ColorIndex", 1);
    for (int side = 1; side <= 3; ++side) obj(r->get("Borders", side))->put("ColorIndex", -4142);
    // Range edges: the bottom edge of E1:F2 is the bottom of row 2 only.
    obj(range("E1:F2")->get("Borders", 9))->put("Weight", -4138);  // a weight alone draws a line
    // An inner line is shared by two rows. The checks below find it as the bottom of H1 and as the
    // top of I2, while the outer edges of H1:I2 stay empty.
    obj(range("H1:I2")->get("Borders", 12))->put("LineStyle", 1);  // the inner horizontal line
    auto b = printed();
    for (int row : {1, 2})
        for (int col : {0, 1, 2}) {
            EXPECT_EQ(edge(b, row, col, "BottomBorder"), 26) << row << "," << col;
            EXPECT_EQ(edge(b, row, col, "TopBorder"), 0) << row << "," << col;
            EXPECT_EQ(edge(b, row, col, "LeftBorder"), 0) << row << "," << col;
            EXPECT_EQ(edge(b, row, col, "RightBorder"), 0) << row << "," << col;
        }
    // E2 is row 1, column 4. Index 9 means the edge of the whole range, so E1 above it gets no
    // bottom line, unlike index 4, which acted on every cell of A2:C3.
    EXPECT_EQ(edge(b, 1, 4, "BottomBorder"), 53);
    EXPECT_EQ(edge(b, 0, 4, "BottomBorder"), 0);
    EXPECT_EQ(edge(b, 0, 7, "BottomBorder"), 26);
    EXPECT_EQ(edge(b, 1, 8, "TopBorder"), 26);
    EXPECT_EQ(edge(b, 0, 7, "TopBorder"), 0);
    EXPECT_EQ(edge(b, 1, 7, "BottomBorder"), 0);
    EXPECT_EQ(obj(range("A2:C3")->get("Borders", 4))->get("LineStyle").to_int32(), 1);
    EXPECT_EQ(obj(range("A2:C3")->get("Borders", 3))->get("LineStyle").to_int32(), -4142);
    // The inner line above used index 12; 13 has to be refused.
    EXPECT_THROW(range("A1")->get("Borders", 13), automation::Error);
}

TEST_F(FakeExcel, CutPasteAndSelectFollowExcel) {
    sheet_->put_indexed("Cells", {5, 1}, "Итого");
    // Merged before the cut to show that a merge travels with its cells.
    range("A5:B5")->call("Merge");
    EXPECT_THROW(sheet_->call("Paste"), automation::Error);  // nothing cut yet
    ObjectPtr second = obj(obj(book_->get("Worksheets"))->call("Add"));
    // The new sheet is active now: selecting on the first one fails.
    EXPECT_THROW(range("A1")->call("Select"), automation::Error);
    // Adding a sheet moved the focus, so the first one is made active again before a cell on it
    // can be selected.
    sheet_->call("Select");
    range("A5:B5")->call("Cut");
    obj(sheet_->get("Cells", 9, 1))->call("Select");
    sheet_->call("Paste");
    EXPECT_TRUE(obj(sheet_->get("Cells", 5, 1))->get("Value").is_empty());
    EXPECT_EQ(obj(sheet_->get("Cells", 9, 1))->get("Value").to_string(), "Итого");
    EXPECT_TRUE(range("A9:B9")->get("MergeCells").to_bool());
    // The paste has used up the cut, so nothing is left waiting to be pasted.
    EXPECT_EQ(xl_->get("CutCopyMode").to_int32(), 0);
    // Copy with a destination needs neither a selection nor Paste, and the source keeps its value.
    range("A9")->call("Copy", Variant(range("D1")));
    EXPECT_EQ(obj(sheet_->get("Cells", 1, 4))->get("Value").to_string(), "Итого");
    EXPECT_EQ(obj(sheet_->get("Cells", 9, 1))->get("Value").to_string(), "Итого");
}

TEST_F(FakeExcel, RowsInsertAndDeleteWhole) {
    // Rows hold 10, 20, 30 and 40. Deleting row 2 brings 30 up to it; inserting above row 1 then
    // moves 10 down to row 2.
    for (int r = 1; r <= 4; ++r) sheet_->put_indexed("Cells", {r, 1}, r * 10);
    obj(range("A2")->get("EntireRow"))->call("Delete");
    EXPECT_DOUBLE_EQ(obj(sheet_->get("Cells", 2, 1))->get("Value").to_double(), 30);
    obj(sheet_->get("Rows", 1))->call("Insert");
    EXPECT_TRUE(obj(sheet_->get("Cells", 1, 1))->get("Value").is_empty());
    EXPECT_DOUBLE_EQ(obj(sheet_->get("Cells", 2, 1))->get("Value").to_double(), 10);
    EXPECT_THROW(range("A1:B2")->call("Delete"), automation::Error);  // only whole rows or columns
}

TEST_F(FakeExcel, PageSetupColumnsAndSheets) {
    obj(sheet_->get("PageSetup"))->put("Zoom", 85);
    obj(sheet_->get("PageSetup"))->put("LeftMargin", 36);  // points
    EXPECT_EQ(obj(sheet_->get("PageSetup"))->get("Zoom").to_int32(), 85);
    EXPECT_THROW(obj(sheet_->get("PageSetup"))->put("Zoom", 5), automation::Error);
    obj(sheet_->get("Columns", 2))->put("ColumnWidth", 64);
    EXPECT_DOUBLE_EQ(obj(sheet_->get("Columns", 2))->get("ColumnWidth").to_double(), 64);
    sheet_->put("Name", "Протокол");
    // Sheets are found by name without regard to case, Cyrillic letters included.
    EXPECT_EQ(obj(book_->get("Worksheets", "протокол"))->get("Index").to_int32(), 1);
    EXPECT_THROW(book_->get("Worksheets", 5), automation::Error);
    EXPECT_THROW(book_->get("Worksheets", "нет"), automation::Error);
    EXPECT_EQ(obj(xl_->get("Workbooks", 1))->get("Name").to_string(), book_->get("Name").to_string());
}

TEST_F(FakeExcel, PrintingGoesToTheActivePrinterWithItsCopies) {
    fake_.office().set_printers({"Generic Printer", "Бар"});
    // Excel gives a printer name together with its port. The part from " on " has to be dropped,
    // as the job must name just "Бар".
    xl_->put("ActivePrinter", "Бар on Ne02:");
    sheet_->put_indexed("Cells", {1, 1}, "Чек");
    // Copies is the third argument, after the first and last page, which are left out.
    sheet_->call("PrintOut", Variant::missing(), Variant::missing(), 3);
    auto jobs = fake_.office().jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, "Бар");
    EXPECT_EQ(office::find(jobs[0].options, "CopyCount")->as_int(), 3);
    EXPECT_THROW(sheet_->call("PrintOut", Variant::missing(), Variant::missing(), 0), automation::Error);
    // The assignment itself succeeds; the unknown name is noticed when printing.
    xl_->put("ActivePrinter", "Нет такого");
    EXPECT_THROW(sheet_->call("PrintOut"), automation::Error);
    // Neither the zero copies nor the unknown printer may leave a job behind.
    EXPECT_EQ(fake_.office().jobs().size(), 1u);
}

TEST_F(FakeExcel, SavingKeepsAnExistingFileWhileAlertsAreOn) {
    TempDir dir;
    std::string path = dir.file("exists.xls");
    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // SaveAs looks for it.
    std::ofstream(path) << "x";
    xl_->put("DisplayAlerts", true);
    // With alerts on, Excel would ask before overwriting. Here the save fails instead, and goes
    // through once alerts are off.
    EXPECT_THROW(book_->call("SaveAs", path), automation::Error);
    xl_->put("DisplayAlerts", false);
    book_->call("SaveAs", path);
    EXPECT_TRUE(fake_.office().has_file(file_url(path)));
}

// What a report shows after «Отчёт не построен: » when a member fails: the
// dialect's own words and the document layer's, Russian, names quoted.
TEST_F(FakeExcel, FailuresAreToldInRussian) {
    // A fresh directory makes sure the workbook path does not exist. The message quotes it as a
    // file URL, not as the path that was passed.
    TempDir dir;
    const std::string absent = dir.file("absent.xls");
    const FailureCase cases[] = {
        {"a border style Excel lacks", [&] { obj(range("A1")->get("Borders", 9))->put("LineStyle", 99); },
         "Неверное значение \"LineStyle\": 99"},
        {"a zoom out of bounds", [&] { obj(sheet_->get("PageSetup"))->put("Zoom", 5); },
         "Масштаб должен быть от 10 до 400: 5"},
        {"a sheet the book lacks", [&] { book_->get("Worksheets", "Склад"); }, "Нет листа \"Склад\""},
        {"a part of rows deleted", [&] { range("A1:B2")->call("Delete"); },
         "Вставка и удаление со сдвигом части строк не поддерживаются; используйте \"EntireRow\" или \"EntireColumn\""},
        {"a text for an alignment", [&] { range("A1")->put("HorizontalAlignment", "влево"); },
         "Несовместимый тип: значение \"влево\" типа \"String\" нельзя преобразовать в \"Double\""},
        {"a printer nobody has",
         [&] {
             // This printer name stays set for the cases that follow, so none of them may print.
             xl_->put("ActivePrinter", "Нет такого");
             sheet_->call("PrintOut");
         },
         "принтер \"Нет такого\" не найден"},
        {"a workbook that is not there", [&] { obj(xl_->get("Workbooks"))->call("Open", absent); },
         "не удалось открыть \"file://" + absent + "\""},
        {"a range selected on a sheet not active",
         [&] {
             // The added sheet becomes active while range() still refers to the first one. The
             // case stands last because the change of active sheet remains.
             obj(book_->get("Worksheets"))->call("Add");
             range("A1")->call("Select");
         },
         "Метод \"Select\" из класса \"Range\" завершён неверно: лист не активен"},
    };
    ExpectFailures(cases);
}

TEST_F(FakeExcel, QuitClosesTheWorkbooks) {
    // The application object still answers after Quit, but the sheet held from before belongs to a
    // closed workbook and refuses writes.
    xl_->call("Quit");
    EXPECT_EQ(obj(xl_->get("Workbooks"))->get("Count").to_int32(), 0);
    EXPECT_THROW(sheet_->put_indexed("Cells", {1, 1}, "x"), automation::Error);
}

// The UNO counterpart of FakeExcel: a service manager, a new spreadsheet and its first sheet, all
// working on the same kind of office in memory. Rows and columns count from 0 here, and the column
// comes first.
class FakeServiceManager : public ::testing::Test {
protected:
    void SetUp() override {
        sm_ = automation::create_object("com.sun.star.ServiceManager");
        ObjectPtr desktop = obj(sm_->call("createInstance", "com.sun.star.frame.Desktop"));
        doc_ = obj(desktop->call("loadComponentFromURL", "private:factory/scalc", "_blank", 0, Variant()));
        sheet_ = obj(obj(doc_->call("getSheets"))->call("getByIndex", 0));
    }
    // Gets an empty PropertyValue from the bridge and fills it, for calls that take an array of
    // named options.
    ObjectPtr prop_value(const char* name, Variant v) {
        ObjectPtr p = obj(sm_->call("Bridge_GetStruct", "com.sun.star.beans.PropertyValue"));
        p->put("Name", name);
        p->put("Value", std::move(v));
        return p;
    }
    office::FakeOffice fake_;
    ObjectPtr sm_, doc_, sheet_;
};

TEST_F(FakeServiceManager, StructuresAreValuesWithFieldsInAnyCase) {
    EXPECT_THROW(sm_->call("Bridge_GetStruct", "com.sun.star.table.NoSuch"), automation::Error);
    // An unknown service yields an empty object, whereas an unknown structure above raises an
    // error, so callers must test the result of createInstance.
    EXPECT_FALSE(sm_->call("createInstance", "com.sun.star.nothing.Here").to_object());
    ObjectPtr bl = obj(sm_->call("Bridge_GetStruct", "com.sun.star.table.BorderLine"));
    ObjectPtr tb = obj(sm_->call("Bridge_GetStruct", "com.sun.star.table.TableBorder"));
    bl->put("outerlinewidth", 35);
    tb->put("BottomLine", Variant(bl));
    bl->put("OuterLineWidth", 99);  // the border keeps the copy it was given
    EXPECT_EQ(obj(tb->get("BottomLine"))->get("OuterLineWidth").to_int32(), 35);
    // A field that holds a structure must not accept a number in its place.
    EXPECT_THROW(tb->put("BottomLine", 5), automation::Error);
    EXPECT_THROW(tb->get("NoSuchField"), automation::Error);
}

TEST_F(FakeServiceManager, CellsRangesAndTheirProperties) {
    // Column 2, row 3 is C4, the cell the formula below refers to.
    ObjectPtr c = obj(sheet_->call("getCellByPosition", 2, 3));
    c->call("setValue", 12.5);
    EXPECT_EQ(c->call("getString").to_string(), "12.5");
    EXPECT_EQ(c->call("getType").to_int32(), 1);
    obj(sheet_->call("getCellByPosition", 0, 0))->put("Formula", "=C4*2");
    EXPECT_EQ(obj(sheet_->call("getCellByPosition", 0, 0))->call("getFormula").to_string(), "=C4*2");
    ObjectPtr r = obj(sheet_->call("getCellRangeByName", "B2:D2"));
    // Property names ignore case, and a whole number is taken for a property that reads back as a
    // double.
    r->put("charweight", 150);
    r->call("setPropertyValue", "IsTextWrapped", true);
    EXPECT_DOUBLE_EQ(r->call("getPropertyValue", "CharWeight").to_double(), 150.0);
    EXPECT_TRUE(r->get("IsTextWrapped").to_bool());
    EXPECT_THROW(r->put("NoSuchProperty", 1), automation::Error);
    EXPECT_THROW(sheet_->call("getCellRangeByName", "B2:"), automation::Error);
    // Positions count from the range's own corner. B2:D2 has columns 0 to 2, so 3 is outside, and
    // position 2 is D2, column 3 of the sheet.
    EXPECT_THROW(r->call("getCellByPosition", 3, 0), automation::Error);  // outside the range
    EXPECT_EQ(obj(r->call("getCellByPosition", 2, 0))->get("CellAddress").to_object()->get("Column").to_int32(), 3);
    // A sheet has 1048576 rows; ten rows from index 1048570 would run to 1048580.
    EXPECT_THROW(obj(sheet_->call("getRows"))->call("removeByIndex", 1048570, 10), automation::Error);
}

TEST_F(FakeServiceManager, FailuresAreToldInRussian) {
    ObjectPtr line = obj(sm_->call("Bridge_GetStruct", "com.sun.star.table.BorderLine"));
    const FailureCase cases[] = {
        {"a structure nobody has", [&] { sm_->call("Bridge_GetStruct", "com.sun.star.table.NoSuch"); },
         "Неизвестная структура \"com.sun.star.table.NoSuch\""},
        {"a fraction for a whole number field", [&] { line->put("OuterLineWidth", 1.5); },
         "Поле \"OuterLineWidth\" принимает только целые числа"},
        {"a bad range name", [&] { sheet_->call("getCellRangeByName", "B2:"); },
         "Неверное имя диапазона \"B2:\""},
        {"rows removed past the end", [&] { obj(sheet_->call("getRows"))->call("removeByIndex", 1048570, 10); },
         "Индекс вне диапазона"},
        {"a property nobody has", [&] { sheet_->call("setPropertyValue", "NoSuchProperty", 1); },
         "Неизвестное свойство \"NoSuchProperty\""},
        {"a printer nobody has",
         [&] { doc_->call("setPrinter", Variant(automation::Array({Variant(prop_value("Name", "Кухня"))}))); },
         "принтер \"Кухня\" не найден"},
        {"a workbook that is not there",
         [&] {
             // Needs a desktop of its own, since the fixture keeps just the document it loaded.
             ObjectPtr desktop = obj(sm_->call("createInstance", "com.sun.star.frame.Desktop"));
             desktop->call("loadComponentFromURL", "file:///нет/файла.xls", "_blank", 0, Variant());
         },
         "не удалось открыть \"file:///нет/файла.xls\""},
        {"a cell of a disposed document",
         [&] {
             // Disposing cannot be undone for doc_ and sheet_, so this case has to stay last.
             doc_->call("dispose");
             obj(sheet_->call("getCellByPosition", 0, 0))->call("setString", "x");
         },
         "документ закрыт"},
    };
    ExpectFailures(cases);
}

TEST_F(FakeServiceManager, PrinterAndDocumentLifetime) {
    // The printer is described as an array of name and value pairs. IsBusy must be among them,
    // because code that waits for printing to finish looks for that name.
    Variant printer = doc_->call("getPrinter");
    bool busy_found = false;
    for (const auto& p : printer.array().items())
        if (obj(p)->get("Name").to_string() == "IsBusy") busy_found = true;
    EXPECT_TRUE(busy_found);
    EXPECT_THROW(doc_->call("setPrinter", Variant(automation::Array({Variant(prop_value("Name", "Кухня"))}))),
                 automation::Error);
    // The call that has just failed must succeed once the office knows the printer.
    fake_.office().set_printers({"Кухня"});
    doc_->call("setPrinter", Variant(automation::Array({Variant(prop_value("Name", "Кухня"))})));
    doc_->call("print", Variant(automation::Array({Variant(prop_value("CopyCount", 2))})));
    ASSERT_EQ(fake_.office().jobs().size(), 1u);
    // The print options gave only the number of copies, so the name shows that setPrinter lasts
    // until the print.
    EXPECT_EQ(fake_.office().jobs()[0].printer, "Кухня");
    doc_->call("dispose");
    EXPECT_THROW(obj(sheet_->call("getCellByPosition", 0, 0))->call("setString", "x"), automation::Error);
    ObjectPtr desktop = obj(sm_->call("createInstance", "com.sun.star.frame.Desktop"));
    EXPECT_THROW(desktop->call("loadComponentFromURL", "file:///нет/файла.xls", "_blank", 0, Variant()), automation::Error);
}

}  // namespace
}  // namespace office_test
