// The shift totals on the printer (a PDF file) and the per-dish statistics
// (on the in-memory office program) over 20 000 paid orders with 100 000
// lines in 40 shifts: from the report dialog's OK to the finished document.
// The program runs headless in this process over one database built once.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "accounts/Report_Services.h"
#include "accounts/Unit_Itogi.h"
#include "accounts/Unit_ItogiPrint.h"
#include "accounts/Unit_StatisticB.h"
#include "bench/support/bench_database.h"
#include "bench/reports/report_program.h"
#include "core/Globals.h"
#include "core/Startup.h"
#include "core/Unit_Base.h"
#include "platform/office/classes.h"
#include "platform/print/printer.h"
#include "platform/shell/files.h"
#include "platform/text/datetime.h"
#include "platform/ui/headless.h"
#include "printing/Unit_VariantsPrint.h"

namespace {

namespace fs = std::filesystem;
// Times two reports through the dialog's OK button and one query read directly, all on a shared
// headless program whose dialogs keep their state between benchmarks. The first call to TheProgram
// builds the database, starts the program and sets the report period. The two dialog benchmarks
// then choose their output and report kind themselves, while the query takes only the period from
// the dialog. The sizes multiply to 40 × 500 = 20 000 orders and 20 000 × 5 = 100 000 lines.
constexpr int kShifts = 40, kOrdersPerShift = 500, kLinesPerOrder = 5, kDishes = 60;
constexpr std::int64_t kPerson = 10, kMenu = 20;

void BuildDatabase(const fs::path& file) {
    bench::Filler f(file);
    f.tr.StartTransaction();
    bench::InsertAdministratorAndMenu(f.q, kPerson, kMenu);
    // Ten groups of six dishes, three partners.
    bench::InsertDishes(f, kMenu, kDishes);
    f.tr.Commit();
    for (int s = 1; s <= kShifts; ++s) {
        f.tr.StartTransaction();
        // s = 1 gives offset -39 and s = 40 gives 0, so the last shift is the newest and the only
        // one left open.
        bench::InsertTradeDay(f, {.dayOffset = s - kShifts, .open = s == kShifts, .orders = kOrdersPerShift,
                                  .lines = kLinesPerOrder, .dishes = kDishes, .waiters = 1, .chief = kPerson,
                                  .firstWaiter = kPerson, .menu = kMenu});
        f.tr.Commit();
    }
    f.database->Close();
}

// The program started once for every benchmark of the run.
struct Program : bench::ReportProgram {
    // The base constructor builds the file, starts the program and reads today from the database,
    // so the dialog can be set only in the body that runs after it.
    Program()
        : ReportProgram("report-bench", [](const fs::path& dir) {
              BuildDatabase(dir / "morvada.fdb");
              return dir / "morvada.fdb";
          }) {
        // Every shift of the database: the period of the last 45 days.
        TForm_ItogiPrint& d = *Form_ItogiPrint;
        d.RadioGroup1.ItemIndex(1);
        // The oldest shift is 39 days back, so a start 45 days back takes in all 40.
        d.Start_Date.DateTime(text::DateTime{today.days - 45});
        d.End_Date.DateTime(today);
    }
};

Program& TheProgram() {
    // Built on the first call, which each benchmark makes before its timed loop, so the build and
    // the start are not measured.
    static Program p;
    return p;
}

void BM_ShiftTotalsDirect(benchmark::State& state) {
    Program& p = TheProgram();
    if (!p.started) {
        state.SkipWithError("the program did not start");
        return;
    }
    // Both choices are set here because BM_DishStatistics leaves other values in the same forms.
    Form_VariantsPrint->RadioGroup1.ItemIndex(1);
    Form_ItogiPrint->RadioGroup2.ItemIndex(0);
    const fs::path pdf = p.dir / "report.pdf";
    for (auto _ : state) {
        // Without the removal, a file from an earlier iteration would pass the check below even if
        // this click printed nothing.
        fs::remove(pdf);
        Form_ItogiPrint->BtnOK.Click();
        if (!fs::exists(pdf)) {
            state.SkipWithError(("no document: " + (p.host.messageBoxes().empty() ? std::string("no message")
                                                                                   : p.host.lastMessageBox().text))
                                    .c_str());
            break;
        }
    }
}
BENCHMARK(BM_ShiftTotalsDirect)->Unit(benchmark::kMillisecond)->Iterations(5);

// The biggest part of the above: the dish rows of the period, read alone.
void BM_ShiftTotalsDishRows(benchmark::State& state) {
    Program& p = TheProgram();
    if (!p.started) {
        state.SkipWithError("the program did not start");
        return;
    }
    const TForm_ItogiPrint& d = *Form_ItogiPrint;
    for (auto _ : state) {
        const auto rows = accounts::reports::FetchDishRows(
            Form_Base->QRead3,
            {"SELECT ZAKAZ_STR.NAME_PARTNER, ZAKAZ_STR.NAME_GROUP, ZAKAZ_STR.NAME_BLUDO,",
             "SUM(ZAKAZ_STR.KOLVO) AS KOLVO, SUM(ZAKAZ_STR.SUMMA) AS SUMMA, SUM(ZAKAZ_STR.MY_SUMMA) AS MY_SUMMA, "
             "SUM(ZAKAZ_STR.SKIDKA) AS SKIDKA",
             "FROM SMENA", "JOIN ZAKAZ ON ZAKAZ.KOD_SMENA_CLOSE = SMENA.KOD",
             "JOIN ZAKAZ_STR ON ZAKAZ_STR.KOD_ZAKAZ = ZAKAZ.KOD", d.SelectionLine(" AND ZAKAZ.STATUS > 2"),
             " GROUP BY NAME_PARTNER, NAME_GROUP, NAME_BLUDO", " order By NAME_PARTNER, NAME_GROUP, NAME_BLUDO"},
            [&](db::Query& q) { d.BindSelection(q); });
        // The rows are grouped by partner, group and dish name, so a full read gives one row per
        // dish, 60 in all; another count ends the run with an error.
        if (rows.size() != static_cast<std::size_t>(kDishes)) {
            state.SkipWithError("not every dish");
            break;
        }
    }
}
BENCHMARK(BM_ShiftTotalsDishRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DishStatistics(benchmark::State& state) {
    Program& p = TheProgram();
    if (!p.started) {
        state.SkipWithError("the program did not start");
        return;
    }
    office::FakeOffice fake;
    Form_VariantsPrint->RadioGroup1.ItemIndex(2);
    Form_ItogiPrint->RadioGroup2.ItemIndex(2);
    const int dishes = static_cast<int>(state.range(0));
    // The script is registered before the loop and plays the user in the statistics dialog that
    // the OK click opens.
    p.host.onModal<TForm_StatisticB>([&p, dishes](TForm_StatisticB& s) {
        for (int i = 0; i < dishes; ++i) {
            // Record numbers start at 1 and wrap at the end of the list: with ten records, i = 0
            // to 4 picks 1 to 5, and i = 10 would pick 1 again.
            s.Qg.SetRecNo(1 + i % s.Qg.RecordCount());
            p.host.advance(250);
            s.BtnAdd.Click();
        }
        s.BtnOk.Click();
        // A result of mrNone means OK did not close the dialog; Cancel then ends it, so the click
        // that opened it can return.
        if (s.ModalResult() == ui::mrNone) s.BtnCancel.Click();
    });
    for (auto _ : state) {
        // Emptied each time, so the check after the click sees only what this iteration wrote.
        fake.clear_journal();
        Form_ItogiPrint->BtnOK.Click();
        if (fake.journal().empty()) {
            state.SkipWithError("no sheet");
            break;
        }
    }
    // The host outlives this function and the benchmark runs once per argument, so the script must
    // not stay behind for the next run.
    p.host.clearModalScripts();
}
BENCHMARK(BM_DishStatistics)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
