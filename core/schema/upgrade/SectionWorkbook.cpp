#include "core/schema/upgrade/Upgrade.h"

#include "platform/automation/classes.h"
#include "platform/automation/object.h"

namespace core::schema::upgrade {
namespace {

automation::ObjectPtr object(const automation::Variant& v) { return v.to_object(); }

// Quits the spreadsheet program however the work ends, so that no copy of it
// is left running behind a failed upgrade.
class Spreadsheet {
public:
    Spreadsheet() : app_(automation::create_object("Excel.Application")) {}
    ~Spreadsheet() {
        try {
            if (app_) app_->call("Quit");
        } catch (...) {
        }
    }
    automation::Object& app() { return *app_; }
    void Quit() {
        automation::ObjectPtr app = std::move(app_);
        app->call("Quit");
    }

private:
    automation::ObjectPtr app_;
};

}  // namespace

void MakeSectionWorkbook(const std::filesystem::path& file) {
    Spreadsheet excel;
    excel.app().put("DisplayAlerts", false);
    automation::ObjectPtr book = object(object(excel.app().get("Workbooks"))->call("Add"));
    // A template parks its end block on the second sheet while it is filled;
    // a new workbook of the spreadsheet program may come with one sheet only.
    automation::ObjectPtr sheets = object(book->get("Worksheets"));
    for (int n = sheets->get("Count").to_int32(); n < 2; ++n)
        sheets->call("Add", automation::Variant::missing(), book->get("Worksheets", n));
    automation::ObjectPtr sheet = object(book->get("Worksheets", 1));

    object(sheet->get("Columns", 1))->put("ColumnWidth", 4.2);
    object(sheet->get("Columns", 2))->put("ColumnWidth", 64);
    object(sheet->get("Columns", 4))->put("ColumnWidth", 8.5);
    object(sheet->get("Range", "A3"))->put("Value", "№");
    object(sheet->get("Range", "B3"))->put("Value", "Наименование блюда");
    object(sheet->get("Range", "C3"))->put("Value", "Кол-во");

    automation::ObjectPtr borders = object(object(sheet->get("Range", "A3:C3"))->get("Borders"));
    borders->put("LineStyle", 1);
    borders->put("Weight", 2);
    borders->put("ColorIndex", 0);

    book->call("SaveCopyAs", file.string());
    excel.Quit();
}

}  // namespace core::schema::upgrade
