// The document layer on a real LibreOffice: the shared contract, printing
// to a PDF file and PDF export.

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>
#include <unistd.h>

#include "platform/office/libreoffice.h"
#include "tests/platform/office/document_contract.h"

namespace office_test {
namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new LibreOfficeEnvironment);

INSTANTIATE_TEST_SUITE_P(LibreOffice, DocumentContract,
                         ::testing::Values(OfficeKind{"libreoffice", [] () -> office::Office& { return office::libreoffice(); }, true}),
                         [](const auto& info) { return info.param.name; });

class LibreOfficeOutput : public ::testing::Test {
protected:
    std::shared_ptr<office::Document> filled() {
        auto d = office::libreoffice().load("private:factory/scalc", {{"Hidden", true}});
        const char* lines[] = {"Заказ № 15", "Борщ украинский", "Пельмени сибирские", "Итого: 1 250,00"};
        for (int i = 0; i < 4; ++i) d->set_text({0, 0, i}, lines[i]);
        return d;
    }
    static void expect_in_order(const std::string& text, std::initializer_list<const char*> parts) {
        std::size_t pos = 0;
        for (const char* p : parts) {
            auto at = text.find(p, pos);
            ASSERT_NE(at, std::string::npos) << "missing or out of order: " << p << "\n" << text;
            pos = at + 1;
        }
    }
    TempDir dir_;
};

TEST_F(LibreOfficeOutput, PrintingToAFileGivesAPdfWithTheTexts) {
    auto d = filled();
    std::string path = dir_.file("печать.pdf");
    d->print({{"FileName", path}, {"CopyCount", 1}});
    ASSERT_TRUE(file_exists(path));
    expect_in_order(pdf_text(path), {"Заказ № 15", "Борщ украинский", "Пельмени сибирские", "Итого: 1 250,00"});
    d->close();
}

TEST_F(LibreOfficeOutput, PdfExportHasTheTexts) {
    auto d = filled();
    std::string path = dir_.file("export.pdf");
    d->store_to(file_url(path), {{"FilterName", "calc_pdf_Export"}});
    expect_in_order(pdf_text(path), {"Заказ № 15", "Борщ украинский", "Итого: 1 250,00"});
    d->close();
}

// A page shows the workbook's own header and footer and never the ones the
// office program puts into a new document by itself (the sheet name above,
// "Page" and the number below): a new document, a workbook saved with them,
// and a workbook whose header and footer were made its own (the saved
// file's header and footer texts changed in place).
TEST_F(LibreOfficeOutput, PagesCarryOnlyTheWorkbooksOwnHeaderAndFooter) {
    const std::string saved = dir_.file("книга.xls"), own = dir_.file("своя.xls");
    {
        // Saved with the office program's own header and footer on, as a
        // workbook made before they were switched off holds them.
        auto d = filled();
        for (const char* on : {"HeaderIsOn", "FooterIsOn"}) d->set_page_style_property(d->sheet_page_style(0), on, true);
        d->store_to(file_url(saved), {{"FilterName", "MS Excel 97"}});
        d->close();
    }
    std::string bytes;
    {
        std::ifstream in(saved, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Same lengths, so the file stays whole: the sheet-name field becomes
    // the text "AB", the footer gets a second field and text of its own.
    int changed = 0;
    for (auto [from, to] : {std::pair{"&A\x15", "AB\x15"}, std::pair{"Page &P", "No &P&P"}})
        for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1)) {
            bytes.replace(at, std::string(to).size(), to);
            ++changed;
        }
    ASSERT_GE(changed, 2);
    std::ofstream(own, std::ios::binary) << bytes;

    struct Case {
        const char* what;
        std::function<std::shared_ptr<office::Document>()> open;
        std::vector<std::string> shown, hidden;
    };
    const std::vector<Case> cases = {
        {"a new document", [&] { return filled(); }, {"Заказ № 15"}, {"Sheet1", "Page"}},
        {"a workbook saved with them",
         [&] { return office::libreoffice().load(file_url(saved), {{"Hidden", true}}); },
         {"Заказ № 15"},
         {"Sheet1", "Page"}},
        {"a workbook with its own", [&] { return office::libreoffice().load(file_url(own), {{"Hidden", true}}); },
         {"Заказ № 15", "AB", "No 11"},
         {"Sheet1", "Page"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = c.open();
        const std::string path = dir_.file("страницы.pdf");
        d->store_to(file_url(path), {{"FilterName", "calc_pdf_Export"}});
        d->close();
        const std::string text = pdf_text(path);
        for (const std::string& t : c.shown) EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
        for (const std::string& t : c.hidden) EXPECT_EQ(text.find(t), std::string::npos) << t << "\n" << text;
    }
}

// The soffice processes this test process started (their pipe names carry
// our process id).
std::vector<pid_t> our_offices() {
    const std::string mark = "pipe,name=vorlanto_" + std::to_string(::getpid()) + "_";
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    for (dirent* e; proc && (e = ::readdir(proc));) {
        const pid_t pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        std::ifstream in("/proc/" + std::string(e->d_name) + "/cmdline", std::ios::binary);
        const std::string cmd((std::istreambuf_iterator<char>(in)), {});
        if (cmd.find(mark) != std::string::npos) found.push_back(pid);
    }
    if (proc) ::closedir(proc);
    return found;
}

// An office killed under an open document: the calls on that document fail
// with an error (the program is not ended by the broken connection), and the
// next document starts a new office.
TEST_F(LibreOfficeOutput, AnOfficeKilledUnderADocumentFailsItsCallsAndTheNextDocumentWorks) {
    auto d = filled();
    const auto offices = our_offices();
    ASSERT_FALSE(offices.empty());
    const auto sockets = OfficeSocketsOf(offices);
    for (pid_t p : offices) ::kill(p, SIGKILL);
    bool failed = false;
    for (int i = 0; i < 50 && !failed; ++i) {
        try {
            d->set_text({0, 1, i}, "после");
            d->cell({0, 1, i});
        } catch (const office::Error&) {
            failed = true;
        }
        if (!failed) ::usleep(20000);
    }
    EXPECT_TRUE(failed);
    auto again = filled();
    EXPECT_EQ(again->cell({0, 0, 1}).text, "Борщ украинский");
    again->close();
    RemoveDeadOfficeSockets(sockets);
}

}  // namespace
}  // namespace office_test
