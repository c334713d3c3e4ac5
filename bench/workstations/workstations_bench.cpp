// Order closes with several workstations on one database of the Firebird
// server: the load of the workstations test (waiters taking, changing and
// closing orders with the register simulator, a shift chief turning the
// shift) with 1 and with 8 waiters. Reports orders closed per minute and the
// 95th percentile of the close time; the goal is under 200 ms at the 95th
// percentile with 8 waiters.
//   VORLANTO_WORKSTATIONS_SECONDS        the length of each run (20 s)
//   VORLANTO_WORKSTATIONS_CHIEF=0        no shift chief: the waiters alone
//   VORLANTO_WORKSTATIONS_FORCED_WRITES=1  the database with forced writes
//                                        on, as a shop's server runs it
//   VORLANTO_WORKSTATIONS_FIRST          how many closes close_first_p95_ms
//                                        counts (300)
//   VORLANTO_WORKSTATIONS_WAITERS        a count of waiters besides 1 and 8
// A close costs more the more orders its shift holds (the shift's totals and
// the order list are read over all of them), so a faster program, which fills
// the shift sooner in a run of fixed length, pays more at its end:
// close_first_p95_ms is the 95th percentile of the first closes of the run
// alone (by order key), with the shift as full for every program.
// retries_per_close and new_order_retries: the units run again after a lost
// lock, per close and per new order, as the programs counted them.
// BM_StartsTogether times 1 and 8 programs started at the same moment to
// their first window.
// bench/workstations/compare runs this bench on this tree's program and on
// an earlier commit's in alternating pairs.

#include <benchmark/benchmark.h>
#include <ibase.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/orders/workstations/workstation_load.h"
#include "tests/support/firebird_env.h"

