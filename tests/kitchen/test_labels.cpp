// Dish labels: the count of each order line, Labels.txt and the set-up
// window, the label workbooks by dish code in both spreadsheet dialects on
// the recording office program (missing ones skipped, both formats refused),
// the section-5 refusal, and the labels at an order's close.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "platform/office/classes.h"
#include "platform/office/memory_document.h"
#include "platform/shell/files.h"
#include "platform/shell/shell.h"
#include "printing/Labels.h"
#include "printing/Printing_Services.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Section.h"
#include "printing/Unit_SetupLabel.h"
#include "printing/Unit_VariantsPrint.h"
#include "platform/text/codepage.h"
#include "tests/kitchen/kitchen_fixture.h"
#include "tests/support/any_names.h"
#include "tests/platform/office/office_test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(LabelCount, OneLabelPerLineOrOnePerPortion) {
    struct Case {
        double kolvo;
        int mode, labels;
    } cases[] = {
        {2.5, 1, 2}, {3.5, 1, 4}, {0.3, 1, 1}, {0, 1, 0}, {-1, 1, -1}, {1.5, 1, 2}, {4, 1, 4},
        {2.5, 0, 1}, {0.3, 0, 1},  {0, 0, 0},  {7, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printing::labels::LabelCount(c.kolvo, c.mode), c.labels) << c.kolvo << " in mode " << c.mode;
}

TEST(LabelFolder, AChosenFolderEndsWithASlash) {
    EXPECT_EQ(printing::labels::FolderOf("/srv/labels"), "/srv/labels/");
    EXPECT_EQ(printing::labels::FolderOf("/srv/labels/"), "/srv/labels/");
    EXPECT_EQ(printing::labels::FolderOf("/"), "/");
}

class Labels : public kitchen_test::KitchenTest {
protected:
    office::FakeOffice fake;
    office_test::TempDir dir;

    Labels() {
        fake.office().set_printers({"Generic Printer", "Этикетки"});
        exec("UPDATE ZAKAZ_STR SET KOD_BLUDO_MEROV = 101, KOLVO = 2.5 WHERE KOD = " + std::to_string(line[0]));
        exec("UPDATE ZAKAZ_STR SET KOD_BLUDO_MEROV = 102, KOLVO = 1 WHERE KOD = " + std::to_string(line[1]));
        exec("UPDATE ZAKAZ_STR SET KOD_BLUDO_MEROV = 103, KOLVO = 0.3 WHERE KOD = " + std::to_string(line[2]));
        printing::labels::Write({dir.path() + "/", 1});
        Form_MyPrint->RGS(5).ItemIndex(0);
        Form_MyPrint->PS(5).Caption("Этикетки");
    }
    ~Labels() override { printing::labels::WaitForWorkers(); }
    void File(const std::string& name) {
        const std::string path = dir.file(name);
        std::ofstream(path) << "label";
        fake.office().add_file(office_test::file_url(path), office::MemoryOffice::new_workbook());
    }
    // "<copies>@<printer>" of every print job, in order.
    std::vector<std::string> Jobs() {
        std::vector<std::string> out;
        for (const auto& j : fake.office().jobs()) {
            const office::Value* n = office::find(j.options, "CopyCount");
            out.push_back(std::to_string(n ? n->as_int() : 1) + "@" + j.printer);
        }
        return out;
    }
    printing::labels::Result Print(int variant) {
        Form_VariantsPrint->RadioGroup1.ItemIndex(variant);
        return printing::labels::PrintLabels(printing::labels::TakeSnapshot(), printing::labels::ReadLines(Form_Base->QRead1, Order()));
    }
};

TEST_F(Labels, EachLineWithAWorkbookPrintsItsCountInBothDialects) {
    File("101.xls");
    File("102.ods");
    File("103.xls");
    struct Case {
        int variant, countMode;
        std::vector<std::string> jobs;
    } cases[] = {
        // Excel: the .ods of dish 102 is no label for it.
        {0, 1, {"2@Этикетки", "1@Этикетки"}},
        {0, 0, {"1@Этикетки", "1@Этикетки"}},
        // OpenOffice: one print per label.
        {2, 1, {"1@Этикетки", "1@Этикетки", "1@Этикетки", "1@Этикетки"}},
        {2, 0, {"1@Этикетки", "1@Этикетки", "1@Этикетки"}},
    };
    std::size_t before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.variant) + " mode " + std::to_string(c.countMode));
        printing::labels::Write({dir.path() + "/", c.countMode});
        const printing::labels::Result r = Print(c.variant);
        EXPECT_EQ(r.message, "");
        const std::vector<std::string> all = Jobs();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), c.jobs);
        before = all.size();
    }
}

TEST_F(Labels, MissingWorkbooksAreSkippedAndBothFormatsStopTheJob) {
    File("102.xls");
    File("102.ods");
    File("103.xls");
    EXPECT_EQ(Print(0).message, "");  // 101 has no file; Excel takes the .xls files
    EXPECT_EQ(Jobs(), (std::vector<std::string>{"1@Этикетки", "1@Этикетки"}));
    EXPECT_EQ(Print(2).message,
              "Печать этикеток настроена через OpenOffice, однако в каталоге этикеток присутствуют файлы блюда с "
              "кодом: 102 с двумя форматами, .ods и .xls !!! Удалите один из этих файлов !");
    EXPECT_EQ(Jobs().size(), 2u);  // the line after it printed nothing
}

