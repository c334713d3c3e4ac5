// Printing through Qt to PDF files, read back with pdftotext.

#include "tests/support/pdf_text.h"
#include "platform/print/printer.h"
#include "platform/print/recording.h"

#include "print_error.h"

#include <gtest/gtest.h>

#include "tests/support/gui_environment.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using print::PrintError;

// Initialised at namespace scope, so the environment is registered before main starts the tests.
const auto* const kQt = test::AddGuiEnvironment("test_print");

// Gives each test its own folder and undoes the global printing state afterwards. The PDF
// printers, the chosen printer and the substituted queue list live in the print module, not in the
// fixture, so they would otherwise carry over into the next test.
class PdfPrinting : public ::testing::Test {
protected:
    PdfPrinting() {
        const char* base = std::getenv("VORLANTO_TEST_TMP");
        // An unset and an empty variable both fall back to /tmp. The test name and process id keep
        // parallel runs apart.
        dir_ = fs::path(base && *base ? base : "/tmp") /
               ("print-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        // Process ids are reused; files left by an earlier run could change what a folder printer
        // names its next job.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~PdfPrinting() override {
        // Both names are removed whether or not the test added them, so removing an unknown
        // printer has to be harmless.
        print::remove_pdf_printer("PDF-Test");
        print::remove_pdf_printer("Кухня");
        print::set_printer(nullptr);
        print::use_system_queues(std::nullopt);
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(PdfPrinting, CyrillicPagesReachTheFile) {
    auto p = print::open_pdf(dir_ / "bill.pdf");
    EXPECT_EQ(p->dpi_x(), 600);
    // A4 is 210 x 297 mm: 210 / 25.4 * 600 = 4960.6 dots and 297 / 25.4 * 600 = 7015.7. The
    // tolerance of 4 leaves room for rounding.
    EXPECT_NEAR(p->page_width(), 4961, 4);   // A4, no margins
    EXPECT_NEAR(p->page_height(), 7016, 4);
    print::Canvas& c = p->canvas();
    p->begin_doc("Счёт № 15");
    c.font.name = "MS Sans Serif";  // not on this system: printed in DejaVu Sans
    c.font.size = 14;
    c.text_out(200, 200, "Счёт № 15 от 01.02.2024");
    c.font.style = print::Bold;
    c.text_out(200, 400, "ИТОГО: 120,00");
    c.pen.width = 2;
    c.line(200, 400 + c.text_height("Q"), 4700, 400 + c.text_height("Q"));
    c.rectangle(100, 100, 4800, 600);
    c.fill_rect(100, 700, 200, 800, 0x00FF00);
    p->new_page();
    EXPECT_EQ(p->page_number(), 2);
    // Puts the font back to its defaults; the bold style set for the first page would otherwise
    // stay on the canvas.
    c.font = {};
    c.text_out(200, 200, "Вторая страница: ёлка");
    p->end_doc();
    EXPECT_EQ(p->output_file(), dir_ / "bill.pdf");
    std::string text = test::PdfText(dir_ / "bill.pdf");
    // pdftotext ends each page with a form feed, so the first one separates the pages. Searching
    // each part alone proves that new_page really moved the text to page 2.
    auto form_feed = text.find('\f');
    ASSERT_NE(form_feed, std::string::npos) << text;
    std::string page1 = text.substr(0, form_feed), page2 = text.substr(form_feed);
    EXPECT_NE(page1.find("Счёт № 15 от 01.02.2024"), std::string::npos) << text;
    EXPECT_NE(page1.find("ИТОГО: 120,00"), std::string::npos) << text;
    EXPECT_NE(page2.find("Вторая страница: ёлка"), std::string::npos) << text;
}

TEST_F(PdfPrinting, MetricsFollowTheFontOnTheDevice) {
    auto p = print::open_pdf(dir_ / "m.pdf");
    print::Canvas& c = p->canvas();
    c.font.size = 10;
    int h10 = c.text_height("Q");
    // In integers 10 * 600 / 72 is 83 and the upper bound is 166, so a 10-point line must be
    // between one and two em heights.
    EXPECT_GT(h10, 10 * 600 / 72);  // at least the em height in dots
    EXPECT_LT(h10, 2 * 10 * 600 / 72);
    c.font.size = 40;
    // The size grows fourfold, but only more than threefold is asked, since font metrics are
    // rounded to whole dots.
    EXPECT_GT(c.text_height("Q"), 3 * h10);
    EXPECT_NEAR(c.text_width("ЖЖ"), 2 * c.text_width("Ж"), 2);
    int regular = c.text_width("Жжжжж");
    c.font.style = print::Bold;
    EXPECT_GT(c.text_width("Жжжжж"), regular);
}

TEST_F(PdfPrinting, NamedPdfPrinters) {
    print::use_system_queues(print::SystemQueues{});  // none of the machine's
    print::add_pdf_printer("PDF-Test", dir_ / "named.pdf");
    // The target decides the behaviour: PDF-Test has a file path, this one an existing folder.
    print::add_pdf_printer("Кухня", dir_);
    auto names = print::printer_names();
    EXPECT_EQ(names, (std::vector<std::string>{"PDF-Test", "Кухня"}));
    // With no system queues, the PDF printer added first is the default.
    EXPECT_EQ(print::default_printer_name(), "PDF-Test");

    // By index and by name; a folder printer writes one new file per job.
    auto kitchen = print::open_printer(static_cast<int>(names.size()) - 1);
    EXPECT_EQ(kitchen->name(), "Кухня");
    // Both jobs go through the same printer object, so the file number must advance per job and
    // not per opened printer. Afterwards output_file() names the last one.
    for (const char* dish : {"Борщ", "Пельмени"}) {
        kitchen->begin_doc("Кухня");
        kitchen->canvas().text_out(100, 100, dish);
        kitchen->end_doc();
    }
    EXPECT_EQ(kitchen->output_file(), dir_ / "job-0002.pdf");
    EXPECT_NE(test::PdfText(dir_ / "job-0001.pdf").find("Борщ"), std::string::npos);
    EXPECT_NE(test::PdfText(dir_ / "job-0002.pdf").find("Пельмени"), std::string::npos);

    // Changes the shared printer that print::printer() returns; the kitchen object opened above is
    // separate from it.
    print::select_printer("PDF-Test");
    EXPECT_EQ(print::printer().name(), "PDF-Test");
    print::printer().begin_doc();
    print::printer().canvas().text_out(0, 0, "Протокол");
    print::printer().end_doc();
    EXPECT_NE(test::PdfText(dir_ / "named.pdf").find("Протокол"), std::string::npos);

    // Ownership passes to the print module, and the recorder replaces the printer selected above.
    print::set_printer(std::make_unique<print::RecordingPrinter>());
    EXPECT_EQ(print::printer().name(), "Recorder");
}

// The printer printing goes to when nothing was chosen: the system's
// default, or its first queue when it names no default (CUPS names none
// until someone sets one), and the program's PDF printers last.
TEST_F(PdfPrinting, TheDefaultIsASystemQueueEvenWhenNoneIsTheDefault) {
    // The queues are given as the list of names and then the default's name, where an empty string
    // means that none is set.
    const struct {
        const char* what;
        print::SystemQueues queues;
        bool pdf;                 // a PDF printer of the program as well
        std::string chosen;       // the printer printing goes to
    } cases[] = {
        {"a default", {{"Кухня-1", "Бар"}, "Бар"}, true, "Бар"},
        {"no default", {{"Кухня-1", "Бар"}, ""}, false, "Кухня-1"},
        {"no default, a PDF printer", {{"Кухня-1", "Бар"}, ""}, true, "Кухня-1"},
        {"no queue, a PDF printer", {{}, ""}, true, "PDF-Test"},
    };
    for (const auto& c : cases) {
        print::use_system_queues(c.queues);
        if (c.pdf) print::add_pdf_printer("PDF-Test", dir_ / "named.pdf");
        // The expected list keeps the system queues in their order and puts the PDF printer after
        // them.
        std::vector<std::string> listed = c.queues.names;
        if (c.pdf) listed.push_back("PDF-Test");
        EXPECT_EQ(print::printer_names(), listed) << c.what;
        EXPECT_EQ(print::default_printer_name(), c.chosen) << c.what;
        // Drops the printer picked in the previous round, so that print::printer() has to choose
        // again from the current queues.
        print::set_printer(nullptr);
        EXPECT_EQ(print::printer().name(), c.chosen) << c.what;
        // The rows differ in whether a PDF printer exists: the second must not see the one added
        // for the first.
        print::remove_pdf_printer("PDF-Test");
    }
}

TEST_F(PdfPrinting, MissingPrinterFailsClearly) {
    // error_of returns "(no error)" when nothing is thrown, so a call that wrongly succeeds shows
    // up as a text mismatch. Exceptions other than PrintError pass through it and fail the test.
    EXPECT_EQ(error_of([] { print::open_printer("Нет такого"); }), "Принтер \"Нет такого\" не найден");
    EXPECT_EQ(error_of([] { print::select_printer("Нет такого"); }), "Принтер \"Нет такого\" не найден");
    EXPECT_EQ(error_of([] { print::open_printer(99); }), "Нет принтера с номером 99");
    // No printer at all: the message says where to add one.
    print::use_system_queues(print::SystemQueues{});
    const std::string none = "В системе нет ни одного принтера. Добавьте принтер в настройках принтеров системы "
                             "(CUPS: http://localhost:631 или команда lpadmin)";
    EXPECT_EQ(error_of([] { print::open_printer(""); }), none);
    // Clears any chosen printer, so the next call has to look for a default and finds none.
    print::set_printer(nullptr);
    EXPECT_EQ(error_of([] { print::printer(); }), none);
    // A file that cannot be written fails the job at its start.
    auto p = print::open_pdf("/nonexistent/folder/x.pdf");
    // open_pdf accepts the path without complaint; the error comes from begin_doc, and the printer
    // must not be left in the printing state.
    EXPECT_EQ(error_of([&] { p->begin_doc(); }), "Не удалось начать печать на принтере \"PDF\"");
    EXPECT_FALSE(p->printing());
}

TEST_F(PdfPrinting, DrawingOutsideAJobFails) {
    auto p = print::open_pdf(dir_ / "x.pdf");
    // The canvas can be fetched without a job, but drawing on it throws.
    EXPECT_EQ(error_of([&] { p->canvas().text_out(0, 0, "x"); }), "Печать не начата");
    EXPECT_EQ(error_of([&] { p->new_page(); }), "Печать не начата");
    EXPECT_EQ(error_of([&] { p->end_doc(); }), "Печать не начата");
    p->begin_doc();
    // The refused second begin_doc leaves the first job open, which is why abort_doc still has
    // something to end.
    EXPECT_EQ(error_of([&] { p->begin_doc(); }), "Принтер \"PDF\" уже печатает");
    p->abort_doc();
    EXPECT_FALSE(p->printing());
}

}  // namespace
