// The sales by waiter of the shift report dialog: a new Excel workbook or
// OpenOffice spreadsheet built cell by cell, or a page on the printer.

#include <string>
#include <vector>

#include "accounts/Report_Services.h"
#include "accounts/Unit_Itogi.h"
#include "accounts/Unit_ItogiPrint.h"
#include "core/SheetText.h"
#include "core/Unit_Base.h"
#include "core/Unit_Util.h"
#include "platform/automation/classes.h"
#include "platform/text/format.h"
#include "printing/Unit_VariantsPrint.h"

using automation::ObjectPtr;
using automation::Variant;
using accounts::reports::Num;
using accounts::reports::Str;

namespace {

ObjectPtr Obj(const Variant& v) { return v.to_object(); }

// Rows are grouped by login and name, so two waiters with the same name but different logins stay
// apart. kassaSumma is read for the Excel workbook alone; the other two outputs have no column for
// it and leave it at 0.
struct WaiterRow {
    std::string fio;
    int count = 0;
    double summa = 0, skidka = 0, sn = 0, kassa = 0, kassaSumma = 0;
};

std::string DayText(text::DateTime d) { return text::format_datetime("dd.mm.yyyy", d); }

}  // namespace

// The shift title is taken from the current row of the totals window's query, so that query must
// be open and standing on the chosen shift. The period title needs only the two date pickers.
std::string TForm_ItogiPrint::WaiterTitle() const {
    if (PeriodMode())
        return "Итоги по официантам за период с " + DayText(Start_Date.DateTime()) + " по " +
               DayText(End_Date.DateTime());
    db::Query& s = Form_Itogi->QSmenaI;
    return "Итоги по официантам за смену от " + DayText(s.FieldByName("DATE_OPEN").AsDateTime()) + ", Нач.смены " +
           Str(s, "FIO");
}

