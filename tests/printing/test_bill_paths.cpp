// The bill of one order printed in print mode 0 through each path: the
// print template (its variables as the template services get them), direct
// printing to a PDF printer (read back with pdftotext), the serial printer
// (a pseudo-terminal); the marks and the audit line after each, the staff
// reprint refused, the pre-bill, and a template bill with no copy printed
// left printable.

// The design window first: <cmath> (through Qt) names e M_E.
#include "tests/support/pdf_text.h"
#include "tests/support/pdf_words.h"
#include "printing/Unit_DesignZak.h"

#include <gtest/gtest.h>

#include "tests/support/gui_environment.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Zakaz.h"
#include "platform/print/printer.h"
#include "printing/Bill_Common.h"
#include "printing/Printing_Services.h"
#include "printing/Template_Services.h"
#include "printing/Unit_KolCopy.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_VariantsPrint.h"
#include "printing/Unit_White.h"
#include "tests/orders/window/window_fixture.h"
#include "tests/support/recording_templates.h"
#include "tests/support/test_tmp.h"
#include "tests/platform/serial/test_support.h"

#undef M_E

namespace {

namespace fs = std::filesystem;

const auto* const kQt = test::AddGuiEnvironment("test_bill_paths");

using test::RecordingTemplates;

class BillPaths : public test::OrderWindowTest {
protected:
    fs::path dir = test::TestTmp() / ("bill-paths-" + std::to_string(::getpid()));
    std::vector<std::string> log;

    BillPaths() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        Form_DesignZak->M_Z.Text("Кафе Ромашка");
        Form_DesignZak->M_E.Text("Спасибо за визит");
        Form_Zakaz->Show();
        Form_Main->CB_NoCopy.Checked(true);
        Form_Main->E_NumberCopy.Text("1");
        exec("INSERT INTO PRINT_FORMS (KOD, KOD_SPISKA, DEFAUL, NAME_SHABLON, TAIL_YX) VALUES (9101, 3, 1, 'Счёт', "
             "'D5')");
        printing::template_services::set_services(std::make_unique<RecordingTemplates>(log));
    }
    ~BillPaths() override {
        printing::template_services::set_services(nullptr);
        print::set_printer(nullptr);
        fs::remove_all(dir);
    }
    std::string Marks() { return OrderColumn("PRINT"); }
    // The audit lines of printed bills (the settings changed above log too).
    std::vector<std::string> BillLines() {
        std::vector<std::string> out;
        for (const std::string& l : NewLogLines())
            if (l.starts_with("Заказ|")) out.push_back(l);
        return out;
    }
    void Bill() { Form_Zakaz->BtnPrint.Click(); }
};

TEST_F(BillPaths, TemplateBillFillsListThreeAndMarksIt) {
    Bill();
    EXPECT_EQ(log, (std::vector<std::string>{
                       "open 9101", "1 nz=10.03.2024, №7", "1 dateopen=*", "1 timeopen=*", "1 stolik=Стол 1",
                       "1 FIO-LS=", "1 numberz=№ 7", "4 partner=", "5 namegr=", "5 name=Борщ", "5 cena=12000",
                       "5 kolvo=200", "5 summa=24000", "6 name=Чай", "6 cena=3000", "6 kolvo=100", "6 summa=3000",
                       "tail D5 7", "7 sitog=27000", "7 summa-skidka=27000", "7 kassa=27000", "7 kassa_str=*",
                       "finish 7"}));
    EXPECT_EQ(Marks(), "12");
    const std::vector<std::string> lines = BillLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Заказ|Отпечатан бланк заказа № 7, Обслуживает: ")) << lines[0];

    // Printed: a staff member may not print it again.
    Form_Main->CB_DoublePrint.Checked(true);
    LogInAs(AddPerson("Петрова", kStatusStaff), kStatusStaff, "Петрова");
    log.clear();
    Bill();
    EXPECT_EQ(Messages().back(), "Заказ уже был напечатан, повторную печать может сделать начальник смены.");
    EXPECT_TRUE(log.empty());
}

TEST_F(BillPaths, APreBillIsMarkedOnItsOwnAndRefusedTheSecondTime) {
    Form_Main->RG_PrintClose.ItemIndex(2);
    Bill();
    EXPECT_NE(std::find(log.begin(), log.end(), "1 pred=№ 7"), log.end());
    EXPECT_EQ(Marks(), "21");
    Form_Main->CB_DoublePrint.Checked(true);
    LogInAs(AddPerson("Петрова", kStatusStaff), kStatusStaff, "Петрова");
    Bill();
    EXPECT_EQ(Messages().back(), printing::bills::kPreBillRefusedText);
}

// No copy reached the printer: the order stays printable and nothing is logged.
TEST_F(BillPaths, ATemplateBillWithNoCopyPrintedIsNotMarked) {
    Form_Main->CB_NoCopy.Checked(false);
    host().onModal<TForm_KolCopy>([](TForm_KolCopy& k) { k.BitBtn2.Click(); });
    Bill();
    EXPECT_EQ(Marks(), "11");
    EXPECT_TRUE(BillLines().empty());
}

// The program notes its bill requests for the callers' steps, but a
// workstation that prints all day does not keep every one of them.
TEST_F(BillPaths, ManyBillsKeepOnlyTheLatestRequests) {
    Form_Main->CB_NoCopy.Checked(false);
    host().onModal<TForm_KolCopy>([](TForm_KolCopy& k) { k.BitBtn2.Click(); });
    printing::ServiceRequests().clear();
    const std::size_t bills = printing::kKeptServiceRequests * 3;
    for (std::size_t i = 0; i < bills; ++i) Bill();
    const std::vector<std::string> kept(printing::kKeptServiceRequests, "Bill " + std::to_string(Order()));
    EXPECT_EQ(printing::ServiceRequests(), kept);
}

