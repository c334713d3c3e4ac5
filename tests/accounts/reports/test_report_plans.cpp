// The report statements over the known orders read what they report on by
// index, whether the indices' statistics are those of the empty schema (as a
// database that grew from it has them) or freshly measured: the plan of
// every statement a report opens is read back from the engine. The rows of
// each statement are those of the same statement left for the optimizer to
// plan alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/Unit_ItogiPrint.h"
#include "accounts/Unit_PrintLS.h"
#include "accounts/Unit_Vib.h"
#include "accounts/Unit_StatisticB.h"
#include "core/Unit_Base.h"
#include "core/schema/schema.h"
#include "platform/office/classes.h"
#include "platform/text/format.h"
#include "tests/accounts/reports/report_fixture.h"

namespace report_test {
namespace {

// One statement a report opened: its text, parameters, plan and rows.
struct Opened {
    db::StringList sql;
    std::vector<std::pair<std::string, std::string>> params;  // name, value as text
    std::string plan;
    std::vector<std::vector<std::string>> rows;
};

std::vector<std::vector<std::string>> RowsOf(db::Query& q) {
    std::vector<std::vector<std::string>> out;
    for (q.First(); !q.Eof(); q.Next()) {
        std::vector<std::string> row;
        for (int i = 0; i < q.FieldCount(); ++i) row.push_back(q.Fields(i).IsNull() ? "<null>" : q.Fields(i).AsString());
        out.push_back(std::move(row));
    }
    q.First();
    return out;
}

bool IsDate(const std::string& name) { return name == "DS" || name == "DE"; }

class ReportPlans : public ReportTest {
protected:
    TForm_ItogiPrint& d = *Form_ItogiPrint;
    std::vector<Opened> opened;