namespace {

// The waiter rows, read to the end before anything is output; empty with
// the message shown when the query fails or finds nothing.
bool ReadWaiters(const TForm_ItogiPrint& d, bool excel, std::vector<WaiterRow>& rows) {
    return accounts::reports::ReadOrSay(
        [&] {
            // Starting from an empty vector means that running this read a second time cannot list
            // the waiters twice.
            rows.clear();
            // Orders are matched by the shift that closed them, so an order counts in the shift of
            // its closing even if it was opened in an earlier one. Both joins are inner, which
            // leaves out a shift without closed orders and an order without a matching PERSON row.
            // SelectionLine writes the parameters into the text and BindSelection fills them, so
            // the two must agree on the mode.
            accounts::reports::Fetch(
                Form_Base->QRead1,
                {std::string("SELECT COUNT(ZAKAZ.KOD),SUM(ZAKAZ.SUMMA) AS SUMMA, SUM(ZAKAZ.SKIDKA) AS SKIDKA, "
                             "SUM(ZAKAZ.SUMMA_NACENKA) AS SN, SUM(ZAKAZ.KASSA) AS KASSA,") +
                     (excel ? " SUM(ZAKAZ.KASSA_SUMMA) AS KASSA_SUMMA," : ""),
                 "PERSON.LOGIN, PERSON.FIO FROM SMENA", "JOIN ZAKAZ ON ZAKAZ.KOD_SMENA_CLOSE = SMENA.KOD",
                 "JOIN PERSON ON PERSON.KOD = ZAKAZ.KOD_PERSON", d.SelectionLine(" AND ZAKAZ.STATUS > 2"),
                 "GROUP BY PERSON.LOGIN, PERSON.FIO", d.SelectionPlan({accounts::reports::ByKey("PERSON")}),
                 "ORDER BY PERSON.LOGIN, PERSON.FIO"},
                [&](db::Query& q) { d.BindSelection(q); },
                [&](db::Query& q) {
                    // The values must follow the field order of WaiterRow. COUNT has no alias in
                    // the statement and is read under the name the database gives it. KASSA_SUMMA
                    // is selected only for Excel, so the same flag has to guard reading it.
                    rows.push_back({Str(q, "FIO"), q.FieldByName("COUNT").AsInteger(), Num(q, "SUMMA"),
                                    Num(q, "SKIDKA"), Num(q, "SN"), Num(q, "KASSA"),
                                    excel ? Num(q, "KASSA_SUMMA") : 0.0});
                });
        },
        [&] { return rows.empty(); });
}

// The title goes into row 1, the headings into row 3, the waiters from row 4 on and the totals
// into the row right after the last waiter.
void WaitersToExcel(const std::string& title, const std::vector<WaiterRow>& rows) {
    const int n = static_cast<int>(rows.size());
    accounts::reports::ShowProgress(n + 37);
    accounts::reports::ExcelSheet([&](const ObjectPtr& sheet) {
        ObjectPtr page = Obj(sheet->get("PageSetup"));
        page->put("LeftMargin", 30);
        page->put("RightMargin", 10);
        sheet->put("Name", "Итоги продаж официантов");
        const double widths[] = {3.5, 27.1, 9.1, 9.1, 11.1, 11.1, 9.9, 8.4};
        // The letter is counted up from 'A', so index 0 is column A and index 7 is column H. The
        // widths and the headings below are parallel arrays of eight entries; a new column needs
        // both, and wider limits in the loops and ranges.
        for (int c = 0; c < 8; ++c) {
            const std::string letter(1, static_cast<char>('A' + c));
            Obj(sheet->get("Columns", letter + ":" + letter))->put("ColumnWidth", widths[c]);
            accounts::reports::StepProgress();
        }
        ObjectPtr row1 = Obj(sheet->get("Rows", 1));
        ObjectPtr font = Obj(row1->get("Font"));
        font->put("Bold", true);
        font->put("Color", 0);
        font->put("Size", 12);
        font->put("Name", "Arial");
        row1->put("VerticalAlignment", 2);
        row1->put("HorizontalAlignment", 3);
        Obj(sheet->get("Range", "A1:F1"))->call("Merge");
        // The text of a merged range lives in its upper left cell, so the title is written to row
        // 1, column 1.
        sheet->put_indexed("Cells", {1, 1}, title);
        Obj(sheet->get("Cells", 1, 1))->put("WrapText", true);
        ObjectPtr head = Obj(Obj(sheet->get("Rows", 3))->get("Font"));
        head->put("Color", 0);
        head->put("Name", "Arial");
        head->put("Size", 12);
        const char* heads[] = {"№", "Ф. И. О.", "Заказов", "Сумма", "Скидка %", "СкидСумм", "Наценка", "Касса"};
        for (int c = 0; c < 8; ++c) sheet->put_indexed("Cells", {3, c + 1}, heads[c]);
        int r = 4;
        for (const WaiterRow& w : rows) {
            // The first waiter stands in row 4 and so gets the number 1.
            sheet->put_indexed("Cells", {r, 1}, r - 3);
            sheet->put_indexed("Cells", {r, 2}, core::sheet::ExcelText(w.fio));
            sheet->put_indexed("Cells", {r, 3}, w.count);
            sheet->put_indexed("Cells", {r, 4}, w.summa);
            sheet->put_indexed("Cells", {r, 5}, w.skidka);
            sheet->put_indexed("Cells", {r, 6}, w.kassaSumma);
            sheet->put_indexed("Cells", {r, 7}, w.sn);
            sheet->put_indexed("Cells", {r, 8}, w.kassa);
            accounts::reports::StepProgress();
            ++r;
        }
        // After the loop r is the first row below the waiters, which becomes the totals row.
        Obj(Obj(sheet->get("Rows", r))->get("Font"))->put("Bold", true);
        // This is the last waiter's row. With three waiters they fill rows 4 to 6, end is "6", and
        // the totals in row 7 read "=SUM(C4:C6)" and so on up to column H.
        const std::string end = std::to_string(n + 3);
        // Being formulas, the totals follow when somebody corrects a figure in the finished
        // workbook.
        for (int c = 3; c <= 8; ++c) {
            const std::string letter(1, static_cast<char>('A' + c - 1));
            sheet->put_indexed("Cells", {r, c}, "=SUM(" + letter + "4:" + letter + end + ")");
        }
        // The range runs from the heading row to the last waiter and stops above the totals.
        Obj(Obj(sheet->get("Range", "A3:H" + end))->get("Borders"))->put("LineStyle", 1);
        ObjectPtr borders = Obj(Obj(sheet->get("Range", "A5:H" + end))->get("Borders"));
        borders->put("Weight", 2);
        borders->put("ColorIndex", 0);
        accounts::reports::HideProgress();
    });
}

bool WaitersToOpenOffice(const std::string& title, const std::vector<WaiterRow>& rows) {
    const int n = static_cast<int>(rows.size());
    accounts::reports::ShowProgress(n);
    const bool done = accounts::reports::CalcSheet([&](const ObjectPtr& sheet) {
        // getCellByPosition takes the column first and counts both from zero, while the formulas
        // and the grid range below use letters and rows counted from one.
        auto cell = [&](int c, int r) { return Obj(sheet->call("getCellByPosition", c, r)); };
        ObjectPtr columns = Obj(sheet->call("getColumns"));
        const int widths[] = {900, 6500, 2000, 2000, 2000, 2000, 2000};
        for (int c = 0; c < 7; ++c) Obj(columns->call("getByIndex", c))->put("Width", widths[c]);
        cell(0, 0)->call("setString", title);
        const char* heads[] = {"№", "Ф.И.О.", "Заказов", "Сумма", "Скидка", "Наценка", "Касса"};
        for (int c = 0; c < 7; ++c) cell(c, 1)->call("setString", heads[c]);
        int r = 2;
        for (const WaiterRow& w : rows) {
            // The first waiter has row index 2 and gets the number 1.
            cell(0, r)->call("setString", std::to_string(r - 1));
            // setString keeps a name as plain text whatever it begins with; setValue stores the
            // figures as numbers, which the SUM formulas can add.
            cell(1, r)->call("setString", w.fio);
            cell(2, r)->call("setValue", w.count);
            cell(3, r)->call("setValue", w.summa);
            cell(4, r)->call("setValue", w.skidka);
            cell(5, r)->call("setValue", w.sn);
            cell(6, r)->call("setValue", w.kassa);
            accounts::reports::StepProgress();
            ++r;
        }
        // Row index 2 is row 3 of the sheet. With three waiters the rows are 3 to 5, end is "5",
        // and the totals at index 5, which is row 6, read "=SUM(C3:C5)".
        const std::string end = std::to_string(n + 2);
        for (int c = 2; c <= 6; ++c) {
            const std::string letter(1, static_cast<char>('A' + c));
            cell(c, r)->call("setFormula", "=SUM(" + letter + "3:" + letter + end + ")");
        }
        Form_Util->OOGridAll(sheet, "A2:G" + end);
    });
    accounts::reports::HideProgress();
    return done;
}

}  // namespace

