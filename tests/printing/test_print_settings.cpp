// The print settings window: the workstation's files (print mode, report
// variant and direct-printing page) read at start and written by every
// change, the shared options in MY_PARAM, the bill printer's row, the buffer
// size check, and the print server armed by the mode.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Unit_BanOperations.h"
#include "core/Unit_Base.h"
#include "platform/shell/files.h"
#include "printing/Unit_COMport.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Print.h"
#include "printing/Unit_PrintParam.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace {

using Lines = std::vector<std::string>;

// Starts a headless copy of the program against a temporary database and a temporary home folder,
// works its windows from code, then compares the files and MY_PARAM rows that result. The
// constructor only tells the home where the database is, so a test can seed files before it calls
// Start. Restart replaces the program while database and home stay, which makes the second start
// read what the first one left. Members are destroyed in reverse order, so the program goes before
// the folder and database it uses. Modal dialogs are answered by handlers registered before the
// click that opens them.
struct PrintSettings : ::testing::Test {
    test::TempDatabase t;
    test::ProgramHome home;
    std::optional<test::HeadlessProgram> p;

    PrintSettings() { home.WriteNetFile(t.path()); }

    void Start() {
        p.emplace();
        ASSERT_EQ(p->Start(), core::startup::Start::Started);
        Form_VariantsPrint->Show();
    }
    void Restart() {
        // The old program is gone before Start builds the next one, so its last writes are
        // finished by the time the files are read again.
        p.reset();
        Start();
    }
    Lines File(const std::string& name) { return shell::read_text_lines(home.File(name)); }
    // The options tested here are stored by the presence of a row, so an empty result means "off".
    // The name is pasted into the SQL as it stands and must not contain a quote.
    test::Rows Rows(const std::string& name) {
        return t.rows("SELECT NAME_PARAM, INTEGER_PARAM FROM MY_PARAM WHERE NAME_PARAM = '" + name + "'");
    }
    // Goes through the global pointer at each call, so a call after Restart gives the window that
    // pointer names by then. A reference kept from before would not follow it.
    TForm_VariantsPrint& w() { return *Form_VariantsPrint; }
    // The expected font is read from the dialog, so the tests do not tie themselves to one default
    // font name.
    std::string FontName() { return Form_PrintParam->FontDialog1.Font().Name(); }
};

TEST_F(PrintSettings, FirstStartWritesTheDefaultFiles) {
    Start();
    EXPECT_EQ(File("PrintSrv.txt"), Lines{"0"});
    // Line order: variant, offset width and height, the M width and height, line height, the line
    // flag, font name, font size. The other tests rely on this order when they seed or compare the
    // page.
    EXPECT_EQ(File("MyPrtPar.txt"), (Lines{"0", "10", "10", "100", "100", "6", "1", FontName(), "6"}));
    EXPECT_EQ(Form_PrintParam->FontDialog1.Font().Size(), 6);
    EXPECT_EQ(w().RG_KS.ItemIndex(), 0);
    // No LengthBufferCom row is stored yet, so this is the threshold used without a saved buffer
    // size.
    EXPECT_EQ(ComPacingThreshold, 250);
}

TEST_F(PrintSettings, AnEmptyPageFileIsWrittenAsIfMissing) {
    // The file exists but yields no lines; the result must be the same nine defaults as when there
    // is no file.
    home.WriteFile("MyPrtPar.txt", "");
    Start();
    EXPECT_EQ(File("MyPrtPar.txt"), (Lines{"0", "10", "10", "100", "100", "6", "1", FontName(), "6"}));
}

