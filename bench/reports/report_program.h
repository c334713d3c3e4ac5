#pragma once
// The headless program of the report benches, started once in the bench's
// process on the database `prepare` puts in its folder, with a PDF file as
// the printer "Отчёты" (report.pdf in the folder).

#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "bench/support/child_process.h"
#include "core/Globals.h"
#include "core/Startup.h"
#include "core/Unit_Base.h"
#include "platform/print/printer.h"
#include "platform/shell/files.h"
#include "platform/text/datetime.h"
#include "platform/ui/headless.h"

namespace bench {

struct ReportProgram {
    std::filesystem::path dir;
    std::unique_ptr<QGuiApplication> qt;
    ui::HeadlessHost host;
    std::unique_ptr<ui::Application> app;
    bool started = false;
    text::DateTime today{};  // the database's: the headless clock has a day of its own

    // `prepare` returns the database file it made in the folder.
    ReportProgram(const std::string& what, const std::function<std::filesystem::path(const std::filesystem::path&)>& prepare) {
        dir = ProgramFolder(what);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "report_bench";
        static char* argv[] = {name, nullptr};
        qt = std::make_unique<QGuiApplication>(argc, argv);
        const std::filesystem::path file = prepare(dir);
        shell::write_text_lines(dir / "Net.txt", {"Local", file.string()});
        app = std::make_unique<ui::Application>(host);
        started = core::startup::StartProgram(*app) == core::startup::Start::Started && DataReady;
        host.autoAnswerOk(true);
        print::add_pdf_printer("Отчёты", dir / "report.pdf");
        print::select_printer("Отчёты");
        if (started) {
            db::Query& q = Form_Base->QRead1;
            q.SQL = {"SELECT CURRENT_DATE AS D FROM RDB$DATABASE"};
            q.Open();
            today = q.FieldByName("D").AsDateTime();
            q.Close();
        }
    }
    ~ReportProgram() {
        print::set_printer(nullptr);
        if (Form_Base && Form_Base->MyDB.Connected()) Form_Base->MyDB.Close();
        if (std::getenv("VORLANTO_BENCH_KEEP")) return;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace bench
