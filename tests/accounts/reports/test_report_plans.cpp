// The report statements over the known orders read what they report on by
// index, whether the indices' statistics are those of the empty schema (as a
// database that grew from it has them) or freshly measured: the plan of
// every statement a report opens is read back from the engine. The rows of
// each statement are those of the same statement left for the optimizer to
// plan alone. On the database of an installation (keys made without a name,
// lookup indices missing, a site's own indices over the same columns) every
// report and export runs, planned with the indices that database has.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "accounts/Unit_DLSetup.h"
#include "accounts/Unit_Export.h"
#include "accounts/Unit_Itogi.h"
#include "accounts/Unit_ItogiPrint.h"
#include "accounts/Unit_PrintLS.h"
#include "accounts/Unit_SetupObmen.h"
#include "accounts/Unit_StatisticB.h"
#include "accounts/Unit_Vib.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Util.h"
#include "core/schema/schema.h"
#include "orders/OrderData.h"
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

// A report of the shift report dialog.
struct ShiftCase {
    const char* what;
    int type;     // the dialog's report: 0 shift totals, 1 sales by waiter, 2 per-dish statistics
    bool period;  // the period of the three days, or the second shift
    // Each statement's plan must read the selection by one of these, and
    // no growing table whole.
    std::vector<const char*> selection;
    const char *from = "10.05.2024", *to = "12.05.2024";  // the period; no end: today
};

const std::vector<ShiftCase> kShiftCases = {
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

// An account statistics report.
struct AccountCase {
    const char* what;
    int accounts;  // the dialog's choice: 0 one account, 1 all, 2 grouped
    int by;        // 0 opening date, 1 closing date, 2 either
    int variant;   // 0 template, 1 printer
    std::vector<const char*> selection;
};

const std::vector<AccountCase> kAccountCases = {
    {"one account by opening date", 0, 0, 0, {"ZAKAZ INDEX (ZAKAZ_DATE_OPEN)"}},
    {"one account by closing date", 0, 1, 0, {"ZAKAZ INDEX (ZAKAZ_DATE_CLOSE)"}},
    {"one account by either date", 0, 2, 0, {"ZAKAZ INDEX (ZAKAZ_DATE_OPEN, ZAKAZ_DATE_CLOSE)"}},
    {"all accounts on the printer", 1, 1, 1, {"ZAKAZ INDEX (ZAKAZ_DATE_OPEN)", "ZAKAZ INDEX (ZAKAZ_DATE_CLOSE)"}},
    {"all accounts by partner", 2, 0, 0, {"ZAKAZ INDEX (ZAKAZ_DATE_OPEN)"}},
};

class ReportPlans : public ReportTest {
protected:
    explicit ReportPlans(test::TempDatabaseOptions options = {}) : ReportTest(std::move(options)) {}
    TForm_ItogiPrint& d = *Form_ItogiPrint;
    std::vector<Opened> opened;

    static std::vector<db::Query*> Queries() {
        return {&Form_Base->QRead1, &Form_Base->QRead2, &Form_Base->QRead3, &Form_Base->QRead4};
    }
    // Every statement on the report queries that reads the orders, while
    // `run` runs; the messages it showed are taken.
    std::vector<std::string> Recorded(const std::function<void()>& run) {
        opened.clear();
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
        run();
        for (db::Query* q : Queries()) q->AfterOpen = nullptr;
        return TakeMessages();
    }
    // Each statement opened gave rows, those the optimizer's own plan gives.
    void CheckRows() {
        ASSERT_FALSE(opened.empty());
        for (const Opened& o : opened) {
            SCOPED_TRACE(o.sql.Text() + "\n" + o.plan);
            EXPECT_FALSE(o.rows.empty());
            EXPECT_EQ(o.rows, Unplanned(o));
        }
    }
    // Each statement opened reads by one of `selection`, no growing table
    // whole, and gives the rows the optimizer's own plan gives.
    void Check(const std::vector<const char*>& selection) {
        CheckRows();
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

    // The report of `c` through the dialog's OK.
    void Run(const ShiftCase& c) {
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
        d.BtnOK.Click();
    }
    // The account statistics of `c` through their dialog's OK, on the first
    // account and the three days.
    void Run(const AccountCase& c) {
        TForm_PrintLS& a = *Form_PrintLS;
        db::Query& ls = Form_Base->QLS;
        ls.Close();
        ls.Open();
        ASSERT_TRUE(ls.Locate("KOD", db::Value(static_cast<long long>(account[0]))));
        a.Start_Date.DateTime(text::str_to_date("10.05.2024"));
        a.End_Date.DateTime(text::str_to_date("12.05.2024"));
        Variant(c.variant);
        a.RadioGroup1.ItemIndex(c.accounts);
        a.RadioGroup2.ItemIndex(c.by);
        if (c.accounts == 2)
            host().expectModal<TForm_Vib>([](TForm_Vib& v) {
                v.RadioGroup1.ItemIndex(0);
                v.BitBtn1.Click();
            });
        a.BtnOK.Click();
    }
};

TEST_F(ReportPlans, EveryReportReadsItsShiftOrPeriodByIndexOnStaleAndFreshStatistics) {
    office::FakeOffice fake;
    PrintToPdf();
    for (const bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "fresh statistics" : "the statistics of the empty schema");
        if (fresh) Refresh();
        for (const ShiftCase& c : kShiftCases) {
            SCOPED_TRACE(c.what);
            Recorded([&] { Run(c); });
            Check(c.selection);
        }
    }
}

TEST_F(ReportPlans, TheAccountStatisticsReadTheirPeriodByTheDateIndexOnStaleAndFreshStatistics) {
    AddTemplate(4);
    PrintToPdf();
    for (const bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "fresh statistics" : "the statistics of the empty schema");
        if (fresh) Refresh();
        for (const AccountCase& c : kAccountCases) {
            SCOPED_TRACE(c.what);
            Recorded([&] { Run(c); });
            Check(c.selection);
        }
    }
}

