// The document layer on a real LibreOffice: the shared contract, printing
// to a PDF file and PDF export.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace office_test