namespace {

namespace fs = std::filesystem;

int EnvInt(const char* name, int otherwise) {
    const char* s = std::getenv(name);
    return s && *s ? std::atoi(s) : otherwise;
}

int Seconds() {
    const int s = EnvInt("VORLANTO_WORKSTATIONS_SECONDS", 20);
    return s > 0 ? s : 20;
}

// Forced writes switched on for the database: an attachment of SYSDBA that
// asks for it (the data layer asks only when it creates a database).
void ForcedWritesOn(const std::string& database) {
    const char* pw = std::getenv("VORLANTO_TEST_SERVER_PASSWORD");
    std::vector<char> dpb{isc_dpb_version1};
    auto put = [&](char item, const std::string& v) {
        dpb.push_back(item);
        dpb.push_back(static_cast<char>(v.size()));
        dpb.insert(dpb.end(), v.begin(), v.end());
    };
    put(isc_dpb_user_name, "SYSDBA");
    put(isc_dpb_password, pw ? pw : "");
    dpb.push_back(isc_dpb_force_write);
    dpb.push_back(1);
    dpb.push_back(1);
    ISC_STATUS_ARRAY st;
    isc_db_handle h = 0;
    if (isc_attach_database(st, 0, database.c_str(), &h, static_cast<short>(dpb.size()), dpb.data()) != 0)
        throw std::runtime_error("forced writes could not be switched on for " + database);
    isc_detach_database(st, &h);
}

// A new folder of the workstations' under the temporary folder; empty when
// none could be made.
std::string Folder(const char* pattern) {
    std::string root = (fs::temp_directory_path() / pattern).string();
    return ::mkdtemp(root.data()) ? root : std::string();
}

// The counts of units a workstation wrote at its end ("units U R B [KIND]",
// tests/orders/workstations/workstation_load.h), read here rather than by
// the load's reader, so that this driver also builds against a commit whose
// workstations write none. Adds them to `all` and, for the new order's units,
// to `made`; false when the file has none.
struct Units {
    double units = 0, retries = 0;
};
bool AddUnits(const std::string& outFile, Units& all, Units& made) {
    std::ifstream in(outFile);
    bool any = false;
    for (std::string l; std::getline(in, l);) {
        std::istringstream is(l);
        std::string word, kind;
        double units = 0, retries = 0, busy = 0;
        if (!(is >> word >> units >> retries >> busy) || word != "units") continue;
        std::getline(is >> std::ws, kind);
        Units& u = kind.empty() ? all : made;
        if (!kind.empty() && kind != "new order") continue;
        u.units += units;
        u.retries += retries;
        any = true;
    }
    return any;
}

void BM_OrderCloses(benchmark::State& state) {
    if (!test::TempDatabase::ServerAvailable()) {
        state.SkipWithError("no Firebird server (VORLANTO_TEST_SERVER)");
        return;
    }
    const int waiters = static_cast<int>(state.range(0));
    const int seconds = Seconds();
    const bool chief = EnvInt("VORLANTO_WORKSTATIONS_CHIEF", 1) != 0;
    for (auto _ : state) {
        test::TempDatabase db(test::TempDatabaseOptions::Server());
        const load::Setup setup = load::Prepare(db, waiters);
        if (EnvInt("VORLANTO_WORKSTATIONS_FORCED_WRITES", 0)) ForcedWritesOn(db.connectionString());
        const std::string root = Folder("vorlanto-ws-bench-XXXXXX");
        if (root.empty()) {
            state.SkipWithError("no temporary folder");
            return;
        }
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        std::vector<load::Process> procs;
        for (int i = 0; i < waiters; ++i)
            procs.push_back(load::Start(self, "--workstation", root, "waiter", i, setup.waiters[i],
                                        db.connectionString(), seconds));
        if (chief)
            procs.push_back(load::Start(self, "--workstation", root, "chief", 0, setup.waiters.back(),
                                        db.connectionString(), seconds));
        // Each close (order, ms), in the order of the orders' keys.
        std::vector<std::pair<std::int64_t, double>> closes;
        Units all, made;
        bool counted = false;
        for (auto& p : procs) {
            load::Wait(p);
            const load::Seen seen = load::Read(p.out);
            closes.insert(closes.end(), seen.closes.begin(), seen.closes.end());
            counted = AddUnits(p.out, all, made) || counted;
        }
        std::sort(closes.begin(), closes.end());
        const auto firstCount = static_cast<std::size_t>(std::max(1, EnvInt("VORLANTO_WORKSTATIONS_FIRST", 300)));
        std::vector<double> ms, first;
        for (const auto& c : closes) {
            if (first.size() < firstCount) first.push_back(c.second);
            ms.push_back(c.second);
        }
        state.counters["close_first_p95_ms"] = load::Percentile(first, 0.95);
        state.counters["first_closes"] = static_cast<double>(first.size());
        state.counters["closes_per_min"] = static_cast<double>(ms.size()) * 60.0 / seconds;
        state.counters["close_p50_ms"] = load::Percentile(ms, 0.50);
        state.counters["close_p95_ms"] = load::Percentile(ms, 0.95);
        // Units run again after a lost lock, from the programs' own counts
        // (-1: a program that counts none).
        state.counters["retries_per_close"] = !counted ? -1 : ms.empty() ? 0 : all.retries / static_cast<double>(ms.size());
        state.counters["new_order_retries"] = !counted ? -1 : made.units ? made.retries / made.units : 0;
        state.counters["retries"] = !counted ? -1 : all.retries;
        fs::remove_all(root);
    }
}

// 1 and 8 waiters, and VORLANTO_WORKSTATIONS_WAITERS when it names another
// count (bench/workstations/compare's WAITERS).
void WaiterCounts(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(8);
    const int more = EnvInt("VORLANTO_WORKSTATIONS_WAITERS", 0);
    if (more > 0 && more != 1 && more != 8) b->Arg(more);
}

BENCHMARK(BM_OrderCloses)->Apply(WaiterCounts)->Iterations(1)->Unit(benchmark::kSecond);

// Programs started at the same moment on one database (terminals switched
// on together): for each, the time from its process's start to its
// program's start returned (its windows made, its data module connected
// with its run begun), "started NS" in its output. 1 and 8 programs, each
// its own folder and computer; the median, 95th percentile and slowest of
// every program of every iteration.
void BM_StartsTogether(benchmark::State& state) {
    if (!test::TempDatabase::ServerAvailable()) {
        state.SkipWithError("no Firebird server (VORLANTO_TEST_SERVER)");
        return;
    }
    const int programs = static_cast<int>(state.range(0));
    std::vector<double> all;  // every program's of every iteration
    for (auto _ : state) {
        test::TempDatabase db(test::TempDatabaseOptions::Server());
        const load::Setup setup = load::Prepare(db, programs);
        const std::string root = Folder("vorlanto-ws-starts-XXXXXX");
        if (root.empty()) {
            state.SkipWithError("no temporary folder");
            return;
        }
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        std::vector<load::Process> procs;
        std::vector<long long> spawned;
        for (int i = 0; i < programs; ++i) {
            const std::string id = root + "/machine-id-" + std::to_string(i);
            std::ofstream(id) << "start" << i << "\n";
            load::StartOptions o{{},
                                 {{"VORLANTO_MACHINE_ID_FILE", id},
                                  {"VORLANTO_HOST_NAME", "kassa-" + std::to_string(i)},
                                  {"VORLANTO_WS_TASK", "start"},
                                  {"VORLANTO_WS_ORDER", "0"},
                                  {"VORLANTO_WS_PRINT_MODE", "0"}}};
            spawned.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count());
            procs.push_back(load::Start(self, "--workstation", root, "task", i, setup.waiters[i],
                                        db.connectionString(), 0, o));
        }
        std::vector<double> ms;
        for (int i = 0; i < programs; ++i) {
            load::Wait(procs[i]);
            std::ifstream in(procs[i].out);
            for (std::string l; std::getline(in, l);)
                if (l.rfind("started ", 0) == 0) ms.push_back((std::stod(l.substr(8)) - spawned[i]) / 1e6);
        }
        fs::remove_all(root);
        if (ms.size() != static_cast<std::size_t>(programs)) {
            state.SkipWithError("a program did not start");
            return;
        }
        all.insert(all.end(), ms.begin(), ms.end());
    }
    if (all.empty()) return;
    state.counters["first_window_p50_ms"] = load::Percentile(all, 0.50);
    state.counters["first_window_p95_ms"] = load::Percentile(all, 0.95);
    state.counters["first_window_max_ms"] = *std::max_element(all.begin(), all.end());
}

