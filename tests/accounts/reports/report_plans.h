#pragma once
// The report statements over the known orders as the engine runs them:
// every statement a report opens on the report queries, with its plan as
// the engine reports it and its rows, recorded while the report runs
// through its dialog as a user runs it; and every report and export that
// carries a plan, run that way.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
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
#include "platform/text/format.h"
#include "tests/accounts/reports/report_fixture.h"

namespace report_test {

// One statement a report opened: its text, parameters, plan and rows.
struct Opened {
    db::StringList sql;
    std::vector<std::pair<std::string, std::string>> params;  // name, value as text
    std::string plan;
    std::vector<std::vector<std::string>> rows;
};

inline std::vector<std::vector<std::string>> RowsOf(db::Query& q) {
    std::vector<std::vector<std::string>> out;
    for (q.First(); !q.Eof(); q.Next()) {
        std::vector<std::string> row;
        for (int i = 0; i < q.FieldCount(); ++i) row.push_back(q.Fields(i).IsNull() ? "<null>" : q.Fields(i).AsString());
        out.push_back(std::move(row));
    }
    q.First();
    return out;
}

inline bool IsDate(const std::string& name) { return name == "DS" || name == "DE"; }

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

inline const std::vector<ShiftCase> kShiftCases = {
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
    int grouping = 0;  // grouped: 0 by account and partner, 1 by partner and account, 2 by account's information
};

inline const std::vector<AccountCase> kAccountCases = {
    {"one account by opening date", 0, 0, 0, {"ZAKAZ INDEX (ZAKAZ_DATE_OPEN)"}},
    {"one account by closing date", 0, 1, 0, {"ZAKAZ INDEX (ZAKAZ_DATE_CLOSE)"}},
    {"one account by either date", 0, 2, 0, {"ZAKAZ INDEX (ZAKAZ_DATE_OPEN, ZAKAZ_DATE_CLOSE)"}},
    {"all accounts on the printer", 1, 1, 1, {"ZAKAZ INDEX (ZAKAZ_DATE_OPEN)", "ZAKAZ INDEX (ZAKAZ_DATE_CLOSE)"}},
    {"all accounts by partner", 2, 0, 0, {"ZAKAZ INDEX (ZAKAZ_DATE_OPEN)"}},
    {"one account on the printer", 0, 0, 1, {"ZAKAZ INDEX (ZAKAZ_DATE_OPEN)"}},
    {"all accounts by closing date", 1, 1, 0, {"ZAKAZ INDEX (ZAKAZ_DATE_CLOSE)"}},
    {"partners by account", 2, 0, 0, {"ZAKAZ INDEX (ZAKAZ_DATE_OPEN)"}, 1},
    {"accounts by their information", 2, 0, 0, {"ZAKAZ INDEX (ZAKAZ_DATE_OPEN)"}, 2},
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
        for (int i = 0; i < static_cast<int>(o.sql.Count()); ++i)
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

    // The report of `c` through the dialog's OK, on the printer (the
    // per-dish statistics on a sheet) or on print variant `variant`.
    void Run(const ShiftCase& c, int variant = -1) {
        Variant(variant >= 0 ? variant : c.type == 2 ? 0 : 1);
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
            host().expectModal<TForm_Vib>([&c](TForm_Vib& v) {
                v.RadioGroup1.ItemIndex(c.grouping);
                v.BitBtn1.Click();
            });
        a.BtnOK.Click();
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
    // A pre-order of the second shift, for its export; its key.
    std::string AddPreOrder() {
        exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN,"
             " TIME_OPEN) VALUES (GEN_ID(MY_GEN, 1), 2, 0, " + std::to_string(AdminKod()) +
             ", 1, 0, 'Банкет', '2024-05-20', '18:30:00')");
        const std::string kod = one("SELECT MAX(KOD) FROM ZAKAZ");
        exec("INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, KOD_BLUDO_MEROV, CENA, KOLVO, PERCENT, ENABLE_PERCENT) VALUES (" + kod +
             ", 501, 100, 2, 0, 1)");
        Form_Base->TransactionRead.CommitRetaining();
        return kod;
    }
    // The export of the pre-order `kod` from the pre-order sheet.
    void ExportPreOrder(const std::string& kod) {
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

}  // namespace report_test
