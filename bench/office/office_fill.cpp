// One print template filled with 100 table lines and exported to PDF,
// through each automation dialect, with soffice already running. Reports
// milliseconds per document.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/office/classes.h"
#include "platform/office/libreoffice.h"
#include "tests/platform/office/office_test_support.h"
#include "tests/platform/office/template_fill.h"

namespace {

struct Env {
    office_test::TempDir dir;
    std::string template_path;
    office_test::Fill fill;

    Env() {
        office::LaunchOptions o;
        o.profile_dir = dir.file("profile");
        o.display = office::LaunchOptions::Display::Headless;
        office::configure(o);
        office::start_libreoffice();
        office::register_office_classes();
        template_path = dir.file("template.xls");
        office_test::make_template(office::libreoffice(), office_test::file_url(template_path));
        fill.lines = office_test::sample_lines(100);
    }
    ~Env() { office::stop_libreoffice(); }
};

Env& env() {
    static Env e;
    return e;
}

void report(benchmark::State& state, double seconds) {
    state.counters["ms_per_document"] = benchmark::Counter(seconds * 1000.0 / static_cast<double>(state.iterations()));
}

template <typename F>
void run(benchmark::State& state, F fill) {
    Env& e = env();
    std::string pdf = e.dir.file("out.pdf");
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        fill(e, pdf);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    report(state, total);
}

void BM_ExcelFill100AndPdf(benchmark::State& state) {
    run(state, [](Env& e, const std::string& pdf) {
        office_test::fill_with_excel(e.template_path, e.fill, office_test::Output::ExportPdf, pdf);
    });
}

void BM_ServiceManagerFill100AndPdf(benchmark::State& state) {
    run(state, [](Env& e, const std::string& pdf) {
        office_test::fill_with_service_manager(office_test::file_url(e.template_path), e.fill,
                                               office_test::Output::ExportPdf, pdf);
    });
}

BENCHMARK(BM_ExcelFill100AndPdf)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_ServiceManagerFill100AndPdf)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