TEST_F(BillPaths, DirectBillOnAPdfPrinter) {
    const fs::path pdf = dir / "bill.pdf";
    print::add_pdf_printer("Счета", pdf);
    print::select_printer("Счета");
    Form_VariantsPrint->RadioGroup1.ItemIndex(1);
    Bill();
    const std::string text = test::PdfText(pdf);
    for (const char* piece : {"Кафе Ромашка", "№7", "Борщ", "Чай", "ИТОГО:", "270", "Спасибо за визит"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
    // The directly drawn bill keeps no marks.
    EXPECT_EQ(Marks(), "11");
    EXPECT_TRUE(Messages().empty());
    print::remove_pdf_printer("Счета");
}

// Each heading of the table caption over its column's values, read back
// from the page, for captions spaced as typed by hand; the title the
// viewer shows is the bill's own.
TEST_F(BillPaths, DirectBillHeadingsStandOverTheirValues) {
    const fs::path pdf = dir / "bill.pdf";
    print::add_pdf_printer("Счета", pdf);
    print::select_printer("Счета");
    Form_VariantsPrint->RadioGroup1.ItemIndex(1);
    Form_DesignZak->CB_Tab.Checked(true);
    struct Case {
        const char* caption;
        std::vector<std::string> headings;
    };
    const std::vector<Case> cases = {
        {"N   Наименование                                 К-во     Цена       Сумма",
         {"N", "Наименование", "К-во", "Цена", "Сумма"}},
        {"№  Блюдо  Кол.  Цена за шт.  Итого", {"№", "Блюдо", "Кол.", "Цена за шт.", "Итого"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Form_DesignZak->E_Tab.Text(c.caption);
        Bill();
        ASSERT_TRUE(Messages().empty()) << Messages().back();
        const std::vector<test::PdfWord> words = test::PdfWords(pdf);
        // The caption's words, joined back into its headings by their line.
        std::vector<test::PdfWord> headings;
        for (const test::PdfWord& w : test::PdfLineOf(words, c.headings[1])) {
            const bool sameHeading = !headings.empty() && w.xMin - headings.back().xMax < w.yMax - w.yMin &&
                                     c.headings[headings.size() - 1].find(headings.back().text + " " + w.text) == 0;
            if (sameHeading) {
                headings.back().text += " " + w.text;
                headings.back().xMax = w.xMax;
            } else {
                headings.push_back(w);
            }
        }
        std::vector<std::string> texts;
        for (const test::PdfWord& h : headings) texts.push_back(h.text);
        ASSERT_EQ(texts, c.headings);
        // "Борщ" 2 x 120: number, name, quantity, price and sum.
        const std::vector<test::PdfWord> values = test::PdfLineOf(words, "Борщ");
        EXPECT_EQ(test::PdfHeadingsNotOver(headings, values), std::vector<std::string>{});
        EXPECT_EQ(test::PdfTitle(pdf), "Заказ № 7");
    }
    print::remove_pdf_printer("Счета");
}

TEST_F(BillPaths, ADirectBillOnAPrinterThatFailsIsAbortedAndSaysSo) {
    print::add_pdf_printer("Нет папки", "/proc/vorlanto-no-such-folder/bill.pdf");
    print::select_printer("Нет папки");
    Form_VariantsPrint->RadioGroup1.ItemIndex(1);
    Bill();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_FALSE(print::printer().printing());
    print::remove_pdf_printer("Нет папки");
}

TEST_F(BillPaths, SerialBillPrintsTheCopiesOfTheSetting) {
    PtyPair pty;
    Form_MyPrint->Slot(6).port = pty.slave();
    Form_VariantsPrint->CBCom.Checked(true);
    Form_Main->E_NumberCopy.Text("2");
    host().onModal<TForm_White>([this](TForm_White& f) { host().advance(f.Tag()); });
    Bill();
    const std::string out = pty.read(1 << 20, std::chrono::milliseconds(300));
    std::size_t bills = 0;
    for (std::size_t at = out.find('\x1D'); at != std::string::npos; at = out.find('\x1D', at + 1)) ++bills;
    EXPECT_EQ(bills, 0u);  // set 0 without cut: nothing after the end lines
    std::size_t titles = 0;
    for (std::size_t at = out.find("10.03.2024, N7"); at != std::string::npos; at = out.find("10.03.2024, N7", at + 1))
        ++titles;
    EXPECT_EQ(titles, 2u);
    EXPECT_EQ(Marks(), "12");
    EXPECT_EQ(BillLines().size(), 2u);
}

// Client and server modes: the bill becomes one queued job with the notice,
// and nothing is printed or marked here.
TEST_F(BillPaths, ClientAndServerModesQueueTheBill) {
    int notices = 0;
    host().onModal<TForm_White>([&](TForm_White& f) {
        EXPECT_EQ(f.Tag(), 555);
        ++notices;
        host().advance(f.Tag());
    });
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        exec("DELETE FROM ACTIONS_TURN");
        Form_VariantsPrint->RG_KS.ItemIndex(mode);
        Bill();
        EXPECT_EQ(rows("SELECT STATUS, KOD_ACTION, KOD_ZAKAZ FROM ACTIONS_TURN"),
                  (test::Rows{{"10", "10", std::to_string(Order())}}));
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(Marks(), "11");
    }
    EXPECT_EQ(notices, 2);
}

}  // namespace