bool TForm_ItogiPrint::WaiterTotalsSheet() {
    // The choice is read once, so the statement's extra column and the output built from the rows
    // cannot disagree. Index 0 means Excel and any other index OpenOffice.
    const bool excel = Form_VariantsPrint->RadioGroup1.ItemIndex() == 0;
    std::vector<WaiterRow> rows;
    // ReadWaiters has already told the user why there is nothing to output.
    if (!ReadWaiters(*this, excel, rows)) return false;
    try {
        if (excel) {
            WaitersToExcel(WaiterTitle(), rows);
            return true;
        }
        return WaitersToOpenOffice(WaiterTitle(), rows);
    } catch (const std::exception& e) {
        // An exception out of either builder skips the builder's own HideProgress, so the progress
        // display is taken down here before the message appears.
        accounts::reports::HideProgress();
        ui::ShowMessage(std::string("Отчёт не построен: ") + e.what());
        return false;
    }
}

bool TForm_ItogiPrint::WaiterTotalsDirect() {
    std::vector<WaiterRow> rows;
    if (!ReadWaiters(*this, false, rows)) return false;
    using accounts::reports::Money;
    accounts::reports::ShowProgress(static_cast<int>(rows.size()));
    const bool done = accounts::reports::PrintDirect("Итоги по официантам", [&](accounts::reports::DirectPage& p) {
        p.Put(0, WaiterTitle());
        p.Next(2);
        // The offsets 0, 38, 51, 65, 75 and 87 are repeated for the waiter rows and for the
        // totals; moving a column means changing all three places.
        p.Heading({{0, "Ф.И.О."}, {38, "Заказов"}, {51, "Сумма"}, {65, "Скидка"}, {75, "Наценка"}, {87, "Касса"}});
        // A printed page has no formulas, so the totals are added up here while the rows are being
        // printed.
        WaiterRow total;
        for (const WaiterRow& w : rows) {
            accounts::reports::StepProgress();
            p.Put(0, w.fio);
            p.Put(38, std::to_string(w.count));
            p.Put(51, Money(w.summa));
            p.Put(65, Money(w.skidka));
            p.Put(75, Money(w.sn));
            p.Put(87, Money(w.kassa), true);
            p.Next();
            total.count += w.count;
            total.summa += w.summa;
            total.skidka += w.skidka;
            total.sn += w.sn;
            total.kassa += w.kassa;
        }
        p.Put(38, std::to_string(total.count));
        p.Put(51, Money(total.summa));
        p.Put(65, Money(total.skidka));
        p.Put(75, Money(total.sn));
        p.Put(87, Money(total.kassa), true);
    });
    accounts::reports::HideProgress();
    return done;
}
