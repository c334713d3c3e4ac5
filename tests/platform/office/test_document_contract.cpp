/*
 * Checks what office::Document promises, with the same tests run on the document in memory and on
 * the one backed by LibreOffice, chosen by the test parameter. A test takes a spreadsheet from
 * new_document, writes through the Document interface and reads back through it, mostly naming
 * cells in A1 notation by way of r and at. Where the two documents may differ, real() picks the
 * expectation: calculated formulas, files on disk and the wording of some errors. Storing and
 * loading go through file URLs in the fixture's directory, and a document is closed before its
 * file is opened again.
 */
#include "tests/platform/office/document_contract.h"

#include "platform/office/cell_ref.h"
#include "platform/office/properties.h"
#include "tests/support/latin_words.h"

namespace office_test {

using office::Address;
using office::CellContent;
using office::Range;
using office::Struct;
using office::Target;
using office::Value;
using Kind = office::CellContent::Kind;

// The loop starts at the number of sheets the new document already has, so it adds what is lacking
// and removes nothing. With one sheet present and two wanted, it inserts "Sheet2" at index 1.
std::shared_ptr<office::Document> DocumentContract::new_document(int sheets) {
    auto doc = office().load("private:factory/scalc", {{"Hidden", true}});
    for (int i = doc->sheet_count(); i < sheets; ++i) doc->insert_sheet(i, "Sheet" + std::to_string(i + 1));
    return doc;
}

namespace {

// The two numbers limit the columns and rows a reference may name. A reference that does not parse
// is reported as a failure but does not stop the test, which goes on with a default Range.
Range r(const std::string& ref, int sheet = 0) {
    auto x = office::parse_range(ref, sheet, 1024, 1048576);
    EXPECT_TRUE(x) << ref;
    return x.value_or(Range{});
}

// Only the top left cell counts, so a single cell reference gives that cell.
Address at(const std::string& ref, int sheet = 0) { return r(ref, sheet).start(); }

// Width 0 stands for no line, which is how a test takes an edge away. The fields are dereferenced
// without a check, so the names must be ones the structure has.
Struct line(int width, int color = 0) {
    Struct s = office::make_struct("com.sun.star.table.BorderLine");
    *s.field("OuterLineWidth") = std::int64_t{width};
    *s.field("Color") = std::int64_t{color};
    return s;
}

Struct table_border(const Struct& l, bool top, bool bottom, bool left, bool right, bool hori, bool vert) {
    Struct tb = office::make_struct("com.sun.star.table.TableBorder");
    // All six lines get the same value, whether wanted or not; the flags below decide which of
    // them take effect. A line with only bottom set must therefore leave the other edges alone
    // although their lines are filled in.
    for (const char* f : {"TopLine", "BottomLine", "LeftLine", "RightLine", "HorizontalLine", "VerticalLine"}) *tb.field(f) = l;
    *tb.field("IsTopLineValid") = top;
    *tb.field("IsBottomLineValid") = bottom;
    *tb.field("IsLeftLineValid") = left;
    *tb.field("IsRightLineValid") = right;
    *tb.field("IsHorizontalLineValid") = hori;
    *tb.field("IsVerticalLineValid") = vert;
    return tb;
}

// Looks at the first sheet only. The -1 for a structure without the field keeps that case apart
// from 0, which means an edge without a line.
std::int64_t width_of(office::Document& d, const std::string& cell, const char* edge) {
    Value v = d.property(r(cell), edge);
    const Value* w = v.as_struct().field("OuterLineWidth");
    return w ? w->as_int() : -1;
}

}  // namespace

TEST_P(DocumentContract, TextsNumbersAndFormulasReadBack) {
    auto d = new_document();
    d->set_text(at("A1"), "Борщ украинский");
    d->set_number(at("B1"), 12.5);
    d->set_text(at("C1"), "12");  // a text that looks like a number stays text
    d->set_text(at("D1"), "x");
    d->set_text(at("D1"), "");    // an empty text empties the cell
    d->set_formula(at("E1"), "=B1*2");

    CellContent a = d->cell(at("A1"));
    EXPECT_EQ(a.kind, Kind::Text);
    EXPECT_EQ(a.text, "Борщ украинский");
    CellContent b = d->cell(at("B1"));
    EXPECT_EQ(b.kind, Kind::Number);
    EXPECT_DOUBLE_EQ(b.number, 12.5);
    EXPECT_EQ(d->cell(at("C1")).kind, Kind::Text);
    EXPECT_EQ(d->cell(at("C1")).text, "12");
    EXPECT_EQ(d->cell(at("D1")).kind, Kind::Empty);
    CellContent e = d->cell(at("E1"));
    EXPECT_EQ(e.kind, Kind::Formula);
    // The formula must come back as it was written, not as its result.
    EXPECT_EQ(e.formula, "=B1*2");
    // Only the office program is held to calculating: 12.5 * 2 gives 25. For the document in
    // memory the number of a formula cell is left unchecked.
    if (real()) { EXPECT_DOUBLE_EQ(e.number, 25.0); }
}

TEST_P(DocumentContract, BatchedWritesLandInTheirCells) {
    // Rows with equal and differing runs of columns, gaps, a formula in a
    // run and a cell written twice: each value must end up where it was put.
    auto d = new_document();
    // A null text marks a number to write; the number is then used, otherwise it is ignored.
    struct W {
        const char* cell;
        const char* text;
        double number;
    };
    // The order matters. Row 4 skips D4 before E4, row 5 writes C5 before B5, and A6 is written
    // twice, so neither gaps, nor a step back, nor a repeated cell may shift or lose a value.
    const W writes[] = {
        {"A3", "а3", 0}, {"B3", nullptr, 3}, {"C3", "в3", 0}, {"A4", "а4", 0}, {"B4", nullptr, 4},
        {"C4", "в4", 0}, {"E4", "д4", 0},    {"A5", "а5", 0}, {"C5", "в5", 0}, {"B5", nullptr, 5},
        {"A6", "first", 0}, {"A6", "second", 0}, {"B6", nullptr, 6},
    };
    for (const auto& w : writes) {
        if (w.text)
            d->set_text(at(w.cell), w.text);
        else
            d->set_number(at(w.cell), w.number);
    }
    // D5 continues the run A5:C5 with another kind of content, and A1 is then written above
    // everything so far, so the writes do not simply go down the sheet.
    d->set_formula(at("D5"), "=B5+1");
    d->set_text(at("A1"), "шапка");
    for (const auto& w : writes) {
        // The first text of A6 was overwritten, so only the second is checked. Both entries for A6
        // have a text, and the test of the cell name comes first, so no null text reaches
        // std::string.
        if (std::string(w.cell) == "A6" && std::string(w.text) == "first") continue;
        CellContent c = d->cell(at(w.cell));
        if (w.text) {
            EXPECT_EQ(c.kind, Kind::Text) << w.cell;
            EXPECT_EQ(c.text, w.text) << w.cell;
        } else {
            EXPECT_EQ(c.kind, Kind::Number) << w.cell;
            EXPECT_DOUBLE_EQ(c.number, w.number) << w.cell;
        }
    }
    EXPECT_EQ(d->cell(at("D5")).formula, "=B5+1");
    EXPECT_EQ(d->cell(at("A1")).text, "шапка");
    // D4 lies in the gap between C4 and E4, and A2 between A1 and A3; a write that filled a whole
    // block would show up in them.
    EXPECT_EQ(d->cell(at("D4")).kind, Kind::Empty);
    EXPECT_EQ(d->cell(at("A2")).kind, Kind::Empty);
}

TEST_P(DocumentContract, PropertiesByAnyCaseNameAndTheirTypes) {
    auto d = new_document();
    // The lookup ignores case and answers with the proper spelling, or with an empty string for a
    // name the target does not have.
    EXPECT_EQ(d->property_name(Target::Cells, "charFontName"), "CharFontName");
    EXPECT_EQ(d->property_name(Target::Cells, "ISTEXTWRAPPED"), "IsTextWrapped");
    EXPECT_EQ(d->property_name(Target::Cells, "NoSuchProperty"), "");
    EXPECT_EQ(d->property_name(Target::Column, "width"), "Width");
    EXPECT_EQ(d->property_name(Target::PageStyle, "pagescale"), "PageScale");

    Range b2 = r("B2:D2");
    d->set_property(b2, "CharWeight", std::int64_t{150});  // an integer for a float property
    d->set_property(b2, "HoriJustify", std::int64_t{office::uno_const::hori_center});
    d->set_property(b2, "IsTextWrapped", true);
    d->set_property(b2, "CharHeight", 14.0);
    d->set_property(b2, "CharFontName", "DejaVu Sans");
    d->set_property(r("C2"), "CharWeight", office::uno_const::weight_normal);  // later, on part of the range
    // The later write to C2 replaces the weight there alone: B2 and D2 keep 150 and C2 has 100.
    // Were the writes applied in another order, C2 would read 150.
    EXPECT_DOUBLE_EQ(d->property(r("B2"), "CharWeight").as_double(), 150.0);
    EXPECT_DOUBLE_EQ(d->property(r("C2"), "CharWeight").as_double(), 100.0);
    EXPECT_DOUBLE_EQ(d->property(r("D2"), "CharWeight").as_double(), 150.0);
    EXPECT_EQ(d->property(r("D2"), "HoriJustify").as_int(), office::uno_const::hori_center);
    EXPECT_TRUE(d->property(r("C2"), "IsTextWrapped").as_bool());
    EXPECT_DOUBLE_EQ(d->property(r("B2"), "CharHeight").as_double(), 14.0);
    EXPECT_EQ(d->property(r("B2"), "CharFontName").as_string(), "DejaVu Sans");
    // B3 lies just below the range and must keep the default.
    EXPECT_FALSE(d->property(r("B3"), "IsTextWrapped").as_bool());
    // Two different faults: a name that does not exist, and a number given to a property that
    // holds text. Neither may be ignored silently.
    EXPECT_THROW(d->set_property(b2, "NoSuchProperty", 1), office::Error);
    EXPECT_THROW(d->set_property(b2, "CharFontName", 12), office::Error);

    // The arguments are the sheet and an index from 0, so 1 is column B and the 4 below is row 5.
    d->set_line_property(Target::Column, 0, 1, "Width", std::int64_t{3000});
    d->set_line_property(Target::Row, 0, 4, "Height", std::int64_t{800});
    EXPECT_EQ(d->line_property(Target::Column, 0, 1, "Width").as_int(), 3000);
    // A row height may come back slightly rounded, hence the tolerance of 2; the column width has
    // to match exactly.
    EXPECT_NEAR(static_cast<double>(d->line_property(Target::Row, 0, 4, "Height").as_int()), 800.0, 2.0);

    auto styles = d->page_styles();
    ASSERT_FALSE(styles.empty());
    std::string style = d->sheet_page_style(0);
    // The name a sheet gives for its page style must be one from the document's list, since the
    // scale is set on the style by that name and not on the sheet.
    EXPECT_NE(std::find(styles.begin(), styles.end(), style), styles.end());
    d->set_page_style_property(style, "PageScale", std::int64_t{75});
    EXPECT_EQ(d->page_style_property(style, "PageScale").as_int(), 75);
}

TEST_P(DocumentContract, BorderStructuresSetEdgesInTheOrderGiven) {
    auto d = new_document();
    // A line under one row: the bottom edge of its cells only.
    d->set_property(r("A2:C2"), "TableBorder", table_border(line(35, 1), false, true, false, false, false, false));
    // A full grid, then its top edge taken away again on part of it.
    d->set_property(r("E1:F2"), "TableBorder", table_border(line(35, 1), true, true, true, true, true, true));
    // This has to take effect after the grid. If the grid came last, the top of E1 would be 35
    // again instead of 0.
    d->set_property(r("E1:F1"), "TopBorder", line(0));
    // The same line under several rows (one batch) next to other properties.
    for (int row = 5; row <= 7; ++row) {
        // Each row gets its border and then a weight on its first cell, so equal border writes
        // alternate with writes of another property. Grouping them must lose neither.
        d->set_property(r("A" + std::to_string(row) + ":C" + std::to_string(row)), "TableBorder",
                        table_border(line(35, 1), false, true, false, false, false, false));
        d->set_property(r("A" + std::to_string(row)), "CharWeight", 150.0);
    }

    for (const char* c : {"A2", "B2", "C2"}) {
        EXPECT_EQ(width_of(*d, c, "BottomBorder"), 35) << c;
        EXPECT_EQ(width_of(*d, c, "TopBorder"), 0) << c;
        EXPECT_EQ(width_of(*d, c, "LeftBorder"), 0) << c;
    }
    // The line belongs to the bottom of A2 and must not be reported as the top of the cell below
    // it. A8 is checked for the same reason under the last of the rows.
    EXPECT_EQ(width_of(*d, "A3", "TopBorder"), 0);
    EXPECT_EQ(width_of(*d, "E1", "TopBorder"), 0);
    // The flags for the horizontal and vertical lines cover the edges between cells: in E1:F2 that
    // is the bottom of E1 with the top of E2, and the right of E1 with the left of F1.
    EXPECT_EQ(width_of(*d, "E1", "BottomBorder"), 35);  // inner horizontal line
    EXPECT_EQ(width_of(*d, "F1", "LeftBorder"), 35);    // inner vertical line
    EXPECT_EQ(width_of(*d, "E2", "TopBorder"), 35);
    EXPECT_EQ(width_of(*d, "F2", "RightBorder"), 35);
    EXPECT_EQ(d->property(r("E2"), "BottomBorder").as_struct().field("Color")->as_int(), 1);
    for (const char* c : {"A5", "C6", "B7"}) EXPECT_EQ(width_of(*d, c, "BottomBorder"), 35) << c;
    EXPECT_EQ(width_of(*d, "A8", "TopBorder"), 0);
    EXPECT_DOUBLE_EQ(d->property(r("A6"), "CharWeight").as_double(), 150.0);
}

TEST_P(DocumentContract, MergeAndUnmerge) {
    auto d = new_document();
    d->merge(r("B2:D2"), true);
    EXPECT_TRUE(d->merged(r("B2:D2")));
    // The same columns one row lower must not be taken for merged.
    EXPECT_FALSE(d->merged(r("B3:D3")));
    d->merge(r("B2:D2"), false);
    EXPECT_FALSE(d->merged(r("B2:D2")));
}

TEST_P(DocumentContract, MoveRangeTakesValuesFormatsAndMerges) {
    auto d = new_document(2);
    d->set_text(at("A3"), "Итого");
    d->set_number(at("C4"), 99.5);
    d->set_property(r("A3"), "CharWeight", 150.0);
    d->merge(r("A3:B3"), true);
    // The target names the top left cell, here A1 on the second sheet. Everything shifts up by two
    // rows, so C4 arrives in C2 and the merge A3:B3 becomes A1:B1.
    d->move_range(r("A3:C4"), at("A1", 1));

    EXPECT_EQ(d->cell(at("A3")).kind, Kind::Empty);
    EXPECT_EQ(d->cell(at("C4")).kind, Kind::Empty);
    // The move takes the format too, so the old cell falls back to the normal weight of 100.
    EXPECT_DOUBLE_EQ(d->property(r("A3"), "CharWeight").as_double(), 100.0);
    EXPECT_FALSE(d->merged(r("A3:B3")));
    EXPECT_EQ(d->cell(at("A1", 1)).text, "Итого");
    EXPECT_DOUBLE_EQ(d->cell(at("C2", 1)).number, 99.5);
    EXPECT_DOUBLE_EQ(d->property(r("A1", 1), "CharWeight").as_double(), 150.0);
    EXPECT_TRUE(d->merged(r("A1:B1", 1)));

    // And back, below where it was.
    d->move_range(r("A1:C2", 1), at("A7"));
    EXPECT_EQ(d->cell(at("A7")).text, "Итого");
    // A1:C2 moved to A7 covers A7:C8, so the number goes from C2 to C8.
    EXPECT_DOUBLE_EQ(d->cell(at("C8")).number, 99.5);
    EXPECT_EQ(d->cell(at("A1", 1)).kind, Kind::Empty);
}

TEST_P(DocumentContract, RowsRemovedAndInsertedShiftTheRest) {
    auto d = new_document();
    // The address is written as sheet, column, row, each from 0, so this puts 1 to 6 into A1 to
    // A6.
    for (int row = 0; row < 6; ++row) d->set_number({0, 0, row}, row + 1);
    // The arguments are the sheet, the first row from 0 and the count. The values 2 and 3
    // disappear, 4 moves up to A2 and 6 to A4.
    d->remove_rows(0, 1, 2);  // rows 2 and 3 go
    EXPECT_DOUBLE_EQ(d->cell(at("A1")).number, 1);
    EXPECT_DOUBLE_EQ(d->cell(at("A2")).number, 4);
    EXPECT_DOUBLE_EQ(d->cell(at("A4")).number, 6);
    EXPECT_EQ(d->cell(at("A5")).kind, Kind::Empty);
    // One row inserted at the very top pushes everything down by one, so 1 is in A2 and 6 in A5.
    d->insert_rows(0, 0, 1);
    EXPECT_EQ(d->cell(at("A1")).kind, Kind::Empty);
    EXPECT_DOUBLE_EQ(d->cell(at("A2")).number, 1);
    EXPECT_DOUBLE_EQ(d->cell(at("A5")).number, 6);
    // The start is the last valid row, so a count of five runs past the end; this must be an error
    // and not be cut down to the one row left.
    EXPECT_THROW(d->remove_rows(0, d->row_limit() - 1, 5), office::Error);
}

TEST_P(DocumentContract, PrinterIsDescribedAndAnUnknownOneRefused) {
    auto d = new_document();
    auto p = d->printer();
    // find returns null for a name it does not have, so these checks are fatal: the value is
    // dereferenced right after.
    ASSERT_NE(office::find(p, "Name"), nullptr);
    ASSERT_NE(office::find(p, "IsBusy"), nullptr);
    EXPECT_FALSE(office::find(p, "IsBusy")->as_bool());
    // Written as try and catch because the message is checked along with the type of the error.
    try {
        d->set_printer({{"Name", "Нет такого принтера"}});
        FAIL() << "an unknown printer was accepted";
    } catch (const office::Error& e) {
        EXPECT_STREQ(e.what(), "принтер \"Нет такого принтера\" не найден");
    }
    // A refused printer must leave the earlier one in place.
    EXPECT_EQ(office::find(d->printer(), "Name")->as_string(), office::find(p, "Name")->as_string());
}

TEST_P(DocumentContract, WorkbookStoredAsXlsOpensWithItsValues) {
    auto d = new_document(2);
    d->set_sheet_name(0, "Счёт");
    d->set_text(at("A1"), "Салат «Весна»");
    d->set_number(at("B1"), 1234.56);
    d->set_number(at("C1"), 45292.0);  // 01.01.2024
    // A date is a number with a date format. Without this line the cell would hold a plain 45292,
    // and neither is_date nor the text 01.01.2024 could be expected below.
    d->set_property(r("C1"), "NumberFormat", std::int64_t{d->date_format(false)});
    d->set_text(at("A1", 1), "второй лист");
    std::string url = file_url(dir_.file("счёт.xls"));
    d->store_to(url, {{"FilterName", "MS Excel 97"}});
    d->close();
    // Only the office program has to leave a file on disk; the document in memory just has to be
    // found again under the same URL.
    if (real()) { EXPECT_TRUE(file_exists(dir_.file("счёт.xls"))); }

    auto again = office().load(url, {{"Hidden", true}});
    EXPECT_EQ(again->sheet_count(), 2);
    EXPECT_EQ(again->sheet_name(0), "Счёт");
    EXPECT_EQ(again->cell(at("A1")).text, "Салат «Весна»");
    EXPECT_DOUBLE_EQ(again->cell(at("B1")).number, 1234.56);
    CellContent date = again->cell(at("C1"));
    EXPECT_DOUBLE_EQ(date.number, 45292.0);
    EXPECT_TRUE(date.is_date);
    EXPECT_EQ(date.text, "01.01.2024");
    EXPECT_EQ(again->cell(at("A1", 1)).text, "второй лист");
    again->close();
}

TEST_P(DocumentContract, ClosedDocumentAndMissingFileAreErrors) {
    auto d = new_document();
    d->close();
    EXPECT_TRUE(d->closed());
    EXPECT_THROW(d->set_text(at("A1"), "x"), office::Error);
    EXPECT_THROW(d->cell(at("A1")), office::Error);
    EXPECT_THROW(office().load(file_url(dir_.file("нет.xls")), {{"Hidden", true}}), office::Error);
    // A new document is needed because d is closed, and its error would hide the one for a bad
    // address.
    auto e = new_document();
    EXPECT_THROW(e->set_text({5, 0, 0}, "x"), office::Error);    // no such sheet
    EXPECT_THROW(e->set_text({0, 0, -1}, "x"), office::Error);   // outside the sheet
}

// What a caller (a report, a template) shows the user when a document call
// fails: the layer's own words, Russian, naming what it was given in
// quotation marks; both documents say the same for the same fault, except
// where the office program checks a value by its own type. LibreOffice's
// own message may follow an opening failure after a colon, as it gives it.
TEST_P(DocumentContract, FailuresAreToldInRussian) {
    // Used both to open the file and to build the expected message, so the message must quote the
    // URL exactly as it was given.
    const std::string missing = file_url(dir_.file("нет.xls"));
    // Each case carries the call to make and the text wanted from each document. The texts are
    // whole messages, compared for equality.
    const struct {
        const char* what;
        std::function<void(office::Document&)> run;
        std::string memory, libreoffice;  // "" where that document takes the call
    } cases[] = {
        {"a call on a closed document", [](office::Document& d) { d.close(), d.sheet_count(); }, "документ закрыт",
         "документ закрыт"},
        {"a printer nobody has", [](office::Document& d) { d.set_printer({{"Name", "Нет такого принтера"}}); },
         "принтер \"Нет такого принтера\" не найден", "принтер \"Нет такого принтера\" не найден"},
        {"a sheet the document lacks", [](office::Document& d) { d.sheet_name(3); },
         "в документе нет листа с индексом 3", "в документе нет листа с индексом 3"},
        {"a cell below the sheet", [](office::Document& d) { d.set_text({0, 0, d.row_limit()}, "x"); },
         "диапазон ячеек выходит за пределы листа", "диапазон ячеек выходит за пределы листа"},
        {"a cell property nobody has", [](office::Document& d) { d.set_property(r("A1"), "NoSuchProperty", 1); },
         "у ячеек нет свойства \"NoSuchProperty\"", "у ячеек нет свойства \"NoSuchProperty\""},
        {"a row property nobody has",
         [](office::Document& d) { d.set_line_property(Target::Row, 0, 0, "NoSuchProperty", 1); },
         "у столбцов и строк нет свойства \"NoSuchProperty\"", "у столбцов и строк нет свойства \"NoSuchProperty\""},
        {"a row below the sheet",
         [](office::Document& d) { d.set_line_property(Target::Row, 0, -1, "Height", 500); },
         "на листе нет строки с индексом -1", "на листе нет строки с индексом -1"},
        {"rows removed past the end", [](office::Document& d) { d.remove_rows(0, d.row_limit() - 1, 5); },
         "неверный индекс или число строк", "неверный индекс или число строк"},
        {"a page style nobody has",
         [](office::Document& d) { d.set_page_style_property("Нет такого стиля", "PageScale", 50); },
         "в документе нет стиля страницы \"Нет такого стиля\"", "в документе нет стиля страницы \"Нет такого стиля\""},
        {"a page style property nobody has",
         [](office::Document& d) { d.set_page_style_property(d.sheet_page_style(0), "NoSuchProperty", 1); },
         "у стилей страниц нет свойства \"NoSuchProperty\"", "у стилей страниц нет свойства \"NoSuchProperty\""},
        {"a new document stored in place", [](office::Document& d) { d.store(); },
         "у документа ещё нет файла: сохраните его под именем", "у документа ещё нет файла: сохраните его под именем"},
        {"a text for a font size", [](office::Document& d) { d.set_property(r("A1"), "CharHeight", "крупно"); },
         "свойство \"CharHeight\": ожидается число, получено текст \"крупно\"",
         "ожидается число типа \"float\", получено текст \"крупно\""},
        {"a structure for a colour",
         [](office::Document& d) { d.set_property(r("A1"), "CellBackColor", line(35)); },
         "свойство \"CellBackColor\": ожидается число, получено структура \"com.sun.star.table.BorderLine\"",
         "ожидается число типа \"long\", получено структура \"com.sun.star.table.BorderLine\""},
        {"a colour beyond its type",
         [](office::Document& d) { d.set_property(r("A1"), "CellBackColor", std::int64_t{1} << 40); }, "",
         "число 1099511627776 вне допустимого диапазона типа \"long\""},
        {"a workbook that is not there", [&](office::Document&) { office().load(missing, {{"Hidden", true}}); },
         "не удалось открыть \"" + missing + "\"", "не удалось открыть \"" + missing + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty text means that this document must accept the call. That is so for the colour 1
        // << 40, which the document in memory takes and LibreOffice refuses.
        const std::string& want = real() ? c.libreoffice : c.memory;
        // Every case starts with a new document, since a call may close or change the one it gets.
        auto d = new_document();
        try {
            c.run(*d);
            // Reached only if nothing was thrown, so it fails for every case that has a message to
            // expect.
            EXPECT_EQ(want, "") << "no error";
        } catch (const office::Error& e) {
            const std::string text = e.what();
            // The office program's reason for refusing a file is its own.
            const std::string own = real() && text.rfind(want + ": ", 0) == 0 ? want : text;
            // For LibreOffice, a message that begins with the wanted text and a colon is cut down
            // to that text before comparing. Any other difference still fails.
            EXPECT_EQ(own, want);
            // The wanted messages have Latin words only inside quotation marks, as in
            // "CharHeight", and such words must not be counted. A message left in English would
            // be.
            EXPECT_EQ(test::LatinWordsIn(own), "") << text;
        }
        // The case of the closed document has already called close, so a second close must be
        // accepted without an error.
        d->close();
    }
}

}  // namespace office_test
