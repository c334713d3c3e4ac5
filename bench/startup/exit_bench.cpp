// The program's end on SIGTERM: from the signal to the end of its process,
// the program binary itself over a new embedded database, the signal sent
// at a random moment of its first second and a half (half of them in its
// first quarter second, while it connects). The watchdog ends it 1.5 s
// after the signal whatever holds it; the orderly end comes well before.
// Reported: the median (the benchmark's time), the slowest end and how many
// took longer than the watchdog's bound.

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "core/Startup.h"
#include "tests/app/program_process.h"

namespace {

using namespace test::process;

void BM_EndAfterSigterm(benchmark::State& state) {
    Folder f;
    WithDatabase(f);
    std::mt19937 rnd{12345};
    std::vector<double> ends;
    int round = 0;
    for (auto _ : state) {
        const pid_t pid = StartProgram(f, {VORLANTO_PROGRAM});
        if (pid == 0) {
            state.SkipWithError("the program does not start");
            return;
        }
        const int delay = static_cast<int>(rnd() % (++round % 2 ? 250 : 1500));
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        const auto t0 = Clock::now();
        ::kill(pid, SIGTERM);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        ends.push_back(s * 1000.0);
    }
    if (ends.empty()) return;
    std::sort(ends.begin(), ends.end());
    state.counters["median_ms"] = ends[ends.size() / 2];
    state.counters["slowest_ms"] = ends.back();
    state.counters["over_watchdog"] = static_cast<double>(
        std::count_if(ends.begin(), ends.end(), [](double ms) { return ms > core::startup::kExitBound.count(); }));
}

}  // namespace

BENCHMARK(BM_EndAfterSigterm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

BENCHMARK_MAIN();