// A line that does not read keeps its default; the others still load.
TEST_F(PrintSettings, UnreadableLinesFallBackAndTheRestLoads) {
    home.WriteFile("PrintSrv.txt", "сервер\r\n");
    // Three lines must not be taken over: "abc" leaves the height at 10, "x" is no font size, and
    // 999 is a number yet the box ends at 100. The good lines between them prove that reading goes
    // on after a bad one.
    home.WriteFile("MyPrtPar.txt", "1\r\n15\r\nabc\r\n90\r\n999\r\n8\r\n0\r\nDejaVu Serif\r\nx\r\n");
    Start();
    EXPECT_EQ(w().RG_KS.ItemIndex(), 0);
    EXPECT_EQ(w().RadioGroup1.ItemIndex(), 1);
    TForm_PrintParam& pp = *Form_PrintParam;
    EXPECT_EQ(pp.E_OWidth.Text(), "15");
    EXPECT_EQ(pp.E_OHeight.Text(), "10");
    EXPECT_EQ(pp.E_MWidth.Text(), "90");
    EXPECT_EQ(pp.E_MHeight.Text(), "100");
    EXPECT_EQ(pp.E_HStr.Text(), "8");
    EXPECT_FALSE(pp.LineExist.Checked());
    EXPECT_EQ(FontName(), "DejaVu Serif");
    // Variant 1 enables only the direct-printing button; variant 2 swaps the two.
    EXPECT_TRUE(w().BitBtn2.Enabled());
    EXPECT_FALSE(w().BitBtn1.Enabled());
}

TEST_F(PrintSettings, TheModeSurvivesARestartAndArmsThePrintServer) {
    Start();
    ASSERT_TRUE(w().RG_KS.userSelect(2));
    EXPECT_EQ(File("PrintSrv.txt"), Lines{"2"});
    EXPECT_TRUE(Form_Base->Timer_Start.Enabled());
    EXPECT_TRUE(Form_Base->TimerClearTurn.Enabled());
    EXPECT_EQ(Form_Base->TimerClearTurn.Interval(), 20000);
    Restart();
    EXPECT_EQ(w().RG_KS.ItemIndex(), 2);
    // Nothing was selected after the restart, so the timer can only be running because the start
    // armed it from the stored mode 2.
    EXPECT_TRUE(Form_Base->Timer_Start.Enabled());
    ASSERT_TRUE(w().RG_KS.userSelect(1));
    EXPECT_EQ(File("PrintSrv.txt"), Lines{"1"});
    EXPECT_FALSE(Form_Base->Timer_Start.Enabled());
    EXPECT_FALSE(Form_Base->TimerClearTurn.Enabled());
    Restart();
    EXPECT_EQ(w().RG_KS.ItemIndex(), 1);
    EXPECT_FALSE(Form_Base->Timer_Start.Enabled());
}

TEST_F(PrintSettings, TheVariantIsKeptOnLineOneByEveryWriter) {
    Start();
    ASSERT_TRUE(w().RadioGroup1.userSelect(2));
    EXPECT_EQ(File("MyPrtPar.txt")[0], "2");
    EXPECT_TRUE(w().BitBtn1.Enabled());
    EXPECT_FALSE(w().BitBtn2.Enabled());
    // The template set-up keeps OpenOffice for the next start.
    p->host.onModal<TForm_Print>([](ui::Form& f) { f.ModalResult(ui::mrOk); });
    w().BitBtn1.Click();
    EXPECT_EQ(File("MyPrtPar.txt")[0], "2");
    Restart();
    EXPECT_EQ(w().RadioGroup1.ItemIndex(), 2);

    // Hiding the direct-printing window writes its page with variant 1.
    p->host.onModal<TForm_PrintParam>([](TForm_PrintParam& f) {
        f.OWidth.Position(12);
        f.BitBtn1.Click();
    });
    ASSERT_TRUE(w().RadioGroup1.userSelect(1));
    w().BitBtn2.Click();
    // Only the variant and the offset width differ from the defaults: line one went from 2 to 1
    // and line two holds the 12 set in the dialog.
    EXPECT_EQ(File("MyPrtPar.txt"), (Lines{"1", "12", "10", "100", "100", "6", "1", FontName(), "6"}));
}

