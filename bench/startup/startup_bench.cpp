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

#include "bench/startup/program_home.h"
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
    if (core::startup::StartProgram(app) != core::startup::Start::Started || !DataReady) return 2;
    app.Run();  // shows the main window on its splash sheet
    if (!Form_Main->Showing() || Form_Main->PageControl1.ActivePage() != &Form_Main->Sheet_Hello) return 3;
    const std::int64_t at = bench::MonotonicNs();
    const auto db = std::chrono::duration_cast<std::chrono::nanoseconds>(Form_Base->LastStartDuration).count();
    std::printf("%lld %lld\n", static_cast<long long>(at), static_cast<long long>(db));
    std::fflush(stdout);
    return 0;
}

void BM_StartupToSplash(benchmark::State& state) {
    bench::ProgramHome home;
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
