// Kitchen tickets through the kitchen template on LibreOffice, on each
// section's PDF printer (read back with pdftotext), beside serial and
// monitor-only sections: what each printer received and what is marked; a
// template print that fails keeps its lines; the deletion notice.

#include "tests/support/pdf_text.h"
#include "tests/support/pdf_words.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>
#include <string>

#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/schema/upgrade/Upgrade.h"
#include "orders/Unit_Vibor.h"
#include "platform/office/classes.h"
#include "platform/print/printer.h"
#include "platform/shell/files.h"
#include "platform/text/format.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Section.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/kitchen/kitchen_fixture.h"
#include "tests/kitchen/kitchen_template.h"
#include "tests/platform/office/office_test_support.h"
#include "tests/support/gui_environment.h"

namespace {

namespace fs = std::filesystem;
using kitchen_test::Way;

const auto* const kGui = test::AddGuiEnvironment("test_kitchen_libreoffice");
// googletest takes ownership of the environment, so nothing here deletes it. The namespace-scope
// initializer runs before main, which gets the registration in ahead of RUN_ALL_TESTS.
const auto* const kOffice = ::testing::AddGlobalTestEnvironment(new office_test::LibreOfficeEnvironment);

class KitchenTemplate : public kitchen_test::KitchenTest {
protected:
    // As a member it is destroyed after the destructor body, so the printers are removed while the
    // folder holding their PDFs is still owned.
    office_test::TempDir dir;

    KitchenTemplate() {
        office::register_office_classes();
        kitchen_test::InsertKitchenTemplate(dir.file("1SECTION.xls"));
        // The group name goes into both the menu group and the order lines, since the first test
        // lists this text among the words allowed on the page.
        exec("UPDATE MENU_GROUP SET NAME_GROUP = 'Первые блюда' WHERE KOD = " + std::to_string(Group()));
        exec("UPDATE ZAKAZ_STR SET NAME_GROUP = 'Первые блюда'");
        for (int n = 1; n <= 3; ++n) print::add_pdf_printer("Кухня " + std::to_string(n), Pdf(n));
    }
    ~KitchenTemplate() override {
        // googletest builds a new fixture for each test, so the names registered by the
        // constructor are taken away again here.
        for (int n = 1; n <= 3; ++n) print::remove_pdf_printer("Кухня " + std::to_string(n));
    }
    fs::path Pdf(int n) const { return dir.file("кухня" + std::to_string(n) + ".pdf"); }
    // Printer(2), for example, sends section 2 to "Кухня 2", whose output lands in кухня2.pdf. The
    // null pointer stands where a serial section passes its pseudo-terminal.
    void Printer(int n) { Section(n, Way::Printer, nullptr, "Кухня " + std::to_string(n)); }
};

TEST_F(KitchenTemplate, EachSectionPrintsOnItsOwnPrinterAndWhatPrintedIsMarked) {
    struct Case {
        int variant;  // the report variant: 0 Excel, 2 OpenOffice
        Way s1, s2, s3;
        // Expected marks of the three lines in section order. Way::None leaves a 0, while a
        // monitor-only section gets its 1 like a printed one.
        const char* marks;
    } cases[] = {
        {2, Way::Printer, Way::Serial, Way::Monitor, "1 1 1"},
        {0, Way::None, Way::Printer, Way::Serial, "0 1 1"},
        {2, Way::Printer, Way::None, Way::Printer, "1 0 1"},
    };
    const char* dishes[3] = {"Борщ", "Чай", "Салат"};
    const char* quantities[3] = {"2", "1", "1,5"};  // as the Russian office program shows the cells
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.marks) + " variant " + std::to_string(c.variant));
        exec("UPDATE ZAKAZ_STR SET PRINT_SECTION = 0");
        Form_VariantsPrint->RadioGroup1.ItemIndex(c.variant);
        PtyPair pty[3];
        const Way ways[3] = {c.s1, c.s2, c.s3};
        for (int n = 1; n <= 3; ++n) {
            // A PDF left by an earlier case would break the check that a section without a printer
            // writes none: section 1 prints in the first case and not in the second. Removing a
            // file that does not exist is no error.
            fs::remove(Pdf(n));
            if (ways[n - 1] == Way::Printer) Printer(n);
            else Section(n, ways[n - 1], &pty[n - 1]);
        }
        PrintTickets();
        EXPECT_TRUE(Messages().empty()) << (Messages().empty() ? "" : Messages().back());
        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE(n);
            if (ways[n - 1] == Way::Printer) {
                const std::string text = test::PdfText(Pdf(n));
                EXPECT_NE(text.find("7 Стол 3 10.03.2024 12:34"), std::string::npos) << text;
                EXPECT_NE(text.find(fio), std::string::npos) << text;
                EXPECT_NE(text.find(dishes[n - 1]), std::string::npos) << text;
                // The other two dishes must be absent, which shows that the order's lines were
                // split by section.
                for (int other = 0; other < 3; ++other)
                    if (other != n - 1) { EXPECT_EQ(text.find(dishes[other]), std::string::npos) << text; }
                // Nothing on the page but the template's own texts and the
                // ticket's data: no page header or footer of the office program.
                std::vector<std::string> held = {"№", "Наименование блюда", "Кол-во", "7 Стол 3 10.03.2024 12:34",
                                                 fio, "Первые блюда", "1", dishes[n - 1], quantities[n - 1]};
                // The searches above prove that texts are present; this proves the reverse, that
                // no word on the page falls outside the list.
                EXPECT_EQ(test::PdfWordsNotHeld(test::PdfWords(Pdf(n)), held), std::vector<std::string>{});
            } else {
                EXPECT_FALSE(fs::exists(Pdf(n)));
            }
            if (ways[n - 1] == Way::Serial) {
                // The program formats this quantity itself, so the expected text comes from
                // format_float and not from the quantities table, which holds the office program's
                // form.
                EXPECT_EQ(Ticket(pty[n - 1]), Header() + Row(dishes[n - 1], text::format_float("0.###", n == 1 ? 2 : n == 2 ? 1 : 1.5)) + End());
            }
        }
        EXPECT_EQ(Marks(), c.marks);
    }
}

