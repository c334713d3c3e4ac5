/*
 * Builds a small two-sheet workbook and fills it through two automation dialects, Excel's and
 * UNO's, which reach much the same layout by different member calls. Both fills park the end block
 * on sheet 2, write the title and one table row per line, move the block back under the last row,
 * draw the grid, then print or export if asked. The running row number ties the steps together: it
 * decides where the block lands, what the grid covers and what is returned. Both depend on the
 * cell positions that make_template writes.
 */
#include "tests/platform/office/template_fill.h"

#include <chrono>
#include <thread>

#include "platform/automation/classes.h"
#include "platform/office/cell_ref.h"

namespace office_test {

using automation::ObjectPtr;
using automation::Variant;

// Positions are sheet, column and row counted from 0, so {0, 0, 2} is cell A3. The rows used here
// must agree with kTemplateFirstRow and kTemplateTail, or the fills cut the wrong cells.
void make_template(office::Office& office, const std::string& url) {
    auto d = office.load("private:factory/scalc", {{"Hidden", true}});
    // The fills need a second sheet to park the end block on, and a new spreadsheet may have just
    // one.
    if (d->sheet_count() < 2) d->insert_sheet(1, "Sheet2");
    d->set_text({0, 0, 0}, "Кафе «Ромашка»");
    d->set_text({0, 0, 1}, "Счёт");
    const char* heads[] = {"№", "Наименование", "Цена", "Дата"};
    for (int c = 0; c < 4; ++c) d->set_text({0, c, 2}, heads[c]);
    d->set_property({0, 0, 2, 3, 2}, "CharWeight", 150.0);
    const std::int64_t widths[] = {1200, 7000, 2500, 3000};  // hundredths of a millimetre
    for (int c = 0; c < 4; ++c) d->set_line_property(office::Target::Column, 0, c, "Width", widths[c]);
    d->set_text({0, 0, 3}, "Итог:");
    d->set_text({0, 0, 4}, "Спасибо за визит!");
    d->store_to(url, {{"FilterName", "MS Excel 97"}});
    d->close();
}

// The result depends on count alone. Dishes repeat after five lines and the day runs from 1 to 28,
// so the dates stay within March. For i = 6 the line is number 7, the second dish, price 175.0, 7
// March. A count of 0 gives an empty list.
std::vector<FillLine> sample_lines(int count) {
    const char* dishes[] = {"Борщ украинский", "Пельмени сибирские", "Салат «Оливье»", "Чай с лимоном", "Шашлык из свинины"};
    std::vector<FillLine> out;
    for (int i = 0; i < count; ++i)
        out.push_back({i + 1, dishes[i % 5], 100.0 + 12.5 * i, text::encode_date(2024, 3, 1 + i % 28)});
    return out;
}

namespace {

ObjectPtr obj(const Variant& v) { return v.to_object(); }

}  // namespace

int fill_with_excel(const std::string& template_path, const Fill& fill, Output output, const std::string& pdf) {
    ObjectPtr xl = automation::create_object("Excel.Application");
    xl->put("DisplayAlerts", false);
    obj(xl->get("WorkBooks"))->call("Open", template_path);
    // Book and sheets are looked up afresh at each use, counting from 1. Index 1 is the template
    // only while no other workbook was opened before it.
    auto book = [&] { return obj(xl->get("WorkBooks", 1)); };
    auto sheet = [&](int i) { return obj(book()->get("WorkSheets", i)); };
    const int first = kTemplateFirstRow;

    // Park the end block on sheet 2.
    obj(sheet(1)->get("Range", "A" + std::to_string(first) + ":" + kTemplateTail))->call("Cut");
    // Selecting a cell fails unless its sheet is active, and Paste puts the cut cells at the
    // selection. Hence the order: sheet, cell, Paste.
    sheet(2)->call("Select");
    obj(sheet(2)->get("Cells", 1, 1))->call("Select");
    sheet(2)->call("Paste");
    // Sheet 1 must be active again for the cell selections further down.
    sheet(1)->call("Select");
    obj(sheet(1)->get("PageSetup"))->put("Zoom", fill.zoom);
    xl->put("DisplayAlerts", false);

    // Header: a merged, centred, bold field.
    sheet(1)->put_indexed("Cells", {2, 1}, fill.title);
    obj(sheet(1)->get("Range", "A2:D2"))->call("Merge");
    obj(sheet(1)->get("Range", "A2:D2"))->put("HorizontalAlignment", 3);
    auto font = obj(obj(sheet(1)->get("Range", "A2:D2"))->get("Font"));
    font->put("Name", "DejaVu Sans");
    font->put("Size", 14);
    font->put("Bold", true);

    // The next free row, counted from 1. Three lines fill rows 4, 5 and 6 and leave 7, where the
    // end block goes.
    int row = first;
    for (const auto& l : fill.lines) {
        sheet(1)->put_indexed("Cells", {row, 1}, l.number);
        sheet(1)->put_indexed("Cells", {row, 2}, l.name);
        sheet(1)->put_indexed("Cells", {row, 3}, l.price);
        sheet(1)->put_indexed("Cells", {row, 4}, l.date);
        // A line under the row only.
        std::string r = "A" + std::to_string(row) + ":D" + std::to_string(row);
        // Style and weight go to all edges first, then the loop takes sides 1 to 3 away and leaves
        // the bottom, side 4.
        obj(obj(sheet(1)->get("Range", r))->get("Borders"))->put("LineStyle", 1);
        obj(obj(sheet(1)->get("Range", r))->get("Borders"))->put("Weight", 2);
        obj(obj(sheet(1)->get("Range", r))->get("Borders", 4))->put("ColorIndex", 1);
        for (int side = 1; side <= 3; ++side)
            obj(obj(sheet(1)->get("Range", r))->get("Borders", side))->put("ColorIndex", -4142);
        ++row;
    }

    // The end block back below the table, and its value.
    obj(sheet(2)->get("Range", std::string("A1:") + kTemplateTail))->call("Cut");
    // The total is written after the paste, since the pasted cells would otherwise cover it.
    obj(sheet(1)->get("Cells", row, 1))->call("Select");
    sheet(1)->call("Paste");
    sheet(1)->put_indexed("Cells", {row, 2}, fill.total);
    obj(sheet(1)->get("Range", "B" + std::to_string(row) + ":D" + std::to_string(row)))->put("WrapText", true);

    // The grid over the table, then out.
    if (row > first) {
        // Without lines row is still 4 and the address would be A4:D3, which reaches into the
        // heading row, so the grid is skipped.
        auto borders = obj(obj(sheet(1)->get("Range", "A" + std::to_string(first) + ":D" + std::to_string(row - 1)))->get("Borders"));
        borders->put("LineStyle", 1);
        borders->put("Weight", 2);
        borders->put("Color", 1);
    }
    obj(sheet(1)->get("Cells", 1, 1))->call("Select");
    // PrintOut takes its arguments by position; missing() holds the places of those left at their
    // defaults. Output::None matches neither branch.
    if (output == Output::PrintToFile)
        sheet(1)->call("PrintOut", Variant::missing(), Variant::missing(), 1, false, Variant::missing(), true,
                       Variant::missing(), pdf);
    else if (output == Output::ExportPdf)
        book()->call("ExportAsFixedFormat", 0, pdf);
    // Quit closes the workbook as well, so it has to follow the output.
    xl->call("Quit");
    return row;
}

// Here too row counts from 1, for names such as A4:D4 and for the result. GetCellByPosition takes
// column, then row, both from 0, hence row - 1.
int fill_with_service_manager(const std::string& template_url, const Fill& fill, Output output, const std::string& pdf) {
    ObjectPtr sm = automation::create_object("com.sun.star.ServiceManager");
    ObjectPtr tb = obj(sm->call("Bridge_GetStruct", "com.sun.star.table.TableBorder"));
    ObjectPtr bl = obj(sm->call("Bridge_GetStruct", "com.sun.star.table.BorderLine"));
    ObjectPtr ra = obj(sm->call("Bridge_GetStruct", "com.sun.star.table.CellRangeAddress"));
    ObjectPtr ca = obj(sm->call("Bridge_GetStruct", "com.sun.star.table.CellAddress"));
    ObjectPtr reflection = obj(sm->call("createInstance", "com.sun.star.reflection.CoreReflection"));
    // createObject hands the new structure back through its argument, so the call goes through
    // invoke with a vector whose single element is read afterwards.
    auto property = [&](const char* name, Variant value) {
        std::vector<Variant> out(1);
        ObjectPtr cls = obj(reflection->call("forName", "com.sun.star.beans.PropertyValue"));
        cls->invoke(cls->id_of_name("createObject"), automation::kMethod, out);  // fills its argument
        ObjectPtr pv = obj(out[0]);
        pv->put("Name", name);
        pv->put("Value", std::move(value));
        return Variant(pv);
    };

    ObjectPtr desktop = obj(sm->call("createInstance", "com.sun.star.frame.Desktop"));
    // AsTemplate opens the file as a new untitled document, so the template on disk is not the one
    // being edited.
    Variant options(automation::Array({property("Hidden", true), property("AsTemplate", true)}));
    ObjectPtr doc = obj(desktop->call("LoadComponentFromURL", template_url, "_blank", 0, options));
    ObjectPtr sheets = obj(doc->call("GetSheets"));
    ObjectPtr s1 = obj(sheets->call("GetByIndex", 0));
    ObjectPtr s2 = obj(sheets->call("GetByIndex", 1));
    (void)s2;
    const int first = kTemplateFirstRow;
    auto tail = office::parse_range(kTemplateTail, 0, 1024, 1048576).value();
    const int tail_col = tail.col1 + 1, tail_row = tail.row1 + 1;  // as numbers from 1

    ObjectPtr styles = obj(obj(doc->get("StyleFamilies"))->call("getByName", "PageStyles"));
    // Calc keeps the print scale in page styles, not in the sheet. Setting every style avoids
    // finding out which one the sheet uses.
    for (int i = 0; i < styles->get("Count").to_int32(); ++i) obj(styles->call("getByIndex", i))->put("PageScale", fill.zoom);

    // Park the end block on sheet 2 and take away the emptied rows.
    ra->put("Sheet", 0);
    ra->put("StartColumn", 0);
    ra->put("StartRow", first - 1);
    ra->put("EndColumn", tail_col);
    ra->put("EndRow", tail_row);
    ca->put("Sheet", 1);
    ca->put("Column", 0);
    ca->put("Row", 0);
    s1->call("MoveRange", Variant(ca), Variant(ra));
    obj(s1->call("GetRows"))->call("RemoveByIndex", first - 1, tail_row + first + 5);

    // Header.
    obj(s1->call("GetCellByPosition", 0, 1))->call("SetString", fill.title);
    ObjectPtr head = obj(s1->call("getCellRangeByName", "A2:D2"));
    head->call("Merge", true);
    head->put("HoriJustify", 2);
    head->put("charFontName", "DejaVu Sans");
    head->put("charHeight", 14);
    head->put("charWeight", 150.0);

    // bl must be complete before it goes into tb: a structure put in a field is copied. Widths are
    // in hundredths of a millimetre, so 35 is 0.35 mm.
    bl->put("OuterLineWidth", 35);
    bl->put("InnerLineWidth", 0);
    bl->put("Color", 1);
    for (const char* line : {"TopLine", "BottomLine", "LeftLine", "RightLine", "HorizontalLine", "VerticalLine"})
        tb->put(line, Variant(bl));
    int row = first;
    for (const auto& l : fill.lines) {
        obj(s1->call("GetCellByPosition", 0, row - 1))->call("SetValue", l.number);
        obj(s1->call("GetCellByPosition", 1, row - 1))->call("SetString", l.name);
        obj(s1->call("GetCellByPosition", 2, row - 1))->call("SetValue", l.price);
        // The date goes in as formatted text, while the Excel fill passes the date value itself.
        obj(s1->call("GetCellByPosition", 3, row - 1))->call("SetString", automation::format_date(l.date));
        // The flags choose which of the six lines in tb take effect, so one structure serves both
        // the row lines and the grid.
        tb->put("IsTopLineValid", false);
        tb->put("IsBottomLineValid", true);
        tb->put("IsLeftLineValid", false);
        tb->put("IsRightLineValid", false);
        tb->put("IsHorizontalLineValid", false);
        tb->put("IsVerticalLineValid", false);
        obj(s1->call("getCellRangeByName", "A" + std::to_string(row) + ":D" + std::to_string(row)))->put("TableBorder", Variant(tb));
        ++row;
    }

    // The end block back below the table, and its value.
    ra->put("Sheet", 1);
    ra->put("StartColumn", 0);
    ra->put("StartRow", 0);
    ra->put("EndColumn", tail_col);
    ra->put("EndRow", tail_row);
    ca->put("Sheet", 0);
    ca->put("Column", 0);
    // With three lines row is 7, and the block goes to row index 6, directly under the table.
    ca->put("Row", row - 1);
    s1->call("MoveRange", Variant(ca), Variant(ra));
    obj(s1->call("GetCellByPosition", 1, row - 1))->call("SetString", fill.total);
    obj(s1->call("getCellRangeByName", "B" + std::to_string(row) + ":D" + std::to_string(row)))->put("IsTextWrapped", true);

    // The loop left just the bottom line valid, so all six flags are turned on before the border
    // covers the whole table.
    if (row > first) {
        for (const char* valid : {"IsTopLineValid", "IsBottomLineValid", "IsLeftLineValid", "IsRightLineValid",
                                  "IsHorizontalLineValid", "IsVerticalLineValid"})
            tb->put(valid, true);
        obj(s1->call("getCellRangeByName", "A" + std::to_string(first) + ":D" + std::to_string(row - 1)))
            ->put("TableBorder", Variant(tb));
    }
    ObjectPtr window = obj(obj(obj(doc->get("CurrentController"))->get("Frame"))->get("ContainerWindow"));
    window->put("Visible", true);
    window->put("Visible", false);
    if (output == Output::PrintToFile) {
        doc->call("print", Variant(automation::Array({property("wait", true), property("FileName", pdf)})));
        // Wait while the printer is busy, as callers do before disposing.
        for (;;) {
            // Reset on each pass, so a printer description without IsBusy ends the wait.
            bool busy = false;
            Variant printer = doc->call("getPrinter");
            for (const auto& p : printer.array().items())
                if (obj(p)->get("Name").to_string() == "IsBusy") busy = obj(p)->get("Value").to_bool();
            if (!busy) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    } else if (output == Output::ExportPdf) {
        doc->call("storeToURL", "file://" + pdf,
                  Variant(automation::Array({property("FilterName", "calc_pdf_Export")})));
    }
    // The sheet and cell objects stop working once the document is disposed, so this comes last.
    doc->call("dispose");
    return row;
}

}  // namespace office_test
