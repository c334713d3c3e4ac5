// Order closes with several workstations on one database of the Firebird
// server: the load of the workstations test (waiters taking, changing and
// closing orders with the register simulator, a shift chief turning the
// shift) with 1 and with 8 waiters. Reports orders closed per minute and the
// 95th percentile of the close time; the goal is under 200 ms at the 95th
// percentile with 8 waiters. VORLANTO_WORKSTATIONS_SECONDS sets the length
// of each run (20 s).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/orders/workstations/workstation_load.h"
#include "tests/support/firebird_env.h"

namespace {

namespace fs = std::filesystem;

int Seconds() {
    const char* s = std::getenv("VORLANTO_WORKSTATIONS_SECONDS");
    return s && std::atoi(s) > 0 ? std::atoi(s) : 20;
}

void BM_OrderCloses(benchmark::State& state) {
    if (!test::TempDatabase::ServerAvailable()) {
        state.SkipWithError("no Firebird server (VORLANTO_TEST_SERVER)");
        return;
    }
    const int waiters = static_cast<int>(state.range(0));
    const int seconds = Seconds();
    for (auto _ : state) {
        test::TempDatabase db(test::TempDatabaseOptions::Server());
        const load::Setup setup = load::Prepare(db, waiters);
        std::string root = (fs::temp_directory_path() / "vorlanto-ws-bench-XXXXXX").string();
        if (!::mkdtemp(root.data())) {
            state.SkipWithError("no temporary folder");
            return;
        }
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        std::vector<load::Process> procs;
        for (int i = 0; i < waiters; ++i)
            procs.push_back(load::Start(self, "--workstation", root, "waiter", i, setup.waiters[i],
                                        db.connectionString(), seconds));
        procs.push_back(
            load::Start(self, "--workstation", root, "chief", 0, setup.waiters.back(), db.connectionString(), seconds));
        std::vector<double> ms;
        for (auto& p : procs) {
            load::Wait(p);
            for (const auto& c : load::Read(p.out).closes) ms.push_back(c.second);
        }
        state.counters["closes_per_min"] = static_cast<double>(ms.size()) * 60.0 / seconds;
        state.counters["close_p50_ms"] = load::Percentile(ms, 0.50);
        state.counters["close_p95_ms"] = load::Percentile(ms, 0.95);
        fs::remove_all(root);
    }
}

BENCHMARK(BM_OrderCloses)->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (load::IsWorkstationProcess()) return load::RunWorkstationProcess();
    test::UseTestFirebirdLockDir();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
