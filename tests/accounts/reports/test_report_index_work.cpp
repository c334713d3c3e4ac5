// Another workstation's index work between the reports of a running one: an
// administrator's rebuild (an index made inactive, then active again), an
// index dropped, a new one made over the same columns, one made again under
// its name over other columns; the reports run after each commit, and for
// the rebuild also while it is done and not yet committed. The running
// workstation read its catalogue of indices before; every report and export
// that carries a plan still comes out, as it came out before that work (the
// rows of each statement it opened, what it printed, filled or wrote),
// planned on the indices there are now. A failure of any other kind is
// still shown, once.
//
// Built twice: on the Firebird server, as workstations share a database,
// and on the embedded engine with the second attachment in this process.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/office/classes.h"
#include "tests/accounts/reports/report_plans.h"
#include "tests/support/case_names.h"

namespace report_test {
namespace {

#ifdef VORLANTO_ON_SERVER
// The server's cases under names of their own.
#define ReportIndexWork ReportIndexWorkOnServer
#define ReportIndexWorkSteps ReportIndexWorkStepsOnServer
test::TempDatabaseOptions Where() { return test::TempDatabaseOptions::Server(); }
#else
test::TempDatabaseOptions Where() { return {}; }
#endif

// The lookup indices the report plans name, with the columns they are over
// and a column of the same table they are not. The engine refuses to drop
// an index a prepared statement of another attachment uses ("object ... is
// in use"), but not to make it inactive: so an index the running
// workstation's open lists read by (the shift sheet's orders, the shift
// lists in their order) is rebuilt but not dropped. The order lines' index
// of their order is neither: the running workstation's order statements,
// kept prepared, use it.
struct PlanIndex {
    const char *name, *table, *columns, *other;
    bool listed = false;  // the running workstation's open lists use it
};
const PlanIndex kPlanIndices[] = {
    {"ZAKAZ_KOD_SMENA", "ZAKAZ", "KOD_SMENA", "STATUS", true},
    {"ZAKAZ_KOD_SMENA_CLOSE", "ZAKAZ", "KOD_SMENA_CLOSE", "STATUS"},
    {"SMENA_DATE_OPEN", "SMENA", "DATE_OPEN", "TIME_OPEN", true},
    {"ZAKAZ_DATE_OPEN", "ZAKAZ", "DATE_OPEN", "STATUS"},
    {"ZAKAZ_DATE_CLOSE", "ZAKAZ", "DATE_CLOSE", "STATUS"},
    {"ZAKAZ_STR_BLUDO_ZAKAZ", "ZAKAZ_STR", "KOD_BLUDO_MEROV, KOD_ZAKAZ", "KOLVO"},
};

// One statement for each of the plan indices (the ones the running
// workstation's lists do not use, `unlisted`).
using Each = std::vector<std::string> (*)(const PlanIndex&);
std::vector<std::string> ForEach(Each statements, bool unlisted = false) {
    std::vector<std::string> out;
    for (const PlanIndex& ix : kPlanIndices)
        if (!unlisted || !ix.listed)
            for (std::string& s : statements(ix)) out.push_back(std::move(s));
    return out;
}
std::vector<std::string> Inactive(const PlanIndex& ix) { return {std::string("ALTER INDEX ") + ix.name + " INACTIVE"}; }
std::vector<std::string> Active(const PlanIndex& ix) { return {std::string("ALTER INDEX ") + ix.name + " ACTIVE"}; }
std::vector<std::string> Drop(const PlanIndex& ix) { return {std::string("DROP INDEX ") + ix.name}; }
std::vector<std::string> SiteIndex(const PlanIndex& ix) {
    return {std::string("CREATE INDEX SITE_") + ix.name + " ON " + ix.table + " (" + ix.columns + ")"};
}
std::vector<std::string> OverOther(const PlanIndex& ix) {
    return {std::string("DROP INDEX ") + ix.name,
            std::string("CREATE INDEX ") + ix.name + " ON " + ix.table + " (" + ix.other + ")"};
}
std::vector<std::string> SiteNames() {
    std::vector<std::string> out;
    for (const PlanIndex& ix : kPlanIndices)
        if (!ix.listed) out.push_back(std::string("SITE_") + ix.name);
    return out;
}

// What the other workstation does, step by step; the reports run after
// each step.
struct Step {
    std::vector<std::string> ddl;
    // Names the engine's plans show after the step, when the plans must have
    // been made from the catalogue read again.
    std::vector<std::string> planned;
    // The reports run also while the other workstation has done it and not
    // yet committed (the statements in one transaction).
    bool uncommitted = false;
};
struct Work {
    const char* what;
    std::vector<Step> steps;
};

void PrintTo(const Work& w, std::ostream* os) { *os << w.what; }

std::vector<Work> Works() {
    return {
        {"rebuilt in a transaction the reports run beside",
         {{ForEach(Inactive), {}, true}, {ForEach(Active), {}, true}}},
        {"rebuilt, then dropped",
         {{ForEach(Inactive), {}}, {ForEach(Active), {}}, {ForEach(Drop, true), {}}}},
        {"dropped", {{ForEach(Drop, true), {}}}},
        {"a new index over the same columns, then the old one dropped",
         {{ForEach(SiteIndex), {}}, {ForEach(Drop, true), SiteNames()}}},
        {"made again under its name over other columns", {{ForEach(OverOther, true), {}}}},
    };
}

// What a report gave: the messages it showed, the rows of every statement
// it opened (by its text without the plan, and its parameters: a read run
// once more opens some statements twice), and its printed text, template
// variables, sheet cells or exported file.
using Statement = std::pair<std::string, std::vector<std::pair<std::string, std::string>>>;
struct Outcome {
    std::vector<std::string> messages;
    std::map<Statement, std::vector<std::vector<std::string>>> rows;
    std::string output;
    std::string plans;  // the engine's, one a line
};

class ReportIndexWork : public ReportPlans {
protected:
    ReportIndexWork() : ReportPlans(Where()) {}

