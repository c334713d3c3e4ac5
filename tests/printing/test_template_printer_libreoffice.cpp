// The template bill of one order printed through LibreOffice, in both
// spreadsheet dialects, on the printer chosen for the program (a PDF
// printer that is not the default); the PDF read back with pdftotext.

#include "tests/support/pdf_text.h"
#include "tests/support/pdf_words.h"

#include <gtest/gtest.h>

#include "tests/support/gui_environment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Zakaz.h"
#include "platform/office/classes.h"
#include "platform/office/libreoffice.h"
#include "platform/print/printer.h"
#include "printing/Bill_Print.h"
#include "printing/PrintWorker.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/orders/window/window_fixture.h"
#include "tests/platform/office/office_test_support.h"
#include "tests/platform/office/template_fill.h"
#include "tests/printing/bill_template.h"

namespace {

namespace fs = std::filesystem;

const auto* const kQt = test::AddGuiEnvironment("test_template_printer");
const auto* const kOffice = ::testing::AddGlobalTestEnvironment(new office_test::LibreOfficeEnvironment);

class TemplatePrinter : public test::OrderWindowTest {
protected:
    office_test::TempDir dir;

    TemplatePrinter() {
        office::register_office_classes();
        const std::string workbook = dir.file("шаблон.xls");
        office_test::make_template(office::libreoffice(), office_test::file_url(workbook));
        std::ifstream in(workbook, std::ios::binary);
        bill_test::InsertBillTemplate(std::string(std::istreambuf_iterator<char>(in), {}));
        Set("FLAG_SKIDKA", "1");  // the bill of list 2
        Form_Main->CB_NoCopy.Checked(true);
        Form_Main->E_NumberCopy.Text("1");
        Form_Zakaz->Show();
    }
    ~TemplatePrinter() override {
        Form_Zakaz->Hide();
        print::set_printer(nullptr);
        print::remove_pdf_printer("Бар");
        print::remove_pdf_printer("Счета");
    }
};

TEST_F(TemplatePrinter, TheBillGoesToTheChosenPrinterInBothDialects) {
    for (int variant : {0, 2}) {
        SCOPED_TRACE(variant == 0 ? "Excel" : "OpenOffice");
        const fs::path other = dir.file("бар.pdf"), chosen = dir.file("счета.pdf");
        fs::remove(other);
        fs::remove(chosen);
        // The first PDF printer is the default one here.
        print::add_pdf_printer("Бар", other);
        print::add_pdf_printer("Счета", chosen);
        print::select_printer("Счета");
        Form_VariantsPrint->RadioGroup1.ItemIndex(variant);
        Set("PRINT", "11");
        Load();
        ASSERT_TRUE(printing::bills::PrintZakazShablon(Form_Base->QZakaz));
        const std::string text = test::PdfText(chosen);
        EXPECT_NE(text.find("Борщ"), std::string::npos) << text;
        EXPECT_FALSE(fs::exists(other));
        // Nothing but the template's texts and the bill's data: no page
        // header or footer of the office program.
        const std::vector<std::string> held = {
            "Кафе «Ромашка»", "№", "Наименование", "Цена", "Дата", "Спасибо за визит!", "10.03.2024, №7",
            "2", "Борщ", "120,00 руб.", "240", "1", "Чай", "30,00 руб.", "30", "ИТОГО", "270",
            "Сумма: Двести семьдесят руб. 0 коп."};
        EXPECT_EQ(test::PdfWordsNotHeld(test::PdfWords(chosen), held), std::vector<std::string>{});
    }
}

// A bill queued for the print server goes to the server's chosen printer too.
TEST_F(TemplatePrinter, TheServersBillJobGoesToTheChosenPrinter) {
    const fs::path other = dir.file("бар.pdf"), chosen = dir.file("счета.pdf");
    print::add_pdf_printer("Бар", other);
    print::add_pdf_printer("Счета", chosen);
    print::select_printer("Счета");
    DataReady = false;
    Form_VariantsPrint->RadioGroup1.ItemIndex(2);
    Form_VariantsPrint->RG_KS.ItemIndex(2);
    DataReady = true;
    Set("STATUS", "3");
    Form_Base->ArmPrintServer(true);
    exec("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (10, 10, " +
         std::to_string(Order()) + ", " + std::to_string(AdminKod()) + ")");
    host().advance(2000);
    WaitForPrintWorkers();
    host().advance(0);
    const std::string text = test::PdfText(chosen);
    EXPECT_NE(text.find("Борщ"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(other));
}

}  // namespace