TEST_F(KitchenTemplate, ATemplatePrintThatFailsKeepsItsLines) {
    Form_VariantsPrint->RadioGroup1.ItemIndex(2);
    // No printer is registered under this name, so section 1 fails while section 2 has a working
    // one.
    Section(1, Way::Printer, nullptr, "Нет такого принтера");
    Printer(2);
    PrintTickets();
    // The one message belongs to section 1. Its failure does not stop section 2, whose line is
    // marked below.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Marks(), "0 1 0");
    // With a working printer the second run picks up the line still at 0, and the marks go from "0
    // 1 0" to "1 1 0".
    Printer(1);
    PrintTickets();
    EXPECT_NE(test::PdfText(Pdf(1)).find("Борщ"), std::string::npos);
    EXPECT_EQ(Marks(), "1 1 0");
}

TEST_F(KitchenTemplate, TheDeletionNoticeOfASentLinePrintsOnItsSectionsPrinter) {
    Form_VariantsPrint->RadioGroup1.ItemIndex(2);
    Printer(1);
    // The upper-case setting is why the notice is searched for as БОРЩ although the dish is stored
    // as Борщ.
    Form_Section->CB_Upper.Checked(true);
    // Marks just this line as already sent, the state in which the kitchen has to hear of a
    // deletion.
    exec("UPDATE ZAKAZ_STR SET PRINT_SECTION = 1 WHERE KOD = " + std::to_string(line[0]));
    Form_Section->PrintDeletionNotice(line[0], 1);
    const std::string text = test::PdfText(Pdf(1));
    EXPECT_NE(text.find("< Delete > БОРЩ"), std::string::npos) << text;
}

}  // namespace