TEST_F(Labels, TheButtonRefusesWithoutASection5PrinterAndPrintsWithOne) {
    File("101.xls");
    Form_VariantsPrint->RadioGroup1.ItemIndex(0);
    for (int mode : {1, 2}) {
        Form_MyPrint->RGS(5).ItemIndex(mode);
        host().clearMessageBoxes();
        Form_Section->BtnPrintLabel.Click();
        EXPECT_EQ(Messages(), std::vector<std::string>{printing::labels::kNoLabelPrinterText});
    }
    Form_MyPrint->RGS(5).ItemIndex(0);
    Form_MyPrint->PS(5).Caption("");
    host().clearMessageBoxes();
    Form_Section->BtnPrintLabel.Click();
    EXPECT_EQ(Messages(), std::vector<std::string>{printing::labels::kNoLabelPrinterText});
    EXPECT_TRUE(Jobs().empty());

    Form_MyPrint->PS(5).Caption("Этикетки");
    host().clearMessageBoxes();
    Form_Section->BtnPrintLabel.Click();
    printing::labels::WaitForWorkers();
    host().advance(0);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Jobs(), std::vector<std::string>{"2@Этикетки"});
}

TEST_F(Labels, TheCloseSkipsLabelsWithAnAuditLineWhenSection5HasNoPrinter) {
    File("101.xls");
    Form_MyPrint->RGS(5).ItemIndex(1);
    EXPECT_FALSE(printing::StartLabelThread(Order()));
    EXPECT_EQ(NewLogLines().back(), std::string("Этикетки|") + printing::labels::kNoPrinterAuditText);
    Form_MyPrint->RGS(5).ItemIndex(0);
    Form_MyPrint->PS(5).Caption("Этикетки");
    EXPECT_TRUE(printing::StartLabelThread(Order()));
    printing::labels::WaitForWorkers();
    EXPECT_EQ(Jobs(), std::vector<std::string>{"2@Этикетки"});
}

TEST_F(Labels, TheSetUpWindowKeepsLabelsTxt) {
    fs::remove(printing::labels::LabelsPath());
    TForm_SetupLabel& w = *Form_SetupLabel;
    w.FormCreate(w);
    EXPECT_EQ(shell::read_text_lines(printing::labels::LabelsPath()), (std::vector<std::string>{shell::program_dir(), "0"}));
    host().answerDirectory(dir.path());
    w.BtnCatalog.Click();
    EXPECT_EQ(w.NameCatalog, dir.path() + "/");
    w.RadioGroup1.ItemIndex(1);
    EXPECT_EQ(shell::read_text_lines(printing::labels::LabelsPath()), (std::vector<std::string>{dir.path() + "/", "1"}));
    // A count that is no number reads as one label a line.
    shell::write_text_lines(printing::labels::LabelsPath(), {dir.path() + "/", "x"});
    EXPECT_EQ(printing::labels::ReadOrCreate().countMode, 0);
}

// A program folder that a line of CP1251 text cannot hold (a letter CP1251
// lacks, a line break) stands in Labels.txt as the empty line that reads as
// the program folder: no box at the window's start, the count mode kept,
// the label workbooks looked for there. Another such folder, chosen, is refused with the
// file as it was.
TEST_F(Labels, AnyProgramFolderWorksAndAFolderTheFileCannotHoldIsRefused) {
    for (const test::AnyName& n : test::AnyFolderNames()) {
        SCOPED_TRACE(n.what);
        const fs::path folder = home.Path() / n.name;
        fs::create_directories(folder);
        const test::ScopedEnv at("VORLANTO_HOME", folder.string() + "/");
        host().clearMessageBoxes();
        TForm_SetupLabel& w = *Form_SetupLabel;
        w.FormCreate(w);
        EXPECT_EQ(Messages(), std::vector<std::string>{});
        EXPECT_EQ(shell::read_file(printing::labels::LabelsPath()), "\r\n0\r\n");
        EXPECT_EQ(w.NameCatalog, shell::program_dir());
        w.RadioGroup1.ItemIndex(1);
        EXPECT_EQ(shell::read_file(printing::labels::LabelsPath()), "\r\n1\r\n");
        EXPECT_EQ(printing::labels::ReadOrCreate().folder, shell::program_dir());
        // A label job looks for the workbooks there.
        EXPECT_EQ(printing::labels::TakeSnapshot().folder, shell::program_dir());
    }

    // Chosen elsewhere: a folder the file can hold is kept, one it cannot is refused.
    host().clearMessageBoxes();
    TForm_SetupLabel& w = *Form_SetupLabel;
    host().answerDirectory(dir.path());
    w.BtnCatalog.Click();
    const std::string kept = shell::read_file(printing::labels::LabelsPath());
    EXPECT_EQ(kept, text::to_cp1251(dir.path() + "/") + "\r\n1\r\n");
    for (const test::AnyName& n : test::AnyFolderNames()) {
        SCOPED_TRACE(n.what);
        const std::string chosen = dir.path() + "/" + n.name;
        host().answerDirectory(chosen);
        w.BtnCatalog.Click();
        EXPECT_EQ(Messages(), std::vector<std::string>{printing::labels::FolderRefusedText(chosen + "/")});
        EXPECT_EQ(Messages().back(), "Папку этикеток «" + text::printable(chosen) +
                                         "/» нельзя записать в Labels.txt: в её пути есть перевод строки или знак, "
                                         "которого нет в кодировке CP1251. Выберите другую папку.");
        EXPECT_EQ(shell::read_file(printing::labels::LabelsPath()), kept);
        host().clearMessageBoxes();
    }
}

}  // namespace