BENCHMARK(BM_StartsTogether)->Arg(1)->Arg(8)->Iterations(5)->Unit(benchmark::kMillisecond);

// The routine paths besides the close and the line add, done in turn by one
// workstation (the load's role "paths"): for bench/workstations/trace,
// which counts what each sends to the server. Nothing is timed here.
void BM_Paths(benchmark::State& state) {
    if (!test::TempDatabase::ServerAvailable()) {
        state.SkipWithError("no Firebird server (VORLANTO_TEST_SERVER)");
        return;
    }
    for (auto _ : state) {
        test::TempDatabase db(test::TempDatabaseOptions::Server());
        const load::Setup setup = load::Prepare(db, 1);
        if (EnvInt("VORLANTO_WORKSTATIONS_FORCED_WRITES", 0)) ForcedWritesOn(db.connectionString());
        const std::string root = Folder("vorlanto-ws-paths-XXXXXX");
        if (root.empty()) {
            state.SkipWithError("no temporary folder");
            return;
        }
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        load::Process p = load::Start(self, "--workstation", root, "paths", 0, setup.waiters[0], db.connectionString(),
                                      Seconds());
        const int status = load::Wait(p);
        const load::Seen seen = load::Read(p.out);
        fs::remove_all(root);
        if (status != 0) {
            // Its last box says why.
            state.SkipWithError(("the paths' workstation ended with " + std::to_string(status) +
                                 (seen.messages.empty() ? std::string() : ": " + seen.messages.back()))
                                    .c_str());
            return;
        }
    }
}

BENCHMARK(BM_Paths)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (load::IsWorkstationProcess()) return load::RunWorkstationProcess();
    test::UseTestFirebirdLockDir();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