// ------------------------------------------------------------------ an installation's database

// What an installation's database may hold instead of the program's
// schema: made before the program starts on it, and while it runs (as if
// its start-up had given up making the lookup indices while another
// workstation held the tables).
struct Site {
    const char* what;
    std::vector<std::string> before, after;
    // Index names the engine's plans must show: the database's own.
    std::vector<std::string> planned;
    // No statement carries a plan: each is the report's own, left to the optimizer.
    bool planless = false;
};

std::vector<std::string> KeysWithoutNames() {
    std::vector<std::string> ddl;
    for (const char* t : {"SMENA", "ZAKAZ", "ZAKAZ_STR", "PERSON", "LS"}) {
        ddl.push_back(std::string("ALTER TABLE ") + t + " DROP CONSTRAINT PK_" + t);
        ddl.push_back(std::string("ALTER TABLE ") + t + " ADD PRIMARY KEY (KOD)");
    }
    return ddl;
}

// The open shift's index stays: the running program's open-shift list uses
// it (the engine refuses to drop it), and no report reads by it.
std::vector<std::string> NoLookupIndices() {
    std::vector<std::string> ddl;
    for (const core::schema::LookupIndex& ix : core::schema::LookupIndices())
        if (ix.name != "SMENA_STATUS") ddl.push_back("DROP INDEX " + ix.name);
    return ddl;
}

// Start-up makes none of ours where these lead with the same columns.
std::vector<std::string> SitesOwnIndices() {
    std::vector<std::string> ddl = NoLookupIndices();
    for (const char* s : {
             // The same columns, exactly or leading; a name made in quotes.
             "CREATE INDEX SITE_SMENA_DATE ON SMENA (DATE_OPEN, KOD)",
             "CREATE INDEX \"site orders of a shift\" ON ZAKAZ (KOD_SMENA)",
             "CREATE INDEX SITE_ZAKAZ_CLOSED_IN ON ZAKAZ (KOD_SMENA_CLOSE)",
             "CREATE INDEX SITE_ZAKAZ_OPENED ON ZAKAZ (DATE_OPEN)",
             // Descending: good for a lookup, not for the first closing day.
             "CREATE DESCENDING INDEX SITE_ZAKAZ_CLOSED ON ZAKAZ (DATE_CLOSE)",
             "CREATE INDEX SITE_LINES ON ZAKAZ_STR (KOD_ZAKAZ)",
             "CREATE INDEX SITE_DISH_LINES ON ZAKAZ_STR (KOD_BLUDO_MEROV, KOD_ZAKAZ, KOD)"})
        ddl.push_back(s);
    return ddl;
}

const std::vector<Site> kSites = {
    {"keys without names", KeysWithoutNames(), {}, {"RDB$PRIMARY"}},
    {"no lookup indices", {}, NoLookupIndices(), {}, true},
    {"a site's own indices over the same columns", SitesOwnIndices(),
     // Ours by name, switched off, and an expression index over the
     // column: neither can be planned with.
     {"ALTER INDEX ZAKAZ_KOD_LS INACTIVE", "CREATE INDEX SITE_BY_ACCOUNT ON ZAKAZ COMPUTED BY (KOD_LS)"},
     {"SITE_SMENA_DATE", "site orders of a shift", "SITE_ZAKAZ_CLOSED_IN", "SITE_ZAKAZ_OPENED", "SITE_ZAKAZ_CLOSED",
      "SITE_LINES", "SITE_DISH_LINES"}},
};

// The program's schema with `ddl` run on it, each statement committed.
test::TempDatabaseOptions SiteDatabase(const std::vector<std::string>& ddl) {
    return test::TempDatabaseOptions().WithSchema([ddl](db::Database& d) {
        test::DefaultSchemaBuilder()(d);
        db::Transaction tr(d);
        db::Query q(d, tr);
        for (const std::string& s : ddl) {
            tr.StartTransaction();
            q.SQL.SetText(s);
            q.ExecSQL();
            tr.Commit();
        }
    });
}