    static std::vector<db::Query*> Queries() {
        return {&Form_Base->QRead1, &Form_Base->QRead2, &Form_Base->QRead3, &Form_Base->QRead4};
    }
    // Every statement on the report queries that reads the orders.
    void Record() {
        for (db::Query* q : Queries())
            q->AfterOpen = [this](db::Query& r) {
                if (r.SQL.Text().find("ZAKAZ") == std::string::npos) return;
                Opened o{r.SQL, {}, r.Plan(), RowsOf(r)};
                for (int i = 0; i < r.ParamCount(); ++i) {
                    db::Param& p = r.Params(i);
                    o.params.emplace_back(p.Name(), IsDate(p.Name()) ? std::to_string(p.AsDateTime().days)
                                                                      : std::to_string(p.AsInt64()));
                }
                opened.push_back(std::move(o));
            };
    }
    void StopRecording() {
        for (db::Query* q : Queries()) q->AfterOpen = nullptr;
    }
    // Each statement opened reads by one of `selection`, no growing table
    // whole, and gives the rows the optimizer's own plan gives.
    void Check(const std::vector<const char*>& selection) {
        ASSERT_FALSE(opened.empty());
        for (const Opened& o : opened) {
            SCOPED_TRACE(o.sql.Text() + "\n" + o.plan);
            bool bySelection = false;
            for (const char* s : selection) bySelection = bySelection || o.plan.find(s) != std::string::npos;
            EXPECT_TRUE(bySelection);
            for (const char* table : {"SMENA", "ZAKAZ", "ZAKAZ_STR", "PERSON", "LS"})
                EXPECT_EQ(o.plan.find(std::string(table) + " NATURAL"), std::string::npos);
            if (o.sql.Text().find("ZAKAZ_STR") != std::string::npos) {
                EXPECT_NE(o.plan.find("ZAKAZ_STR INDEX"), std::string::npos);
            }
            EXPECT_FALSE(o.rows.empty());
            EXPECT_EQ(o.rows, Unplanned(o));
        }
    }
    // The database's today (the headless clock has a day of its own).
    text::DateTime Today() {
        db::Query q(Form_Base->MyDB, Form_Base->TransactionRead);
        q.SQL = {"SELECT CURRENT_DATE AS D FROM RDB$DATABASE"};
        q.Open();
        const text::DateTime d = q.FieldByName("D").AsDateTime();
        q.Close();
        return d;
    }
    void Refresh() {
        EXPECT_EQ(core::schema::RefreshIndexStatistics(Form_Base->MyDB), std::vector<std::string>{});
        Form_Base->TransactionRead.CommitRetaining();
    }
    // The rows of `o` when the optimizer plans it alone.
    std::vector<std::vector<std::string>> Unplanned(const Opened& o) {
        db::Query q(Form_Base->MyDB, Form_Base->TransactionRead);
        for (int i = 0; i < o.sql.Count(); ++i)
            if (o.sql[i].rfind("PLAN ", 0) != 0) q.SQL.Add(o.sql[i]);
        for (const auto& [name, value] : o.params) {
            if (IsDate(name))
                q.ParamByName(name).AsDateTime(text::DateTime{std::stod(value)});
            else
                q.ParamByName(name).AsInt64(std::stoll(value));
        }
        q.Open();
        auto rows = RowsOf(q);
        q.Close();
        return rows;
    }
};

struct PlanCase {
    const char* what;
    int type;     // the dialog's report: 0 shift totals, 1 sales by waiter, 2 per-dish statistics
    bool period;  // the period of the three days, or the second shift
    // Each statement's plan must read the selection by one of these, and
    // no growing table whole.
    std::vector<const char*> selection;
    const char *from = "10.05.2024", *to = "12.05.2024";  // the period; no end: today
};

TEST_F(ReportPlans, EveryReportReadsItsShiftOrPeriodByIndexOnStaleAndFreshStatistics) {
    const std::vector<PlanCase> cases = {
        {"shift totals, one shift", 0, false, {"SMENA INDEX (PK_SMENA)"}},
        {"shift totals, a period", 0, true, {"SMENA INDEX (SMENA_DATE_OPEN)"}},
        {"sales by waiter, one shift", 1, false, {"SMENA INDEX (PK_SMENA)"}},
        {"sales by waiter, a period", 1, true, {"SMENA INDEX (SMENA_DATE_OPEN)"}},
        {"per-dish statistics, one shift", 2, false, {"ZAKAZ INDEX (ZAKAZ_KOD_SMENA)"}},
        // Every day the database holds: the dish's lines, not every order.
        // A short period: its orders. (The first closing day is read by
        // the date index.)
        {"per-dish statistics, a period", 2, true,
         {"JOIN (ZAKAZ INDEX (ZAKAZ_DATE_CLOSE), ZAKAZ_STR INDEX (ZAKAZ_STR_BLUDO_ZAKAZ))", "ZAKAZ ORDER ZAKAZ_DATE_CLOSE"}},
        // Every day from the first closed order to today: the dish's lines.
        {"per-dish statistics, every day up to today", 2, true,
         {"JOIN (ZAKAZ_STR INDEX (ZAKAZ_STR_BLUDO_ZAKAZ), ZAKAZ INDEX (PK_ZAKAZ))", "ZAKAZ ORDER ZAKAZ_DATE_CLOSE"},
         "10.05.2024", nullptr},
    };
    office::FakeOffice fake;
    PrintToPdf();
    for (const bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "fresh statistics" : "the statistics of the empty schema");
        if (fresh) Refresh();
        for (const PlanCase& c : cases) {
            SCOPED_TRACE(c.what);
            Variant(c.type == 2 ? 0 : 1);
            if (c.period) {
                d.RadioGroup1.ItemIndex(1);
                d.Start_Date.DateTime(text::str_to_date(c.from));
                d.End_Date.DateTime(c.to ? text::str_to_date(c.to) : Today());
            } else {
                SelectShift(1);
                d.RadioGroup1.ItemIndex(0);
            }
            d.RadioGroup2.ItemIndex(c.type);
            if (c.type == 2)
                host().expectModal<TForm_StatisticB>([this](TForm_StatisticB& s) {
                    host().advance(250);
                    ASSERT_TRUE(s.Qg.Locate("NAME_GROUP", db::Value(std::string("Горячее"))));
                    host().advance(250);
                    ASSERT_TRUE(s.Qb.Locate("NAME", db::Value(std::string("Плов"))));
                    s.BtnAdd.Click();
                    s.BtnOk.Click();
                    if (s.ModalResult() == ui::mrNone) s.BtnCancel.Click();
                });
            opened.clear();
            Record();
            d.BtnOK.Click();
            StopRecording();
            TakeMessages();
            Check(c.selection);
        }
    }
}

TEST_F(ReportPlans, TheAccountStatisticsReadTheirPeriodByTheDateIndexOnStaleAndFreshStatistics) {
    AddTemplate(4);
    TForm_PrintLS& a = *Form_PrintLS;
    db::Query& ls = Form_Base->QLS;
    ls.Close();
    ls.Open();
    ASSERT_TRUE(ls.Locate("KOD", db::Value(static_cast<long long>(account[0]))));
    a.Start_Date.DateTime(text::str_to_date("10.05.2024"));
    a.End_Date.DateTime(text::str_to_date("12.05.2024"));
    struct Case {
        const char* what;
        int accounts;  // the dialog's choice: 0 one account, 1 all, 2 grouped
        int by;        // 0 opening date, 1 closing date, 2 either
        int variant;   // 0 template, 1 printer
        std::vector<const char*> selection;
    };
    const std::vector<Case> cases = {
        {"one account by opening date", 0, 0, 0, {"ZAKAZ INDEX (ZAKAZ_DATE_OPEN)"}},
        {"one account by closing date", 0, 1, 0, {"ZAKAZ INDEX (ZAKAZ_DATE_CLOSE)"}},
        {"one account by either date", 0, 2, 0, {"ZAKAZ INDEX (ZAKAZ_DATE_OPEN, ZAKAZ_DATE_CLOSE)"}},
        {"all accounts on the printer", 1, 1, 1, {"ZAKAZ INDEX (ZAKAZ_DATE_OPEN)", "ZAKAZ INDEX (ZAKAZ_DATE_CLOSE)"}},
        {"all accounts by partner", 2, 0, 0, {"ZAKAZ INDEX (ZAKAZ_DATE_OPEN)"}},
    };
    PrintToPdf();
    for (const bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "fresh statistics" : "the statistics of the empty schema");
        if (fresh) Refresh();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Variant(c.variant);
            a.RadioGroup1.ItemIndex(c.accounts);
            a.RadioGroup2.ItemIndex(c.by);
            if (c.accounts == 2)
                host().expectModal<TForm_Vib>([](TForm_Vib& v) {
                    v.RadioGroup1.ItemIndex(0);
                    v.BitBtn1.Click();
                });
            opened.clear();
            Record();
            a.BtnOK.Click();
            StopRecording();
            TakeMessages();
            Check(c.selection);
        }
    }
}

}  // namespace
}  // namespace report_test