    void SetUp() override {
#ifdef VORLANTO_ON_SERVER
        VORLANTO_SKIP_WITHOUT_SERVER();
#endif
        other_ = database().attach();
        AddTemplate(4);
        AddTemplate(5);
        preOrder_ = AddPreOrder();
        PrintToPdf();
    }

    // Every report and export that carries a plan, each as its dialog or
    // sheet runs it, by name.
    std::map<std::string, Outcome> RunAll() {
        std::map<std::string, Outcome> out;
        auto take = [&](const std::string& name, const std::function<void()>& run) {
            SCOPED_TRACE(name);
            std::filesystem::remove(pdf_);
            written.clear();
            fake_->clear_journal();
            for (const char* file : {"totals.kdl", "preorder.kdl"}) std::filesystem::remove(dir_ / file);
            Outcome o;
            o.messages = Recorded(run);
            std::ostringstream output;
            if (Printed()) output << PrintedText();
            for (const Written& w : written) output << w.row << ' ' << w.name << '=' << w.text << '/' << w.number << '\n';
            for (const std::string& entry : fake_->journal()) output << entry << '\n';
            // A sealed export carries the moment it was written: its rows
            // are what it holds.
            for (const char* file : {"totals.kdl", "preorder.kdl"})
                if (std::filesystem::exists(dir_ / file)) output << file << '\n';
            o.output = output.str();
            for (const Opened& s : opened) {
                // Planned or not (an empty line), the same statement.
                std::string text;
                for (const std::string& line : s.sql.Lines())
                    if (!line.empty() && line.rfind("PLAN ", 0) != 0) text += line + "\n";
                o.rows[{text, s.params}] = s.rows;
                o.plans += s.plan + "\n";
            }
            out[name] = std::move(o);
        };
        for (const ShiftCase& c : kShiftCases) take(c.what, [&] { Run(c); });
        // The shift totals on their template and the sales by waiter on a
        // sheet read what the printer's do and more.
        for (const ShiftCase& c : kShiftCases)
            if (c.type != 2) take(std::string(c.what) + ", office", [&] { Run(c, 0); });
        for (const AccountCase& c : kAccountCases) take(c.what, [&] { Run(c); });
        for (const bool weighted : {false, true})
            take(weighted ? "the export at weighted prices" : "the export", [&] { Export(weighted); });
        take("a pre-order's export", [&] { ExportPreOrder(preOrder_); });
        return out;
    }
    // The other workstation's definitions, each committed; none waits for
    // the running workstation's statements. The reports' statements stay
    // prepared on the scratch datasets until these are borrowed for other
    // work, as they are all day: that work is done here first.
    void Elsewhere(const std::vector<std::string>& ddl) {
        for (const std::string& s : ddl) {
            std::unique_ptr<db::Transaction> tr = Begun({s});
            if (!tr) return;
            try {
                tr->Commit();
            } catch (const db::Error& e) {
                if (tr->InTransaction()) tr->Rollback();
                FAIL() << s << ": " << e.what();
            }
        }
    }
    // The same statements run in one transaction of the other workstation,
    // left open; null (and the test failed) when one is refused.
    std::unique_ptr<db::Transaction> Begun(const std::vector<std::string>& ddl) {
        for (db::Query* q : Queries()) q->UnPrepare();
        auto tr = std::make_unique<db::Transaction>(*other_);
        tr->Params = {"write", "read_committed", "rec_version", "nowait"};
        tr->StartTransaction();
        db::Query q(*other_, *tr);
        for (const std::string& s : ddl) {
            q.SQL.SetText(s);
            try {
                q.ExecSQL();
            } catch (const db::Error& e) {
                tr->Rollback();
                ADD_FAILURE() << s << ": " << e.what();
                return nullptr;
            }
        }
        return tr;
    }

