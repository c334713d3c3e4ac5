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
#include "bench/support/child_process.h"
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
constexpr int kShifts = 40, kOrdersPerShift = 500, kLinesPerOrder = 5, kDishes = 60;
constexpr std::int64_t kPerson = 10, kMenu = 20;

void BuildDatabase(const fs::path& file) {
    const auto attached = bench::CreateBenchDatabase(file);
    db::Database& database = *attached;
    db::Transaction tr(database);
    db::Query q(database, tr);
    q.ParamCheck = false;
    auto exec = [&](const std::string& sql) {
        q.SQL.SetText(sql);
        q.ExecSQL();
    };
    tr.StartTransaction();
    bench::InsertAdministratorAndMenu(q, kPerson, kMenu);
    // Ten groups of six dishes, three partners.
    exec("EXECUTE BLOCK AS DECLARE D INTEGER = 0; BEGIN"
         " WHILE (D < " + std::to_string(kDishes) + ") DO BEGIN"
         "  IF (MOD(D, 6) = 0) THEN INSERT INTO MENU_GROUP (KOD, KOD_SPISOK_MENU, NAME_GROUP, MY_SORT, STATUS)"
         "   VALUES (100 + :D / 6, " + std::to_string(kMenu) + ", 'Группа ' || (:D / 6), :D / 6, '1');"
         "  INSERT INTO MENU_STR (KOD, KOD_MENU, KOD_MENU_GROUP, KOD_BLUDO_MEROV_PROGRAM, NAME, CENA, STATUS)"
         "   VALUES (200 + :D, " + std::to_string(kMenu) + ", 100 + :D / 6, 900 + :D, 'Блюдо ' || :D, 50 + :D, '1');"
         "  D = D + 1; END END");
    tr.Commit();
    for (int s = 1; s <= kShifts; ++s) {
        const bool open = s == kShifts;
        const std::string day = "DATEADD(" + std::to_string(s - kShifts) + " DAY TO CURRENT_DATE)";
        tr.StartTransaction();
        exec("EXECUTE BLOCK AS\n"
             "DECLARE I INTEGER = 0; DECLARE SM BIGINT; DECLARE Z BIGINT; DECLARE L INTEGER; DECLARE D INTEGER;\n"
             "BEGIN\n"
             "  SM = GEN_ID(MY_GEN, 1);\n"
             "  INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, KOD_PERSON, KOD_MENU, KOLVO_ZAKAZOV,"
             " SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV, TAKE_FROM_LS, SEND_TO_LS, NUMBER_ZAKAZ) VALUES (:SM, " +
             std::string(open ? "1" : "11") + ", " + day + ", '09:00', " + std::to_string(kPerson) + ", " +
             std::to_string(kMenu) + ", 0, 0, 0, 0, 0, " + std::to_string(kOrdersPerShift) + ");\n"
             "  WHILE (I < " + std::to_string(kOrdersPerShift) + ") DO BEGIN\n"
             "    I = I + 1; Z = GEN_ID(MY_GEN, 1);\n"
             "    INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_SMENA_CLOSE, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ,"
             " INFO_ZAKAZ, DATE_OPEN, TIME_OPEN, DATE_CLOSE, TIME_CLOSE, SUMMA, NEW_SUMMA, KASSA_SUMMA) VALUES (:Z,"
             " :SM, :SM, " + std::to_string(kMenu) + ", " + std::to_string(kPerson) + ", 3, :I, 'Стол', " + day +
             ", '10:00', " + day + ", '11:00', 0, 0, IIF(MOD(:I, 50) = 0, 10, 0));\n"
             "    L = 0;\n"
             "    WHILE (L < " + std::to_string(kLinesPerOrder) + ") DO BEGIN\n"
             "      L = L + 1; D = MOD(:I * 7 + L * 13, " + std::to_string(kDishes) + ");\n"
             "      INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, KOD_BLUDO, KOD_BLUDO_MEROV, NAME_BLUDO, NAME_GROUP,"
             " NAME_PARTNER, PERCENT, ENABLE_PERCENT, CENA, KOLVO, STATUS, SECTION) VALUES (:Z, 200 + :D,"
             " 900 + :D, 'Блюдо ' || :D, 'Группа ' || (:D / 6), 'Партнёр ' || (:D / 20), MOD(:I, 3) * 5, 1,"
             " 50 + :D, 1 + MOD(:L, 2), 1, 1);\n"
             "    END\n"
             "  END\n"
             "END");
        tr.Commit();
    }
    database.Close();
}

// The program started once for every benchmark of the run.
struct Program {
    fs::path dir;
    std::unique_ptr<QGuiApplication> qt;
    ui::HeadlessHost host;
    std::unique_ptr<ui::Application> app;
    bool started = false;

    Program() {
        dir = bench::ProgramFolder("report-bench");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "report_bench";
        static char* argv[] = {name, nullptr};
        qt = std::make_unique<QGuiApplication>(argc, argv);
        const fs::path file = dir / "morvada.fdb";
        BuildDatabase(file);
        shell::write_text_lines(dir / "Net.txt", {"Local", file.string()});
        app = std::make_unique<ui::Application>(host);
        started = core::startup::StartProgram(*app) == core::startup::Start::Started && DataReady;
        host.autoAnswerOk(true);
        print::add_pdf_printer("Отчёты", dir / "report.pdf");
        print::select_printer("Отчёты");
        // Every shift of the database: the period of the last 45 days.
        TForm_ItogiPrint& d = *Form_ItogiPrint;
        d.RadioGroup1.ItemIndex(1);
        // The database's today: the headless clock has a day of its own.
        text::DateTime today{};
        if (started) {
            db::Query& q = Form_Base->QRead1;
            q.SQL = {"SELECT CURRENT_DATE AS D FROM RDB$DATABASE"};
            q.Open();
            today = q.FieldByName("D").AsDateTime();
            q.Close();
        }
        d.Start_Date.DateTime(text::DateTime{today.days - 45});
        d.End_Date.DateTime(today);
    }
    ~Program() {
        print::set_printer(nullptr);
        if (Form_Base && Form_Base->MyDB.Connected()) Form_Base->MyDB.Close();
        if (std::getenv("VORLANTO_BENCH_KEEP")) return;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Program& TheProgram() {
    static Program p;
    return p;
}

void BM_ShiftTotalsDirect(benchmark::State& state) {
    Program& p = TheProgram();
    if (!p.started) {
        state.SkipWithError("the program did not start");
        return;
    }
    Form_VariantsPrint->RadioGroup1.ItemIndex(1);
    Form_ItogiPrint->RadioGroup2.ItemIndex(0);
    const fs::path pdf = p.dir / "report.pdf";
    for (auto _ : state) {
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
    p.host.onModal<TForm_StatisticB>([&p, dishes](TForm_StatisticB& s) {
        for (int i = 0; i < dishes; ++i) {
            s.Qg.SetRecNo(1 + i % s.Qg.RecordCount());
            p.host.advance(250);
            s.BtnAdd.Click();
        }
        s.BtnOk.Click();
        if (s.ModalResult() == ui::mrNone) s.BtnCancel.Click();
    });
    for (auto _ : state) {
        fake.clear_journal();
        Form_ItogiPrint->BtnOK.Click();
        if (fake.journal().empty()) {
            state.SkipWithError("no sheet");
            break;
        }
    }
    p.host.clearModalScripts();
}
BENCHMARK(BM_DishStatistics)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
