#pragma once
// What the shift, waiter, dish and account reports share: reading a report's
// rows before anything is output (so that a failing query leaves no half
// made document), the directly printed page with its columns at shares of
// the printable width, the template document of a template list, and the
// walk of dish rows with their group and partner breaks.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Record.h"
#include "core/schema/indices.h"
#include "platform/automation/object.h"
#include "platform/db/db.h"
#include "printing/Template_Services.h"

namespace accounts::reports {

inline constexpr const char* kNothingToPrint = "Нет данных для печати: в выборке нет ни одного заказа.";
inline constexpr const char* kReversedPeriod =
    "Дата начала периода должна быть меньше или равна дате конца периода !";
inline constexpr const char* kNoOpenOffice = "Проверте установлен ли у Вас OpenOffice верссии не ниже 3.2 !";
// The names before the first row of a walk: no totals are written for them.
inline constexpr const char* kNoPartner = "~~ -999 NoViY PaRtNeR ~~";
inline constexpr const char* kNoGroup = "~~ -999 NoVaYa GrUpPa ~~";

// A NULL reads as 0 or "".
double Num(db::Query& q, const char* field);
std::string Str(db::Query& q, const char* field);
std::string Money(double v);     // "0.00"
std::string Quantity(double v);  // "0.###"

// Opens `sql` on `q` with its parameters bound by `bind`, calls `row` for
// every row and closes the query, also when a call fails.
void Fetch(db::Query& q, const db::StringList& sql, const std::function<void(db::Query&)>& bind,
           const std::function<void(db::Query&)>& row);

// A report's statement carries an explicit plan, so that it reads its shift
// or period by index whatever the statistics say: `reads` with the indices
// this database has for them (core::schema::PlanText on the program's
// attachment), or an empty line, the statement left to the optimizer, when
// one of them has none.
using core::schema::PlanRead;
std::string Plan(const std::vector<PlanRead>& reads);
// The reads the report plans join by: an order's lines, a row by its key.
inline PlanRead LinesOfOrder() { return PlanRead::Index("ZAKAZ_STR", {"KOD_ZAKAZ"}); }
inline PlanRead ByKey(const char* table) { return PlanRead::Index(table, {"KOD"}); }

// The plan of a statement over the orders of a period, for `period` the
// WHERE line that names the period by the orders' opening date, closing date
// or either: the orders by the index of that date (both for either), then
// `joined`. A report then reads the period's orders alone.
std::string OrderDatePlan(const std::string& period, const std::vector<PlanRead>& joined = {});

// Runs `read` (the report's queries) and says why nothing is printed when it
// fails or when `empty` then finds nothing to print; true when the report
// can go on. A read whose plan named an index another workstation has
// since dropped or switched off runs again with plans made from the
// indices there are now, or without plans while that work is uncommitted
// (core::schema::WithCurrentIndices), so `read` sets what it reads afresh
// rather than adding to it.
bool ReadOrSay(const std::function<void()>& read, const std::function<bool()>& empty);

// One partner, group and dish with its summed lines.
struct DishRow {
    std::string partner, group, name;
    double kolvo = 0, summa = 0, my_summa = 0, skidka = 0;
};
std::vector<DishRow> FetchDishRows(db::Query& q, const db::StringList& sql,
                                   const std::function<void(db::Query&)>& bind);

struct Sums {
    double summa = 0, my_summa = 0, skidka = 0;
    void Add(const DishRow& r) {
        summa += r.summa;
        my_summa += r.my_summa;
        skidka += r.skidka;
    }
};

// The page of a directly printed report on the program's printer. The
// texts of a line go out together when the line is done (Next, or the end
// of the report): each keeps within its room, up to the next text of the
// line or, the last one, the page's rule.
class DirectPage {
public:
    DirectPage();
    // Millimetres from the left margin of the column at `percent` of the
    // printable width, halves to the even neighbour.
    int At(double percent) const;
    void Put(double percent, const std::string& text, bool rule = false);
    // A dish name from the left edge, cut between characters onto further
    // lines while it is wider than `widthPercent`; the last line ruled; the
    // line counter ends on the line after it.
    void PutName(const std::string& name, double widthPercent);
    void Bold(bool on);
    // A bold line of column captions, the last one ruled; the counter moves
    // to the next line.
    void Heading(std::initializer_list<std::pair<double, std::string>> columns);
    void Next(int lines = 1) {
        Flush();
        line += lines;
    }
    // Prints the texts of the current line.
    void Flush();

    int line = 1;

private:
    struct Text {
        int at;
        std::string text;
        bool rule;
        unsigned style;
    };
    std::vector<Text> pending_;
    int width_, size_;
    unsigned style_, current_;
};

// Prints `draw` as one job. A printer or query that fails on the way has its
// job aborted, so that no half report comes out, and the failure shown;
// false then.
bool PrintDirect(const std::string& title, const std::function<void(DirectPage&)>& draw);

// The default template of a template list, filled through the template
// services: its PRINT_FORMS row on QRead1, its variables on QRead2.
class TemplateReport {
public:
    // Throws printing::template_engine::Failure when the list has no default template.
    explicit TemplateReport(int list);
    ~TemplateReport();

    bool Enabled(const char* name);
    void Text(const char* name, const std::string& value, int advance);
    void Number(const char* name, double value, int advance);
    // A header value: its own row counter 1.
    void Header(const char* name, const std::string& value);
    void MoveTail();
    void Finish();

    int row = 0;

private:
    void Put(const R_Field& f, int& at, int advance);
    db::Query &form_, &vars_;
    std::unique_ptr<printing::template_services::Document> doc_;
};

// Runs `fill` on the default template of `list`; a failure is shown and the
// unfinished document closed. False then.
bool RunTemplate(int list, const std::function<void(TemplateReport&)>& fill);

// The dish rows with group and partner breaks, for the templates whose
// variables are "part", "group", "name", "kolvo", "summa", "my_summa",
// "skidka" and the subtotals "summa_gr"/"sgr" and "summa_p"/"spart".
// Adds every row to `total`.
void DishRowsToTemplate(TemplateReport& t, const std::vector<DishRow>& rows, Sums& total);
// The same on the printer, with the closing lines "Итого за группу:",
// "Итого за партнёра:" and "Итого за все группы:" (bold).
void DishRowsDirect(DirectPage& p, const std::vector<DishRow>& rows, Sums& total, bool ruleTotal);

// A new Excel workbook: `build` fills its first sheet, then Excel is shown
// to the user. A failure on the way closes the half-made workbook unsaved
// and is thrown on.
void ExcelSheet(const std::function<void(const automation::ObjectPtr& sheet)>& build);
// A new OpenOffice spreadsheet, the same way; false with the message shown
// when OpenOffice cannot be reached.
bool CalcSheet(const std::function<void(const automation::ObjectPtr& sheet)>& build);

// The progress window over `max` steps.
void ShowProgress(int max);
void StepProgress();
void HideProgress();

}  // namespace accounts::reports
