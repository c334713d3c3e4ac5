// One print template filled with 100 table lines and exported to PDF,
// through each automation dialect, with soffice already running: the raw
// fill (the calls written out) and the template engine filling the bill
// template of list 2 from the database. Reports milliseconds per document.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/Unit_Util.h"
#include "platform/automation/classes.h"
#include "platform/office/classes.h"
#include "platform/office/libreoffice.h"
#include "printing/TemplateEngine.h"
#include "tests/printing/bill_template.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"
#include "tests/platform/office/office_test_support.h"
#include "tests/platform/office/template_fill.h"

namespace {

// Owns the running soffice and the template file that the benchmarks share. The destructor body
// runs before the members are destroyed, so soffice is stopped before `dir`, which holds its
// profile, goes away.
struct Env {
    office_test::TempDir dir;
    std::string template_path;
    office_test::Fill fill;

    Env() {
        office::LaunchOptions o;
        o.profile_dir = dir.file("profile");
        o.display = office::LaunchOptions::Display::Headless;
        // The options are configured before the start; the template is then made through the
        // running office, so these steps can't be reordered.
        office::configure(o);
        office::start_libreoffice();
        office::register_office_classes();
        template_path = dir.file("template.xls");
        office_test::make_template(office::libreoffice(), office_test::file_url(template_path));
        fill.lines = office_test::sample_lines(100);
    }
    ~Env() { office::stop_libreoffice(); }
};

// Declared ahead of its definition because program() below needs it.
Env& env();

// The program over a database holding the bill template.
struct Program {
    test::TempDatabase t;
    test::ProgramHome home;
    test::HeadlessProgram p;
    std::vector<bill_test::Line> lines = bill_test::Lines(100);

    explicit Program(Env& e) {
        // The net file gets the database path before Start(), and the template is inserted only
        // once the program has started.
        home.WriteNetFile(t.path());
        if (p.Start() != core::startup::Start::Started) std::abort();
        // Binary mode keeps the bytes of the .xls unchanged on their way into the database.
        std::ifstream in(e.template_path, std::ios::binary);
        bill_test::InsertBillTemplate(std::string(std::istreambuf_iterator<char>(in), {}));
    }
};

Program& program() {
    // Evaluating env() here completes Env before Program, so at exit Program is destroyed first,
    // while soffice is still running.
    static Program p(env());
    return p;
}

// Form_Util is dereferenced before program() is called here, so callers must have called program()
// already. Closing the document or quitting is part of the time measured.
void EngineFillAndPdf(printing::template_engine::Dialect d, const std::string& pdf) {
    printing::template_engine::Engine engine(d, *Form_Util);
    bill_test::FillBill(engine, program().lines);
    if (d == printing::template_engine::Dialect::Excel) {
        engine.Excel->get("WorkBooks", 1).to_object()->call("ExportAsFixedFormat", 0, pdf);
        engine.Excel->call("Quit");
        return;
    }
    // storeToURL takes a URL and an array of properties, hence file_url and the one-element array;
    // the Excel branch passes the plain path.
    automation::ObjectPtr filter = Form_Util->OOProperty("FilterName", "calc_pdf_Export");
    Form_Util->OODocument->call("storeToURL", office_test::file_url(pdf),
                                automation::Variant(automation::Array({automation::Variant(filter)})));
    Form_Util->OOCloseDocument();
}

Env& env() {
    static Env e;
    return e;
}

// Averages over the iterations: 6 s in 4 iterations gives 6 * 1000 / 4 = 1500 ms.
void report(benchmark::State& state, double seconds) {
    state.counters["ms_per_document"] = benchmark::Counter(seconds * 1000.0 / static_cast<double>(state.iterations()));
}

template <typename F>
void run(benchmark::State& state, F fill) {
    // Fetched ahead of the loop, so that a first call, which launches soffice, is not timed. Each
    // iteration exports to the same out.pdf.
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

void BM_EngineExcelBill100AndPdf(benchmark::State& state) {
    // Builds the database and starts the program outside the timed loop.
    program();
    run(state, [](Env&, const std::string& pdf) { EngineFillAndPdf(printing::template_engine::Dialect::Excel, pdf); });
}

void BM_EngineOpenOfficeBill100AndPdf(benchmark::State& state) {
    program();
    run(state, [](Env&, const std::string& pdf) { EngineFillAndPdf(printing::template_engine::Dialect::OpenOffice, pdf); });
}

// Real time, since soffice works in its own process and this process's CPU time would miss it.
BENCHMARK(BM_ExcelFill100AndPdf)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_ServiceManagerFill100AndPdf)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

BENCHMARK(BM_EngineExcelBill100AndPdf)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_EngineOpenOfficeBill100AndPdf)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

BENCHMARK_MAIN();
