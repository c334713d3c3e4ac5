// The bill of list 2 filled through the template engine on LibreOffice in
// both dialects, saved, and read back from the saved file: the header, the
// table rows with their headings, and the end block moved below the table;
// data texts that look like formulas or numbers stay texts.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/Unit_Util.h"
#include "platform/automation/classes.h"
#include "platform/office/classes.h"
#include "platform/office/libreoffice.h"
#include "printing/TemplateEngine.h"
#include "tests/platform/office/office_test_support.h"
#include "tests/platform/office/template_fill.h"
#include "tests/printing/bill_template.h"
#include "tests/support/program.h"
#include "tests/support/sheet_texts.h"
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

    // The three-line bill, then the same with dish names a guest or a
    // waiter typed: each must come back as the text it is.
    const std::vector<std::string>& names = test::kFormulaLikeTexts;
    std::vector<bill_test::Line> typed;
    for (const std::string& n : names) typed.push_back({"Кухня", "Горячее", n, 100.0, 1.0});
    for (const bool tricky : {false, true})
    for (Dialect d : {Dialect::Excel, Dialect::OpenOffice}) {
        SCOPED_TRACE(std::string(d == Dialect::Excel ? "Excel" : "OpenOffice") + (tricky ? ", typed names" : ""));
        const std::string saved = dir.file(std::string(d == Dialect::Excel ? "счёт excel" : "счёт oo") +
                                           (tricky ? " 2.xls" : ".xls"));
        {
            printing::template_engine::Engine e(d, *Form_Util);
            const int rows = bill_test::FillBill(e, tricky ? typed : bill_test::Lines(3));
            if (!tricky) { EXPECT_EQ(rows, 9); }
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
        if (!tricky) {
            bill_test::ExpectThreeLineBill(*doc);
        } else {
            for (std::size_t i = 0; i < names.size(); ++i) {
                const office::CellContent c = doc->cell({0, 1, 4 + static_cast<int>(i)});
                EXPECT_EQ(c.kind, office::CellContent::Kind::Text) << names[i];
                EXPECT_EQ(c.text, names[i]);
            }
        }
        doc->close();
    }
}

}  // namespace