    std::unique_ptr<db::Database> other_;
    std::string preOrder_;
    std::unique_ptr<office::FakeOffice> fake_ = std::make_unique<office::FakeOffice>();
};

class ReportIndexWorkSteps : public ReportIndexWork, public ::testing::WithParamInterface<Work> {};

TEST_P(ReportIndexWorkSteps, EveryReportComesOutAsBeforeOnTheIndicesThereAreNow) {
    const std::map<std::string, Outcome> before = RunAll();
    for (const auto& [name, o] : before) {
        SCOPED_TRACE(name);
        for (const std::string& m : o.messages) EXPECT_EQ(m.find("не напечатан"), std::string::npos) << m;
        EXPECT_FALSE(o.rows.empty());
        EXPECT_FALSE(o.output.empty());
    }
    // Every report again, as before; the engine's plans of them all.
    auto asBefore = [&] {
        std::string plans;
        for (const auto& [name, o] : RunAll()) {
            SCOPED_TRACE(name);
            const Outcome& was = before.at(name);
            EXPECT_EQ(o.messages, was.messages);
            EXPECT_EQ(o.rows, was.rows);
            EXPECT_EQ(o.output, was.output);
            plans += o.plans;
        }
        return plans;
    };
    int step = 0;
    for (const Step& s : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(++step));
        if (s.uncommitted) {
            std::unique_ptr<db::Transaction> tr = Begun(s.ddl);
            ASSERT_TRUE(tr);
            {
                SCOPED_TRACE("before the other workstation's commit");
                asBefore();
            }
            tr->Commit();
        } else {
            Elsewhere(s.ddl);
        }
        SCOPED_TRACE("after the other workstation's commit");
        const std::string plans = asBefore();
        for (const std::string& n : s.planned) EXPECT_NE(plans.find(n), std::string::npos) << n << "\n" << plans;
    }
}

INSTANTIATE_TEST_SUITE_P(Work, ReportIndexWorkSteps, ::testing::ValuesIn(Works()),
                         [](const ::testing::TestParamInfo<Work>& info) { return test::CaseName(info.param.what); });

// A column renamed elsewhere breaks the statement of the account statistics
// by the accounts' information: the report says so once and prints
// nothing; named back, it prints again.
TEST_F(ReportIndexWork, AnotherFailureIsShownOnceAndNotRunAgain) {
    const AccountCase& c = kAccountCases.back();
    ASSERT_EQ(c.grouping, 2) << c.what;
    Recorded([&] { Run(c); });
    Elsewhere({"ALTER TABLE LS ALTER COLUMN PASPORT TO PASPORT_RENAMED"});
    written.clear();
    const std::vector<std::string> said = Recorded([&] { Run(c); });
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("Отчёт не напечатан: ", 0), 0u) << said[0];
    EXPECT_NE(said[0].find("PASPORT"), std::string::npos) << said[0];
    EXPECT_TRUE(written.empty());
    Elsewhere({"ALTER TABLE LS ALTER COLUMN PASPORT_RENAMED TO PASPORT"});
    for (const std::string& m : Recorded([&] { Run(c); })) EXPECT_EQ(m.find("не напечатан"), std::string::npos) << m;
    EXPECT_FALSE(written.empty());
}

}  // namespace
}  // namespace report_test
