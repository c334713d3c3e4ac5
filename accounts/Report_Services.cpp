/*
 * Gives the reports their common steps: read the rows into memory, then draw them on the printer,
 * in a template or in a spreadsheet. Rows come through Fetch inside ReadOrSay; PrintDirect,
 * RunTemplate, ExcelSheet and CalcSheet then run the caller's drawing function and clean up if it
 * throws. The first two show the failure and return false, while the spreadsheet pair throws it
 * on. The printer canvas, Form_PrintParam, the progress window and the queries QRead1 and QRead2
 * are shared with the rest of the program.
 */
#include "accounts/Report_Services.h"
// Before anything brings in <cmath>, which names e M_E.
#include "printing/Unit_DesignZak.h"

#include <algorithm>
#include <cmath>

#include "core/Unit_Base.h"
#include "core/Unit_Gauge.h"
#include "core/Unit_Util.h"
#include "platform/automation/classes.h"
#include "platform/print/printer.h"
#include "platform/text/codepage.h"
#include "platform/text/format.h"
#include "printing/TemplateEngine.h"
#include "printing/Unit_PrintParam.h"

namespace accounts::reports {

namespace {
// In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }
}  // namespace

double Num(db::Query& q, const char* field) {
    db::Field& f = q.FieldByName(field);
    return f.IsNull() ? 0.0 : f.AsFloat();
}

std::string Str(db::Query& q, const char* field) {
    db::Field& f = q.FieldByName(field);
    return f.IsNull() ? std::string() : f.AsString();
}

std::string Money(double v) { return text::format_float("0.00", v); }
std::string Quantity(double v) { return text::format_float("0.###", v); }

std::string Plan(const std::vector<PlanRead>& reads) { return core::schema::PlanText(Form_Base->MyDB, reads); }

std::string OrderDatePlan(const std::string& period, const std::vector<PlanRead>& joined) {
    const bool opening = period.find("ZAKAZ.DATE_OPEN") != std::string::npos;
    const bool closing = period.find("ZAKAZ.DATE_CLOSE") != std::string::npos;
    PlanRead orders{"ZAKAZ", {}, false};
    // A period that names neither date is planned by DATE_OPEN. One that names only DATE_CLOSE
    // leaves the opening index out.
    if (opening || !closing) orders.by.push_back({"DATE_OPEN"});
    if (closing) orders.by.push_back({"DATE_CLOSE"});
    std::vector<PlanRead> reads{orders};
    reads.insert(reads.end(), joined.begin(), joined.end());
    return Plan(reads);
}

void Fetch(db::Query& q, const db::StringList& sql, const std::function<void(db::Query&)>& bind,
           const std::function<void(db::Query&)>& row) {
    if (q.Active()) q.Close();
    q.SQL = sql;
    try {
        if (bind) bind(q);
        q.Prepare();
        q.Open();
        // `row` runs while the query is open on the current record, so it must not reuse `q` for
        // another statement. An empty result never calls it.
        for (q.First(); !q.Eof(); q.Next()) row(q);
    } catch (...) {
        if (q.Active()) q.Close();
        throw;
    }
    q.Close();
}

bool ReadOrSay(const std::function<void()>& read, const std::function<bool()>& empty) {
    try {
        core::schema::WithCurrentIndices(Form_Base->MyDB, read);
    } catch (const std::exception& e) {
        ui::ShowMessage(std::string("Отчёт не напечатан: ") + e.what());
        return false;
    }
    // Asked only after a successful read, because `empty` looks at what `read` has filled in.
    if (empty()) {
        ui::ShowMessage(kNothingToPrint);
        return false;
    }
    return true;
}

// The rows keep the order of the statement. The walks below break whenever a name changes, so
// `sql` has to sort by partner and group, or a heading and its subtotal come out more than once.
std::vector<DishRow> FetchDishRows(db::Query& q, const db::StringList& sql,
                                   const std::function<void(db::Query&)>& bind) {
    std::vector<DishRow> rows;
    Fetch(q, sql, bind, [&](db::Query& r) {
        rows.push_back({Str(r, "NAME_PARTNER"), Str(r, "NAME_GROUP"), Str(r, "NAME_BLUDO"), Num(r, "KOLVO"),
                        Num(r, "SUMMA"), Num(r, "MY_SUMMA"), Num(r, "SKIDKA")});
    });
    return rows;
}

// ------------------------------------------------------------------ direct page

DirectPage::DirectPage()
    : width_(210 - 2 * Form_PrintParam->LeftMargin()),
      size_(Form_PrintParam->FontDialog1.Font().Size()),
      style_(Form_PrintParam->FontDialog1.Font().Style()),
      current_(style_) {
    // Set at once because PutName measures text with the canvas font before the first Flush has
    // set it.
    print::printer().canvas().font.style = style_;
}

// With a left margin of 10 the width is 210 - 20 = 190, so 59 percent is 112.1 and gives 112, and
// 75 percent is 142.5 and gives 142.
int DirectPage::At(double percent) const { return Round(width_ * percent / 100.0); }

void DirectPage::Put(double percent, const std::string& s, bool rule) {
    // The style is stored with the text, so a later change of Bold does not alter what is already
    // queued; Heading switches bold off before its line is printed.
    pending_.push_back({At(percent), s, rule, current_});
}

void DirectPage::Flush() {
    std::vector<Text> texts = std::move(pending_);
    // A moved-from vector has no specified content, so it is emptied before the next line uses it.
    pending_.clear();
    std::vector<int> starts;
    for (const Text& t : texts) starts.push_back(t.at);
    // Texts may be queued in any order; the dish walk puts its number columns before the name at
    // the left edge.
    std::sort(starts.begin(), starts.end());
    print::Canvas& c = print::printer().canvas();
    for (const Text& t : texts) {
        // upper_bound passes over texts that start at the same place, which would leave no room.
        // With width 190 and starts 0, 93, 112, 142 and 173, the text at 0 gets 93 and the last
        // one 190 - 173 = 17.
        const auto next = std::upper_bound(starts.begin(), starts.end(), t.at);
        const int room = (next == starts.end() ? width_ : *next) - t.at;
        c.font.style = t.style;
        // A text that starts at or beyond the right edge still gets a room of 1, not zero or less.
        Form_PrintParam->PrintLine(t.at, line, size_, t.text, t.rule, std::max(room, 1));
    }
    // Back to the style in force, since the next PutName measures with it.
    c.font.style = current_;
}

void DirectPage::Bold(bool on) {
    // Bold is added to the style chosen in the font dialog, so italic or underline is kept;
    // switching off returns to that style.
    current_ = on ? (style_ | ui::fsBold) : style_;
    print::printer().canvas().font.style = current_;
}

void DirectPage::Heading(std::initializer_list<std::pair<double, std::string>> columns) {
    Bold(true);
    std::size_t i = 0;
    for (const auto& [at, text] : columns) Put(at, text, ++i == columns.size());
    Bold(false);
    Next();
}

void DirectPage::PutName(const std::string& name, double widthPercent) {
    print::Printer& printer = print::printer();
    // Device units per millimetre of a 210 mm page. With a page width of 4960 and a scale of 100
    // this is about 23.62, so a column of 89 mm has a limit of 2102.
    const double h = Round(printer.page_width() * Form_PrintParam->WidthScale() / 100.0) / 210.0;
    const int limit = Round(At(widthPercent) * h);
    print::Canvas& c = printer.canvas();
    // Cut as UTF-32, so a multi-byte character is never split.
    std::u32string rest = text::utf8_to_u32(name);
    // At least one character a line, however narrow the column.
    while (rest.size() > 1 && c.text_width(text::u32_to_utf8(rest)) > limit) {
        std::size_t n = rest.size() - 1;
        while (n > 1 && c.text_width(text::u32_to_utf8(rest.substr(0, n))) > limit) --n;
        // Columns queued before the call print beside this first piece; further lines hold only
        // the rest of the name.
        Put(0, text::u32_to_utf8(rest.substr(0, n)));
        rest.erase(0, n);
        Next();
    }
    Put(0, text::u32_to_utf8(rest), true);
    Next();
}

bool PrintDirect(const std::string& title, const std::function<void(DirectPage&)>& draw) {
    print::Printer* printer = nullptr;
    try {
        printer = &print::printer();
        printer->begin_doc(title);
        DirectPage page;
        draw(page);
        // The last line may have been queued without a Next after it.
        page.Flush();
        printer->canvas().font.style = Form_PrintParam->FontDialog1.Font().Style();
        printer->end_doc();
        return true;
    } catch (const std::exception& e) {
        // The failure may have come before a job was started, and then there is nothing to abort.
        if (printer && printer->printing()) printer->abort_doc();
        HideProgress();
        ui::ShowMessage(std::string("Отчёт не напечатан: ") + e.what());
        return false;
    }
}

// ------------------------------------------------------------------ template

TemplateReport::TemplateReport(int list) : form_(Form_Base->QRead1), vars_(Form_Base->QRead2) {
    // Both queries stay open for the life of the object, as later calls pass them on to the
    // template services. `fill` must not use QRead1 or QRead2 for its own reads.
    if (form_.Active()) form_.Close();
    form_.SQL = {"SELECT * FROM PRINT_FORMS WHERE KOD_SPISKA = :L AND DEFAUL = 1"};
    form_.ParamByName("L").AsInteger(list);
    form_.Open();
    if (form_.IsEmpty()) {
        // The destructor does not run for a constructor that throws, so the query is closed here.
        form_.Close();
        throw printing::template_engine::Failure(printing::template_engine::kNoDefaultTemplateText);
    }
    if (vars_.Active()) vars_.Close();
    vars_.SQL = {"SELECT * FROM PRINT_VARIABLES WHERE KOD_FORMA = :F"};
    vars_.ParamByName("F").AsInt64(form_.FieldByName("KOD").AsInt64());
    vars_.Open();
    row = printing::template_services::services().OpenTemplate(doc_, form_);
}

TemplateReport::~TemplateReport() {
    // Released by hand because members are destroyed only after this body, and the document has to
    // go before its queries close.
    doc_.reset();
    for (db::Query* q : {&form_, &vars_})
        if (q->Active()) q->Close();
}

bool TemplateReport::Enabled(const char* name) { return printing::template_engine::IsVarEnabled(name, vars_); }

void TemplateReport::Put(const R_Field& f, int& at, int advance) {
    printing::template_services::services().PutTemplateVar(doc_.get(), f, form_, vars_, at, advance);
}

void TemplateReport::Text(const char* name, const std::string& value, int advance) {
    Put(TextField(name, value), row, advance);
}

void TemplateReport::Number(const char* name, double value, int advance) {
    R_Field f;
    f.Name = name;
    f.FieldType = kFieldFloat;
    f.FloatValue = value;
    Put(f, row, advance);
}

void TemplateReport::Header(const char* name, const std::string& value) {
    // A throwaway counter, so a header value leaves `row` where it stands.
    int one = 1;
    Put(TextField(name, value), one, 0);
}

void TemplateReport::MoveTail() {
    printing::template_services::services().MoveTemplateTail(doc_.get(), Str(form_, "TAIL_YX"), row);
}

void TemplateReport::Finish() {
    HideProgress();
    printing::template_services::services().FinishTemplate(doc_.get(), form_, true, row);
}

bool RunTemplate(int list, const std::function<void(TemplateReport&)>& fill) {
    try {
        TemplateReport t(list);
        fill(t);
        // Reached only when `fill` did not throw. On a throw `t` is destroyed before the handler
        // runs, so the document and both queries are released by the time the message is shown.
        t.Finish();
        return true;
    } catch (const std::exception& e) {
        HideProgress();
        ui::ShowMessage(e);
        return false;
    }
}

// ------------------------------------------------------------------ dish rows

void DishRowsToTemplate(TemplateReport& t, const std::vector<DishRow>& rows, Sums& total) {
    const bool groups = t.Enabled("group"), partners = t.Enabled("part");
    std::string partner = kNoPartner, group = kNoGroup;
    Sums g, p;
    auto groupTotals = [&] {
        t.Number("summa_gr", g.summa, 0);
        t.Number("my_summa_gr", g.my_summa, 0);
        t.Number("skidka_gr", g.skidka, 0);
        // A static caption in the template; the value passed is not shown.
        t.Number("sgr", g.skidka, 1);
        // Only the group sums start again; the partner sums and the caller's total run on.
        g = {};
    };
    auto partnerTotals = [&] {
        t.Number("summa_p", p.summa, 0);
        t.Number("my_summa_p", p.my_summa, 0);
        t.Number("skidka_p", p.skidka, 0);
        t.Number("spart", p.skidka, 1);
        p = {};
    };
    // Rows of partner A with sums X 10, X 5 and Y 7 give heading A, heading X, two dishes,
    // subtotal 15, heading Y, one dish, and after the loop subtotal 7 and partner total 22.
    for (const DishRow& r : rows) {
        StepProgress();
        // Subtotals go before the new headings, group before partner, and the marker names keep
        // the first row from closing a group that never began.
        if (groups && r.group != group && group != kNoGroup) groupTotals();
        if (partners && r.partner != partner && partner != kNoPartner) partnerTotals();
        if (partners && r.partner != partner) {
            t.Text("part", r.partner, 2);
            partner = r.partner;
        }
        if (groups && r.group != group) {
            t.Text("group", r.group, 2);
            group = r.group;
        }
        // Never reset here, so a caller can carry one total through several calls.
        total.Add(r);
        g.Add(r);
        p.Add(r);
        t.Text("name", r.name, 0);
        t.Number("kolvo", r.kolvo, 0);
        t.Number("summa", r.summa, 0);
        t.Number("my_summa", r.my_summa, 0);
        t.Number("skidka", r.skidka, 1);
    }
    // The loop writes a subtotal only when another name arrives, so the last group and partner are
    // closed here.
    if (groups) groupTotals();
    if (partners) partnerTotals();
}

void DishRowsDirect(DirectPage& d, const std::vector<DishRow>& rows, Sums& total, bool ruleTotal) {
    std::string partner = kNoPartner, group = kNoGroup;
    Sums g, p;
    auto totals = [&](const char* caption, Sums& s, bool rule) {
        d.Put(20, caption);
        d.Put(59, Money(s.summa));
        d.Put(75, Money(s.my_summa));
        d.Put(91, Money(s.skidka), rule);
        d.Next();
        s = {};
    };
    for (const DishRow& r : rows) {
        StepProgress();
        // Both changes are noted before either name is updated, since the old group closes before
        // the partner break but the new group's heading comes after it.
        const bool groupChanged = r.group != group, partnerChanged = r.partner != partner;
        if (groupChanged) {
            d.Bold(true);
            if (group != kNoGroup) totals("Итого за группу:", g, true);
            d.Bold(false);
        }
        if (partnerChanged) {
            d.Bold(true);
            if (partner != kNoPartner) totals("Итого за партнёра:", p, true);
            d.Put(10, r.partner, true);
            d.Next();
            partner = r.partner;
            d.Bold(false);
        }
        if (groupChanged) {
            d.Bold(true);
            d.Put(10, r.group, true);
            d.Next();
            group = r.group;
            d.Bold(false);
        }
        total.Add(r);
        g.Add(r);
        p.Add(r);
        // The numbers are queued before the name because PutName prints the line and moves on. Its
        // 47 percent keeps the name clear of the quantity column at 49.
        d.Put(49, Quantity(r.kolvo));
        d.Put(59, Money(r.summa));
        d.Put(75, Money(r.my_summa));
        d.Put(91, Money(r.skidka));
        d.PutName(r.name, 47);
    }
    d.Bold(true);
    totals("Итого за группу:", g, true);
    totals("Итого за партнёра:", p, true);
    Sums all = total;
    d.Put(20, "Итого за все группы:");
    d.Put(59, Money(all.summa));
    d.Put(75, Money(all.my_summa));
    // The closing line stays queued without a Next, so `line` still points at it; the caller's
    // next step or the Flush in PrintDirect prints it.
    d.Put(91, Money(all.skidka), ruleTotal);
    d.Bold(false);
}

// ------------------------------------------------------------------ office sheets

namespace {
automation::ObjectPtr Obj(const automation::Variant& v) { return v.to_object(); }
}  // namespace

void ExcelSheet(const std::function<void(const automation::ObjectPtr& sheet)>& build) {
    // Outside the try: if Excel does not start, there is no workbook to close.
    automation::ObjectPtr xl = automation::create_object("Excel.Application");
    try {
        xl->put("DisplayAlerts", false);
        Obj(xl->get("Workbooks"))->call("Add");
        build(Obj(Obj(xl->get("Workbooks", 1))->get("Worksheets", 1)));
        // Shown only once the sheet is complete; until then a failure can still close it unseen.
        xl->put("Visible", true);
    } catch (...) {
        // A second failure during the clean-up is swallowed, so that the caller gets the original
        // one.
        try {
            Obj(xl->get("Workbooks", 1))->call("Close", false);
            xl->call("Quit");
        } catch (...) {
        }
        throw;
    }
}

bool CalcSheet(const std::function<void(const automation::ObjectPtr& sheet)>& build) {
    TForm_Util& util = *Form_Util;
    if (!util.OOConnect() || !util.OONewSpreadsheet()) {
        ui::ShowMessage(kNoOpenOffice);
        return false;
    }
    try {
        build(util.OOSheet1);
        Obj(Obj(Obj(util.OODocument->get("CurrentController"))->get("Frame"))->get("ContainerWindow"))
            ->put("Visible", true);
    } catch (...) {
        try {
            util.OOCloseDocument();
        } catch (...) {
        }
        // The connection is dropped on this path too, after the half-made document has been
        // closed.
        util.OODisconnect();
        throw;
    }
    // Only the connection ends here; the finished document stays open for the user.
    util.OODisconnect();
    return true;
}

// ------------------------------------------------------------------ progress

void ShowProgress(int max) {
    // The dish walks step once a row, so `max` should count the rows they will be given.
    ui::Gauge& g = Form_Gauge->Gauge1;
    g.Progress(0);
    g.MaxValue(max);
    Form_Gauge->Show();
}

void StepProgress() { Form_Gauge->Gauge1.AddProgress(1); }

void HideProgress() {
    // Finish and the failure handlers call this whether or not ShowProgress ran, so a missing or
    // hidden window has to be accepted.
    if (!Form_Gauge) return;
    Form_Gauge->Gauge1.Progress(0);
    if (Form_Gauge->Showing()) Form_Gauge->Hide();
}

}  // namespace accounts::reports
