// Start-up: from the start of the program's process to its splash sheet
// shown, on the headless host over an embedded database holding one shift
// with 1000 orders. Each iteration starts a fresh process (this binary,
// run as the program); the part spent in the data module's start-up
// (connecting, the gates, the datasets, the start-up line, the settings)
// is reported beside the whole.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/child_process.h"
#include "core/Globals.h"
#include "core/Startup.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/schema/schema.h"
#include "platform/db/db.h"
#include "platform/shell/files.h"
#include "platform/ui/headless.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kChildFlag = "--startup-child";

// The program, headless: prints "<ns at splash> <ns in the data module>".
int Child() {
    ui::HeadlessHost host;
    ui::Application app(host);
    if (vorlanto::StartProgram(app) != vorlanto::Start::Started || !DataReady) return 2;
    app.Run();  // shows the main window on its splash sheet
    if (!Form_Main->Showing() || Form_Main->PageControl1.ActivePage() != &Form_Main->Sheet_Hello) return 3;
    const std::int64_t at = bench::MonotonicNs();
    const auto db = std::chrono::duration_cast<std::chrono::nanoseconds>(Form_Base->LastStartDuration).count();
    std::printf("%lld %lld\n", static_cast<long long>(at), static_cast<long long>(db));
    std::fflush(stdout);
    return 0;
}

struct Home {
    fs::path dir;
    Home() {
        const char* tmp = std::getenv("TMPDIR");
        dir = fs::path(tmp && *tmp ? tmp : "/tmp") / ("vorlanto-startup-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "run");
        fs::create_directories(dir / "lock");
        fs::permissions(dir / "run", fs::perms::owner_all);
        ::setenv("VORLANTO_HOME", (dir.string() + "/").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        ::setenv("FIREBIRD_LOCK", (dir / "lock").c_str(), 1);

        const fs::path file = dir / "morvada.fdb";
        schema::CreateOptions o;
        o.forcedWrites = false;
        schema::CreateDatabase(file, o);
        db::Database database(file.string());
        database.Params = {"user_name=SYSDBA", "lc_ctype=WIN1251"};
        database.Open();
        db::Transaction tr(database);
        db::Query q(database, tr);
        q.SQL = {"INSERT INTO PERSON (KOD, FIO, LOGIN, STATUS_PERSON) VALUES (1, 'Кассир', 'k', 2)"};
        q.ExecSQL();
        q.SQL = {"INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, KOD_PERSON, NEW_SUMMA_ZAKAZOV, TAKE_FROM_LS,",
                 " SEND_TO_LS, NUMBER_ZAKAZ) VALUES (1, 1, CURRENT_DATE, CURRENT_TIME, 1, 0, 0, 0, 1000)"};
        q.ExecSQL();
        q.SQL = {"INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN, TIME_OPEN,",
                 " SUMMA, NEW_SUMMA) VALUES (:K, 1, 1, 3, :N, :I, CURRENT_DATE, CURRENT_TIME, 100, 100)"};
        for (int i = 1; i <= 1000; ++i) {
            q.ParamByName("K").AsInt64(100 + i);
            q.ParamByName("N").AsInt64(i);
            q.ParamByName("I").AsString("Стол " + std::to_string(i % 30));
            q.ExecSQL();
        }
        tr.Commit();
        database.Close();
        shell::write_text_lines(dir / "Net.txt", {"Local", file.string()});
    }
    ~Home() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_StartupToSplash(benchmark::State& state) {
    Home home;
    double dbTotal = 0, total = 0;
    for (auto _ : state) {
        const bench::ChildRun c = bench::RunChild({kChildFlag});
        long long at = 0, db = 0;
        if (!c.exitedZero || std::sscanf(c.output.c_str(), "%lld %lld", &at, &db) != 2) {
            state.SkipWithError("the program did not reach its splash sheet");
            break;
        }
        const std::int64_t spawned = c.spawnedNs;
        const double seconds = static_cast<double>(at - spawned) / 1e9;
        state.SetIterationTime(seconds);
        total += seconds * 1e3;
        dbTotal += static_cast<double>(db) / 1e6;
    }
    if (state.iterations() > 0) {
        state.counters["splash_ms"] = total / static_cast<double>(state.iterations());
        state.counters["database_ms"] = dbTotal / static_cast<double>(state.iterations());
    }
}
BENCHMARK(BM_StartupToSplash)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == kChildFlag) return Child();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