TEST_F(PrintSettings, EachOptionStoresItsPresenceRow) {
    Start();
    struct Case {
        ui::CheckBox* box;
        const char* key;
    };
    const Case cases[] = {{&w().CB_AutoPrint, "AutoPrintZakOnClose"},
                          {&w().CB_SelectSab, "SelectSab"},
                          {&w().CB_ItogPartner, "prt_itogpartner"},
                          {&w().CB_GroupStrings, "GroupStringInChck"}};
    // The first click must add exactly one row and the second must remove it; a row left behind
    // would still count as "on".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(p->host.click(*c.box));
        EXPECT_EQ(Rows(c.key).size(), 1u);
        ASSERT_TRUE(p->host.click(*c.box));
        EXPECT_EQ(Rows(c.key), test::Rows{});
    }
    // Those that follow the serial bill printer.
    ASSERT_TRUE(p->host.click(w().CBCom));
    EXPECT_TRUE(w().CB_Section.Enabled());
    EXPECT_EQ(w().E_Bufer.Color(), ui::clWindow);
    ASSERT_TRUE(p->host.click(w().CB_Section));
    EXPECT_EQ(Rows("PrintSectionItog").size(), 1u);
    ASSERT_TRUE(w().RG_NameZakaz.userSelect(1));
    EXPECT_EQ(Rows("PrintComLS").size(), 1u);
    ASSERT_TRUE(w().RG_NameZakaz.userSelect(0));
    EXPECT_EQ(Rows("PrintComLS"), test::Rows{});

    ASSERT_TRUE(p->host.click(w().CB_BanAndroid));
    ASSERT_TRUE(p->host.click(w().CB_BanAndroid));
    EXPECT_EQ(Rows("BanAndroidClose"), test::Rows{});
    // Each click adds one log entry. Sorted by KOD, the ban comes first and the permission second,
    // matching the two clicks that end with no row.
    EXPECT_EQ(t.rows("SELECT ARM, TEXT FROM MY_LOG WHERE ARM = 'Настройки' ORDER BY KOD"),
              (test::Rows{{"Настройки", "Запретить закрытие и печать заказов из Андроид клиентов"},
                          {"Настройки", "Разрешить закрытие и печать заказов из Андроид клиентов"}}));
}

TEST_F(PrintSettings, TheSerialBillPrinterRowStaysWhenTheBoxIsCleared) {
    Start();
    ASSERT_TRUE(p->host.click(w().CBCom));
    const std::string row =
        "SELECT STRING_PARAM, INTEGER_PARAM, FLOAT_PARAM, MEMO_PARAM, DATE_PARAM FROM MY_PARAM WHERE NAME_PARAM = "
        "'PrtZakazCom'";
    // The whole row is kept for the comparison after clearing the box, so the two columns not
    // checked by value here are still covered. Whether the printer is on lives in a separate row,
    // zakazcomexists, and only that one goes away.
    const test::Rows defaults = t.rows(row);
    ASSERT_EQ(defaults.size(), 1u);
    EXPECT_EQ(defaults[0][0], "Com1");
    EXPECT_EQ(defaults[0][1], "9600");
    EXPECT_EQ(defaults[0][3], "Y");
    EXPECT_EQ(Rows("zakazcomexists").size(), 1u);
    ASSERT_TRUE(p->host.click(w().CBCom));
    EXPECT_EQ(Rows("zakazcomexists"), test::Rows{});
    EXPECT_EQ(t.rows(row), defaults);
    EXPECT_FALSE(w().E_Bufer.Enabled());
    EXPECT_EQ(w().E_Bufer.Color(), ui::clBtnFace);
}

