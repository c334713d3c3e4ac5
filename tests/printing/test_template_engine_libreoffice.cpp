// The bill of list 2 filled through the template engine on LibreOffice in
// both dialects, saved, and read back from the saved file: the header, the
// table rows with their headings, and the end block moved below the table.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/Unit_Util.h"
#include "platform/automation/classes.h"
#include "platform/office/classes.h"
#include "platform/office/libreoffice.h"
#include "printing/TemplateEngine.h"
#include "tests/platform/office/office_test_support.h"
#include "tests/platform/office/template_fill.h"
#include "tests/printing/bill_template.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace {

using printing::template_engine::Dialect;

const auto* const environment = ::testing::AddGlobalTestEnvironment(new office_test::LibreOfficeEnvironment);

TEST(TemplateEngineLibreOffice, BillFilledInBothDialectsReadsBackFromTheSavedFile) {
    test::TempDatabase t;
    test::ProgramHome home;
    home.WriteNetFile(t.path());
    test::HeadlessProgram p;
    ASSERT_EQ(p.Start(), core::startup::Start::Started);
    office::register_office_classes();
    office_test::TempDir dir;
    const std::string workbook = dir.file("шаблон.xls");
    office_test::make_template(office::libreoffice(), office_test::file_url(workbook));
    std::ifstream in(workbook, std::ios::binary);
    bill_test::InsertBillTemplate(std::string(std::istreambuf_iterator<char>(in), {}));

    for (Dialect d : {Dialect::Excel, Dialect::OpenOffice}) {
        SCOPED_TRACE(d == Dialect::Excel ? "Excel" : "OpenOffice");
        const std::string saved = dir.file(d == Dialect::Excel ? "счёт excel.xls" : "счёт oo.xls");
        {
            printing::template_engine::Engine e(d, *Form_Util);
            EXPECT_EQ(bill_test::FillBill(e, bill_test::Lines(3)), 9);
            if (d == Dialect::Excel) {
                e.Excel->get("WorkBooks", 1).to_object()->call("SaveAs", saved);
                e.Excel->call("Quit");
            } else {
                automation::ObjectPtr filter = Form_Util->OOProperty("FilterName", "MS Excel 97");
                Form_Util->OODocument->call("storeToURL", office_test::file_url(saved),
                                            automation::Variant(automation::Array({automation::Variant(filter)})));
                Form_Util->OOCloseDocument();
            }
        }
        auto doc = office::libreoffice().load(office_test::file_url(saved), {{"Hidden", true}});
        bill_test::ExpectThreeLineBill(*doc);
        doc->close();
    }
}

}  // namespace
