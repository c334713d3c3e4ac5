// The report statements over the known orders read what they report on by
// index, whether the indices' statistics are those of the empty schema (as a
// database that grew from it has them) or freshly measured: the plan of
// every statement a report opens is read back from the engine. The rows of
// each statement are those of the same statement left for the optimizer to
// plan alone. On the database of an installation (keys made without a name,
// lookup indices missing, a site's own indices over the same columns) every
// report and export runs, planned with the indices that database has.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/office/classes.h"
#include "tests/accounts/reports/report_plans.h"
#include "tests/support/case_names.h"

namespace report_test {
namespace {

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

void PrintTo(const Site& s, std::ostream* os) { *os << s.what; }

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
            if (site.planless) {
                for (const std::string& line : o.sql.Lines()) EXPECT_NE(line.rfind("PLAN", 0), 0u) << o.sql.Text();
            }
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
        check(Recorded([&] { ExportPreOrder(AddPreOrder()); }));
    }
    for (const std::string& name : site.planned) EXPECT_NE(plans.find(name), std::string::npos) << name << "\n" << plans;
}

INSTANTIATE_TEST_SUITE_P(Sites, ReportPlansOnSite, ::testing::ValuesIn(kSites),
                         [](const ::testing::TestParamInfo<Site>& info) { return test::CaseName(info.param.what); });

}  // namespace
}  // namespace report_test
