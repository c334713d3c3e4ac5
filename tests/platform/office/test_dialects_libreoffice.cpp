// Both ProgIDs on a real LibreOffice: a template workbook made here and
// stored as .xls is filled through each dialect and printed to a PDF file;
// formats read back; a workbook saved as .xls opens again with its values.

#include <gtest/gtest.h>

#include "platform/automation/classes.h"
#include "platform/office/classes.h"
#include "platform/office/libreoffice.h"
#include "tests/platform/office/office_test_support.h"
#include "tests/platform/office/template_fill.h"

namespace office_test {
namespace {

using automation::ObjectPtr;
using automation::Variant;

// GoogleTest takes ownership of the environment and deletes it after the run, so the plain new is
// not paired with a delete here. Registration has to happen before RUN_ALL_TESTS, which this
// initializer at namespace scope ensures.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new LibreOfficeEnvironment);

// Lets chains of calls be nested: each dialect call returns a Variant, and the next call needs the
// object held in it.
ObjectPtr obj(const Variant& v) { return v.to_object(); }

// Each test gets its own temporary directory and a freshly made template, so what one test does to
// its workbook cannot reach the next.
class Dialects : public ::testing::Test {
protected:
    void SetUp() override {
        office::register_office_classes();
        // The name has Cyrillic letters and a space on purpose of coverage: the Excel tests pass
        // it as a plain path, the ServiceManager tests as the result of file_url, and both forms
        // must find the same file.
        template_path_ = dir_.file("шаблон 11.xls");
        make_template(office::libreoffice(), file_url(template_path_));
    }
    // Each search starts where the previous match ended, so a text that is present but printed too
    // early counts as missing. Text between the parts is ignored.
    static void expect_in_order(const std::string& text, std::initializer_list<std::string> parts) {
        std::size_t pos = 0;
        for (const auto& p : parts) {
            auto at = text.find(p, pos);
            // A fatal assertion leaves only this helper, before npos could be used to compute the
            // next start; the calling test goes on.
            ASSERT_NE(at, std::string::npos) << "missing or out of order: " << p << "\n" << text;
            pos = at + p.size();
        }
    }
    Fill three_lines() {
        Fill f;
        f.lines = sample_lines(3);
        return f;
    }
    TempDir dir_;
    std::string template_path_;
};

TEST_F(Dialects, ExcelFillOfAnXlsTemplatePrintsToPdf) {
    std::string pdf = dir_.file("счёт excel.pdf");
    int row = fill_with_excel(template_path_, three_lines(), Output::PrintToFile, pdf);
    // The lines begin in row 4, so three of them take rows 4 to 6 and 7 is the next row, where the
    // end block starts.
    EXPECT_EQ(row, 7);
    ASSERT_TRUE(file_exists(pdf));
    // The end texts come last in the list, so this also shows that the end block was put below all
    // three lines and did not overwrite them.
    expect_in_order(pdf_text(pdf), {"Кафе «Ромашка»", "Заказ № 15, стол 4", "Борщ украинский", "01.03.2024",
                                    "Пельмени сибирские", "02.03.2024", "Салат «Оливье»", "03.03.2024", "Итог:",
                                    "Итого к оплате: 1 250,00 руб.", "Спасибо за визит!"});
}

TEST_F(Dialects, ServiceManagerFillOfAnXlsTemplatePrintsToPdf) {
    std::string pdf = dir_.file("счёт oo.pdf");
    int row = fill_with_service_manager(file_url(template_path_), three_lines(), Output::PrintToFile, pdf);
    EXPECT_EQ(row, 7);
    ASSERT_TRUE(file_exists(pdf));
    expect_in_order(pdf_text(pdf), {"Кафе «Ромашка»", "Заказ № 15, стол 4", "Борщ украинский", "01.03.2024",
                                    "Пельмени сибирские", "Салат «Оливье»", "Итог:", "Итого к оплате: 1 250,00 руб.",
                                    "Спасибо за визит!"});
}

TEST_F(Dialects, ExcelFormatsReadBackAndSavedWorkbookReopens) {
    ObjectPtr xl = automation::create_object("Excel.Application");
    xl->put("DisplayAlerts", false);
    ObjectPtr book = obj(obj(xl->get("Workbooks"))->call("Open", template_path_));
    ObjectPtr sheet = obj(book->get("Worksheets", 1));
    // Cells counts from 1 and takes the row first, so {7, 2} is B7; {8, 4} below is D8, outside
    // the range that gets merged.
    sheet->put_indexed("Cells", {7, 2}, "Компот из сухофруктов");
    sheet->put_indexed("Cells", {7, 3}, 45.5);
    sheet->put_indexed("Cells", {8, 4}, text::encode_date(2024, 12, 31));
    ObjectPtr field = obj(sheet->get("Range", "B7:D7"));
    field->call("Merge");
    field->put("WrapText", true);
    // The alignment goes in as 4 but is expected back as -4152, so a caller must not compare the
    // value read with the value written. Underline behaves alike: true goes in, 2 comes out.
    field->put("HorizontalAlignment", 4);
    ObjectPtr font = obj(field->get("Font"));
    font->put("Name", "DejaVu Serif");
    font->put("Size", 12.4);
    font->put("Bold", true);
    font->put("Italic", true);
    font->put("Underline", true);
    font->put("Color", 0x0000FF);  // red, as Excel writes colours
    obj(field->get("Borders", 9))->put("LineStyle", 1);
    obj(field->get("Borders", 9))->put("Weight", -4138);

    EXPECT_TRUE(field->get("MergeCells").to_bool());
    EXPECT_TRUE(field->get("WrapText").to_bool());
    EXPECT_EQ(field->get("HorizontalAlignment").to_int32(), -4152);
    EXPECT_EQ(font->get("Name").to_string(), "DejaVu Serif");
    // The size gets a tolerance because a fractional font size need not come back as exactly 12.4.
    EXPECT_NEAR(font->get("Size").to_double(), 12.4, 0.05);
    EXPECT_TRUE(font->get("Bold").to_bool());
    EXPECT_TRUE(font->get("Italic").to_bool());
    EXPECT_EQ(font->get("Underline").to_int32(), 2);
    // Excel keeps red in the lowest byte, while LibreOffice keeps blue there, so getting the same
    // number back needs the bytes swapped on both the write and the read.
    EXPECT_EQ(font->get("Color").to_int32(), 0x0000FF);
    EXPECT_EQ(obj(field->get("Borders", 9))->get("LineStyle").to_int32(), 1);
    EXPECT_EQ(obj(field->get("Borders", 9))->get("Weight").to_int32(), -4138);
    // Edge 8 was not set by this test, so it shows that setting edge 9 did not draw the whole
    // frame; -4142 is the answer for an edge without a line.
    EXPECT_EQ(obj(field->get("Borders", 8))->get("LineStyle").to_int32(), -4142);

    // Move the end block down by five rows.
    obj(sheet->get("Range", "A4:D5"))->call("Cut");
    // Paste is called without a destination and uses the selection, so the target has to be
    // selected first. A4:D5 pasted at A9 covers A9:D10, just below the date in D8.
    obj(sheet->get("Cells", 9, 1))->call("Select");
    sheet->call("Paste");
    EXPECT_EQ(obj(sheet->get("Cells", 9, 1))->get("Value").to_string(), "Итог:");
    EXPECT_EQ(obj(sheet->get("Cells", 10, 1))->get("Text").to_string(), "Спасибо за визит!");
    EXPECT_EQ(obj(sheet->get("Cells", 8, 4))->get("Text").to_string(), "31.12.2024");
    // The block was cut and not copied, so its old place must be empty.
    EXPECT_TRUE(obj(sheet->get("Cells", 4, 1))->get("Value").is_empty());

    std::string saved = dir_.file("сохранено.xls");
    book->call("SaveAs", saved);
    xl->call("Quit");

    // A second application opens the saved file, so the values below come from the .xls and not
    // from the workbook still held by the first one.
    ObjectPtr xl2 = automation::create_object("Excel.Application");
    ObjectPtr again = obj(obj(obj(obj(xl2->get("Workbooks"))->call("Open", saved))->get("Worksheets", 1)));
    EXPECT_EQ(again->get("Cells", 7, 2).to_string(), "Компот из сухофруктов");
    // C7 lies under the merged B7:D7, yet its number must survive the merge, the saving and the
    // reopening.
    EXPECT_DOUBLE_EQ(again->get("Cells", 7, 3).to_double(), 45.5);
    Variant date = obj(again->get("Cells", 8, 4))->get("Value");
    // The type is checked as well as the value: a date whose format got lost in the .xls would
    // come back as a plain number.
    EXPECT_EQ(date.type(), automation::VarType::Date);
    EXPECT_EQ(date.to_date(), text::encode_date(2024, 12, 31));
    EXPECT_EQ(again->get("Cells", 9, 1).to_string(), "Итог:");
    EXPECT_TRUE(obj(again->get("Range", "B7:D7"))->get("MergeCells").to_bool());
    xl2->call("Quit");
}

TEST_F(Dialects, ServiceManagerFormatsReadBackAndStoredWorkbookReopens) {
    ObjectPtr sm = automation::create_object("com.sun.star.ServiceManager");
    ObjectPtr desktop = obj(sm->call("createInstance", "com.sun.star.frame.Desktop"));
    // This one structure serves both loads, that of the template and that of the stored workbook
    // further down.
    ObjectPtr hidden = obj(sm->call("Bridge_GetStruct", "com.sun.star.beans.PropertyValue"));
    hidden->put("Name", "Hidden");
    hidden->put("Value", true);
    ObjectPtr doc = obj(desktop->call("loadComponentFromURL", file_url(template_path_), "_blank", 0,
                                      Variant(automation::Array({Variant(hidden)}))));
    ObjectPtr sheet = obj(obj(doc->get("Sheets"))->call("getByName", "Sheet1"));
    // Positions count from 0 and take the column first, so (1, 6) is B7, the cell that the Excel
    // dialect calls Cells(7, 2).
    obj(sheet->call("getCellByPosition", 1, 6))->call("setString", "Морс клюквенный");
    obj(sheet->call("getCellByPosition", 2, 6))->call("setValue", 60.25);
    ObjectPtr field = obj(sheet->call("getCellRangeByName", "B7:D7"));
    field->call("merge", true);
    field->put("IsTextWrapped", true);
    field->put("HoriJustify", 3);
    field->put("CharWeight", 150);
    field->put("CharHeight", 11);
    field->put("CharPosture", 2);
    ObjectPtr cell = obj(sheet->call("getCellByPosition", 1, 6));
    EXPECT_EQ(cell->call("getString").to_string(), "Морс клюквенный");
    EXPECT_DOUBLE_EQ(obj(sheet->call("getCellByPosition", 2, 6))->get("Value").to_double(), 60.25);
    // An attribute can be reached as a getter method or as a property: getIsMerged here, IsMerged
    // after the reopening. Value and String are read both ways too.
    EXPECT_TRUE(field->call("getIsMerged").to_bool());
    EXPECT_TRUE(field->get("IsTextWrapped").to_bool());
    EXPECT_EQ(field->get("HoriJustify").to_int32(), 3);
    // The lower-case spelling is deliberate: property names must be found whatever their case.
    EXPECT_DOUBLE_EQ(field->get("charweight").to_double(), 150.0);
    EXPECT_EQ(field->call("getPropertyValue", "CharPosture").to_int32(), 2);
    ObjectPtr address = obj(field->get("RangeAddress"));
    // The address counts from 0 as well, so column B gives 1 and row 7 gives 6.
    EXPECT_EQ(address->get("StartColumn").to_int32(), 1);
    EXPECT_EQ(address->get("EndRow").to_int32(), 6);

    ObjectPtr filter = obj(sm->call("Bridge_GetStruct", "com.sun.star.beans.PropertyValue"));
    filter->put("Name", "FilterName");
    filter->put("Value", "MS Excel 97");
    std::string saved = dir_.file("сохранено oo.xls");
    doc->call("storeToURL", file_url(saved), Variant(automation::Array({Variant(filter)})));
    // The document is closed before the file is loaded again, so the checks below read what was
    // stored.
    doc->call("close", true);

    ObjectPtr again = obj(desktop->call("loadComponentFromURL", file_url(saved), "_blank", 0,
                                        Variant(automation::Array({Variant(hidden)}))));
    ObjectPtr s1 = obj(obj(again->call("getSheets"))->call("getByIndex", 0));
    EXPECT_EQ(obj(s1->call("getCellByPosition", 1, 6))->get("String").to_string(), "Морс клюквенный");
    EXPECT_DOUBLE_EQ(obj(s1->call("getCellByPosition", 2, 6))->call("getValue").to_double(), 60.25);
    EXPECT_TRUE(obj(s1->call("getCellRangeByName", "B7:D7"))->get("IsMerged").to_bool());
    again->call("dispose");
}

TEST_F(Dialects, PrintingOnAnUnknownPrinterFailsInBothDialects) {
    ObjectPtr xl = automation::create_object("Excel.Application");
    xl->put("DisplayAlerts", false);
    obj(xl->get("Workbooks"))->call("Add");
    // This assignment stands outside EXPECT_THROW, so it must accept a printer nobody has; the
    // error is due at PrintOut.
    xl->put("ActivePrinter", "Кухня 3 on Ne07:");
    EXPECT_THROW(obj(obj(xl->get("Workbooks", 1))->get("Worksheets", 1))->call("PrintOut"), automation::Error);
    xl->call("Quit");

    ObjectPtr sm = automation::create_object("com.sun.star.ServiceManager");
    ObjectPtr doc = obj(obj(sm->call("createInstance", "com.sun.star.frame.Desktop"))
                            ->call("loadComponentFromURL", "private:factory/scalc", "_blank", 0, Variant()));
    ObjectPtr name = obj(sm->call("Bridge_GetStruct", "com.sun.star.beans.PropertyValue"));
    name->put("Name", "Name");
    name->put("Value", "Кухня 3");
    // In this dialect the refusal comes as soon as the printer is set, before any printing.
    // EXPECT_THROW is not fatal, so dispose still runs if the check fails.
    EXPECT_THROW(doc->call("setPrinter", Variant(automation::Array({Variant(name)}))), automation::Error);
    doc->call("dispose");
}

}  // namespace
}  // namespace office_test
