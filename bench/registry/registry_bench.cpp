// Saving a scanner device list of 99 devices (13 values each) into the
// settings tree: one write at a time (a rewrite and fsync each) against one
// batch (a single rewrite).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/registry/registry.h"

namespace {

// Both benchmarks time this same pass, which makes 1 + 99 × 13 = 1288 writes. Each benchmark keeps
// one tree for its whole run, so the first pass fills the keys and later passes write the same
// values over them.
void SaveDevices(registry::Tree& tree) {
    auto key = tree.create("Software\\Lomvex\\Scaner");
    key.write_dword("CurrentDeviceNumber", 1);
    for (int d = 1; d <= 99; ++d) {
        auto sub = key.create("Device" + std::to_string(d));
        sub.write_int("DeviceNumber", d);
        sub.write_string("DeviceName", "Сканер " + std::to_string(d));
        for (const char* name : {"CommN", "PCRate", "Parity", "DataBits", "StopBits", "ModelID", "StopFlag",
                                 "TrackCount", "ValidTime"})
            sub.write_int(name, d);
        sub.write_bool("ScanerEnable", false);
        sub.write_string("StopFlagText", "#0D");
    }
}

struct Folder {
    std::filesystem::path dir;
    Folder() {
        // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
        // literal.
        char tmpl[] = "/tmp/registry-bench-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    ~Folder() { std::filesystem::remove_all(dir); }
};

void BM_SaveEachWrite(benchmark::State& state) {
    // Declared before the tree, so the folder is removed only after the tree is destroyed.
    Folder f;
    registry::Tree tree(f.dir);
    for (auto _ : state) SaveDevices(tree);
}

void BM_SaveOneBatch(benchmark::State& state) {
    Folder f;
    registry::Tree tree(f.dir);
    for (auto _ : state) {
        registry::Batch batch(tree);
        SaveDevices(tree);
        // The commit stays inside the timed loop, so the single rewrite is part of the
        // measurement.
        batch.commit();
    }
}

}  // namespace

BENCHMARK(BM_SaveEachWrite)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SaveOneBatch)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