class ReportPlansOnSite : public ::testing::WithParamInterface<Site>, public ReportPlans {
protected:
    ReportPlansOnSite() : ReportPlans(SiteDatabase(GetParam().before)) {}

    // The definitions through the program's own attachment, each committed.
    void Alter(const std::vector<std::string>& ddl) {
        db::Transaction tr(Form_Base->MyDB);
        db::Query q(Form_Base->MyDB, tr);
        for (const std::string& s : ddl) {
            SCOPED_TRACE(s);
            tr.StartTransaction();
            q.SQL.SetText(s);
            ASSERT_NO_THROW(q.ExecSQL());
            tr.Commit();
        }
        Form_Base->TransactionRead.CommitRetaining();
    }
    // The shift totals' export of the second shift for the costing program,
    // with the prices as sold or weighted.
    void Export(bool weighted) {
        Form_SetupObmen->RG1.ItemIndex(0);
        Form_DLSetup->RadioGroup1.ItemIndex(weighted ? 1 : 0);
        Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Smena);
        const std::string target = (dir_ / "totals.kdl").string();
        host().expectModal<TForm_Itogi>([&](TForm_Itogi& w) {
            ASSERT_TRUE(::orders::ReopenAt(w.QSmenaI, shift[1]));
            w.GridSmenaDblClick(w.GridSmena);
            host().onModal<TForm_Export>([](TForm_Export& e) { e.BitBtn1.Click(); });
            host().answerSaveFile(target);
            w.Label1.Click();
            w.BtnExit.Click();
        });
        Form_Main->BtnItogiS.Click();
        EXPECT_TRUE(std::filesystem::exists(target));
    }
    // The export of a pre-order from the pre-order sheet.
    void ExportPreOrder() {
        exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN,"
             " TIME_OPEN) VALUES (GEN_ID(MY_GEN, 1), 2, 0, " + std::to_string(AdminKod()) +
             ", 1, 0, 'Банкет', '2024-05-20', '18:30:00')");
        const std::string kod = one("SELECT MAX(KOD) FROM ZAKAZ");
        exec("INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, KOD_BLUDO_MEROV, CENA, KOLVO, PERCENT, ENABLE_PERCENT) VALUES (" + kod +
             ", 501, 100, 2, 0, 1)");
        Form_Base->TransactionRead.CommitRetaining();
        Form_SetupObmen->RG1.ItemIndex(0);
        Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Zakaz);
        Form_Main->Sheet_ZakazShow(Form_Main->Sheet_Zakaz);
        ASSERT_TRUE(Form_Base->QZakaz.Locate("KOD", db::Value(static_cast<long long>(std::stoll(kod)))));
        host().advance(Form_Util->TimerPZ.Interval());
        const std::string target = (dir_ / "preorder.kdl").string();
        host().answerSaveFile(target);
        Form_Main->Image8.Click();
        EXPECT_TRUE(std::filesystem::exists(target));
    }
};

TEST_P(ReportPlansOnSite, EveryReportAndExportRunsWithTheIndicesTheDatabaseHas) {
    const Site& site = GetParam();
    Alter(site.after);
    AddTemplate(4);
    office::FakeOffice fake;
    PrintToPdf();
    std::string plans;
    auto check = [&](const std::vector<std::string>& messages) {
        for (const std::string& m : messages) EXPECT_EQ(m.find("не напечатан"), std::string::npos) << m;
        CheckRows();
        for (const Opened& o : opened) {
            plans += o.plan + "\n";
            if (site.planless)
                for (const std::string& line : o.sql.Lines()) EXPECT_NE(line.rfind("PLAN", 0), 0u) << o.sql.Text();
        }
    };
    for (const ShiftCase& c : kShiftCases) {
        SCOPED_TRACE(c.what);
        check(Recorded([&] { Run(c); }));
    }
    for (const AccountCase& c : kAccountCases) {
        SCOPED_TRACE(c.what);
        check(Recorded([&] { Run(c); }));
    }
    for (const bool weighted : {false, true}) {
        SCOPED_TRACE(weighted ? "the export at weighted prices" : "the export");
        check(Recorded([&] { Export(weighted); }));
    }
    {
        SCOPED_TRACE("a pre-order's export");
        check(Recorded([&] { ExportPreOrder(); }));
    }
    for (const std::string& name : site.planned) EXPECT_NE(plans.find(name), std::string::npos) << name << "\n" << plans;
}

INSTANTIATE_TEST_SUITE_P(Sites, ReportPlansOnSite, ::testing::ValuesIn(kSites),
                         [](const ::testing::TestParamInfo<Site>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

}  // namespace
}  // namespace report_test