// The bill printer's dialog reads the stored letter and writes it back.
TEST_F(PrintSettings, TheSerialDialogLoadsAndStoresTheBillPrinter) {
    Start();
    t.exec("INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM, INTEGER_PARAM, FLOAT_PARAM, MEMO_PARAM, DATE_PARAM) "
           "VALUES ('PrtZakazCom', 'com3', 19200, 42, 'b', '1899-12-31')");
    // The stored values map to list positions: com3 gives index 2, the letter b gives type 2, and
    // the date 1899-12-31 gives table 0. If this handler never ran, the date check below would
    // fail, since the new date comes from the change made here.
    p->host.onModal<TForm_COMport>([](TForm_COMport& d) {
        EXPECT_EQ(d.Caption(), "Настройка COM-принтера для заказа");
        EXPECT_EQ(d.CBNum.ItemIndex(), 2);
        EXPECT_EQ(d.CBSpeed.Items()[d.CBSpeed.ItemIndex()], "19200");
        EXPECT_EQ(d.RG_TypePRT.ItemIndex(), 2);
        EXPECT_FALSE(d.CBCut.Checked());
        EXPECT_EQ(d.RGTable.ItemIndex(), 0);
        EXPECT_EQ(d.ELength.Text(), "42");
        d.RGTable.ItemIndex(1);
        d.BtnOk.Click();
    });
    w().Button1.Click();
    // Only RGTable was changed, and of the four columns read back only the date differs: table 1
    // is stored as 01.01.1900.
    EXPECT_EQ(t.rows("SELECT STRING_PARAM, INTEGER_PARAM, MEMO_PARAM, CAST(DATE_PARAM AS DATE) FROM MY_PARAM "
                     "WHERE NAME_PARAM = 'PrtZakazCom'"),
              (test::Rows{{"com3", "19200", "b", "01.01.1900"}}));
    // Slot 6 takes the saved settings at once, without a restart.
    EXPECT_EQ(Form_MyPrint->Slot(6).commandSet, 2);
    EXPECT_FALSE(Form_MyPrint->Slot(6).cp866);
}

TEST_F(PrintSettings, TheBufferSizeMustBeAWholeNumberUpToAMillion) {
    Start();
    const char* const message = "Поле величины буфера должно содержать целое положительное число без пробелов !";
    // One case per way to fail: nothing typed, a trailing space, a minus sign, one above the
    // limit, and twenty digits, which no 64-bit integer can hold.
    for (const char* bad : {"", "12 ", "-5", "1000001", "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        w().E_Bufer.Text(bad);
        // Without this the messages of earlier cases would pile up and the comparison with a
        // single text would fail.
        p->host.clearMessageBoxes();
        EXPECT_FALSE(w().CloseQuery());
        EXPECT_EQ(p->MessageTexts(), Lines{message});
        EXPECT_EQ(Rows("LengthBufferCom"), test::Rows{});
    }
    struct Case {
        const char* text;
        const char* stored;
        int threshold;
    };
    // The threshold is a quarter of the size, rounded down: 1000000 gives 250000, and 1002 gives
    // 250 rather than 250.5. Zero is accepted and gives 0.
    for (const Case& c : {Case{"0", "0", 0}, Case{"1000000", "1000000", 250000}, Case{"1002", "1002", 250}}) {
        SCOPED_TRACE(c.text);
        w().E_Bufer.Text(c.text);
        EXPECT_TRUE(w().CloseQuery());
        // Exactly one row is expected in each round, so a new size replaces the old one instead of
        // adding a second row.
        EXPECT_EQ(Rows("LengthBufferCom"), (test::Rows{{"LengthBufferCom", c.stored}}));
        EXPECT_EQ(ComPacingThreshold, c.threshold);
        w().Show();
    }
}

TEST_F(PrintSettings, MoreOpensTheAndroidBansWindow) {
    Start();
    int shown = 0;
    p->host.onModal<TForm_BanOperations>([&](ui::Form& f) {
        ++shown;
        f.ModalResult(ui::mrOk);
    });
    ASSERT_TRUE(p->host.click(w().Button2));
    EXPECT_EQ(shown, 1);
}

}  // namespace
