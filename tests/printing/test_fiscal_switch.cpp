// The fiscal register switch of the cash desk settings: with the register's
// driver it stores the setting and enables the X and Z reports; without one
// it says so, goes back to "not used" and leaves no setting behind.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "platform/fiscal_sim/fiscal_sim.h"
#include "printing/Unit_MyPrint.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace {

// Compared as whole texts with the TEXT column of MY_LOG, so a change of wording in the program
// has to be made here too.
const char* const kOnLine = "Система настроена на использование фискального регистратора";
const char* const kOffLine = "Система настроена на запрет использования фискального регистратора";

// Members are destroyed in reverse order, so the program goes first and the database it works on
// last. Keep `t` declared before `p`.
struct FiscalSwitch : ::testing::Test {
    test::TempDatabase t;
    test::ProgramHome home;
    test::HeadlessProgram p;

    FiscalSwitch() { home.WriteNetFile(t.path()); }
    // The body runs before the members are destroyed, so the program object still exists when the
    // driver is unregistered. It also runs for tests that never called WithDriver().
    ~FiscalSwitch() override {
        fiscal_sim::unregister_builtin();
        ::unsetenv("VORLANTO_FISCAL_JOURNAL");
    }

    // Tests call this before Start(), so the program finds the driver from the beginning; a test
    // that leaves it out runs as a workstation without one.
    void WithDriver() {
        ::setenv("VORLANTO_FISCAL_JOURNAL", home.File("journal.txt").c_str(), 1);
        fiscal_sim::register_builtin();
    }
    // A failed ASSERT leaves only this helper, not the test that called it. It does keep the
    // window from being shown for a program that did not start.
    void Start() {
        ASSERT_EQ(p.Start(), core::startup::Start::Started);
        Form_MyPrint->Show();
    }
    // Returns the count as text, so a setting stored twice would show as "2" and fail
    // ExpectState().
    test::Rows SettingRows() { return t.rows("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'fiskal'"); }
    test::Rows SettingsLog() {
        return t.rows("SELECT ARM, TEXT FROM MY_LOG WHERE ARM = 'Настройка' ORDER BY KOD");
    }
    // What the user sees of the switch: the item, the register's buttons.
    void ExpectState(bool on) {
        EXPECT_EQ(Form_MyPrint->RG_FR.ItemIndex(), on ? 1 : 0);
        EXPECT_EQ(Form_MyPrint->BTN_FR.Enabled(), on);
        EXPECT_EQ(Form_Main->Btn_X.Enabled(), on);
        EXPECT_EQ(Form_Main->Btn_Z.Enabled(), on);
        // The driver object and the stored row must agree with the buttons: on means an object and
        // exactly one row, off means no object and no row.
        EXPECT_EQ(FiscalDriver.is_object(), on);
        EXPECT_EQ(SettingRows(), (test::Rows{{on ? "1" : "0"}}));
    }
};

TEST_F(FiscalSwitch, OnWithTheDriverStoresTheSettingAndOffRemovesIt) {
    WithDriver();
    Start();
    ASSERT_TRUE(Form_MyPrint->RG_FR.userSelect(1));
    ExpectState(true);
    EXPECT_EQ(FiscalDriver.to_object()->get("ApplicationHandle").to_int32(), 1);
    EXPECT_EQ(p.MessageTexts(), std::vector<std::string>{});

    ASSERT_TRUE(Form_MyPrint->RG_FR.userSelect(0));
    ExpectState(false);
    EXPECT_EQ(SettingsLog(), (test::Rows{{"Настройка", kOnLine}, {"Настройка", kOffLine}}));
}

// The row is inserted by hand so that the zero rows in ExpectState(false) prove a deletion;
// without it the count would be 0 anyway. The log must hold the "off" line alone, since the switch
// never came on.
TEST_F(FiscalSwitch, OnWithoutTheDriverSaysSoAndSwitchesBack) {
    Start();
    // A row another workstation left behind goes as well.
    t.exec("INSERT INTO MY_PARAM (NAME_PARAM) VALUES ('fiskal')");
    ASSERT_TRUE(Form_MyPrint->RG_FR.userSelect(1));
    ASSERT_EQ(p.host.messageBoxes().size(), 1u);
    const ui::MessageBoxRecord& box = p.host.messageBoxes()[0];
    EXPECT_EQ(box.text, kFiscalDriverMissingText);
    EXPECT_EQ(box.caption, "Vorlanto");
    EXPECT_EQ(box.flags & ui::MB_ICONMASK, ui::MB_ICONERROR);
    ExpectState(false);
    EXPECT_EQ(SettingsLog(), (test::Rows{{"Настройка", kOffLine}}));
}

// The database refuses the change (here a trigger; a lock held by another
// workstation ends the same way): the switch shows what is stored, the
// driver stays as it was, and the user reads why.
TEST_F(FiscalSwitch, ARefusedWriteLeavesTheStoredState) {
    // Switching on inserts the row and switching off deletes it, so each direction needs its own
    // trigger: BEFORE INSERT looks at NEW, BEFORE DELETE at OLD.
    struct Case {
        const char* name;
        bool from;  // the switch before the user's click
        const char* trigger;
    };
    const Case cases[] = {
        {"on", false,
         "CREATE TRIGGER T_FISKAL FOR MY_PARAM BEFORE INSERT AS BEGIN IF (NEW.NAME_PARAM = 'fiskal') THEN "
         "EXCEPTION E_FISKAL; END"},
        {"off", true,
         "CREATE TRIGGER T_FISKAL FOR MY_PARAM BEFORE DELETE AS BEGIN IF (OLD.NAME_PARAM = 'fiskal') THEN "
         "EXCEPTION E_FISKAL; END"},
    };
    WithDriver();
    Start();
    t.exec("CREATE EXCEPTION E_FISKAL 'refused by the test'");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The starting state is set before the trigger exists, as this change has to succeed. The
        // log is copied and the boxes cleared afterwards, so only the refused click is measured.
        ASSERT_TRUE(Form_MyPrint->RG_FR.userSelect(k.from ? 1 : 0));
        t.exec(k.trigger);
        const test::Rows log = SettingsLog();
        p.host.clearMessageBoxes();

        ASSERT_TRUE(Form_MyPrint->RG_FR.userSelect(k.from ? 0 : 1));
        // The refused switch-off must leave the register fully on, with its driver object, both
        // report buttons and the row; the refused switch-on must leave all of them off.
        ExpectState(k.from);
        EXPECT_EQ(SettingsLog(), log);
        ASSERT_EQ(p.host.messageBoxes().size(), 1u);
        EXPECT_TRUE(p.host.messageBoxes()[0].text.starts_with("Настройка фискального регистратора не сохранена: "))
            << p.host.messageBoxes()[0].text;
        EXPECT_NE(p.host.messageBoxes()[0].text.find("refused by the test"), std::string::npos);
        // The next case reuses the trigger's name, and its first step inserts the row that the
        // first trigger forbids.
        t.exec("DROP TRIGGER T_FISKAL");
    }
}

// Two things go wrong in one click, so two messages come in order: first the missing driver, then
// the refused deletion. ExpectState(false) does not fit here because the row stays in the table,
// so the switch, a report button and the driver are checked one by one.
TEST_F(FiscalSwitch, WithoutTheDriverTheSwitchStaysOffWhenTheRowCannotGo) {
    Start();
    t.exec("INSERT INTO MY_PARAM (NAME_PARAM) VALUES ('fiskal')");
    t.exec("CREATE EXCEPTION E_FISKAL 'refused by the test'");
    t.exec("CREATE TRIGGER T_FISKAL FOR MY_PARAM BEFORE DELETE AS BEGIN EXCEPTION E_FISKAL; END");
    ASSERT_TRUE(Form_MyPrint->RG_FR.userSelect(1));
    ASSERT_EQ(p.host.messageBoxes().size(), 2u);
    EXPECT_EQ(p.host.messageBoxes()[0].text, kFiscalDriverMissingText);
    EXPECT_TRUE(p.host.messageBoxes()[1].text.starts_with("Настройка фискального регистратора не сохранена: "));
    EXPECT_EQ(Form_MyPrint->RG_FR.ItemIndex(), 0);
    EXPECT_FALSE(Form_Main->Btn_X.Enabled());
    EXPECT_TRUE(FiscalDriver.is_empty());
}

// Setting ItemIndex while DataReady is false stands for loading a stored value: it moves the
// switch but writes no row, creates no driver and logs nothing.
TEST_F(FiscalSwitch, SettingsLoadedBeforeTheDataIsReadyWriteNothing) {
    WithDriver();
    Start();
    DataReady = false;
    Form_MyPrint->RG_FR.ItemIndex(1);
    DataReady = true;
    EXPECT_EQ(SettingRows(), (test::Rows{{"0"}}));
    EXPECT_TRUE(FiscalDriver.is_empty());
    EXPECT_EQ(SettingsLog(), test::Rows{});
}

TEST_F(FiscalSwitch, TheMarkupSwitchIsStoredAndTheSettingsButtonFollowsTheRegister) {
    WithDriver();
    Start();
    EXPECT_FALSE(Form_MyPrint->BTN_FR.Enabled());
    // The tick forbids the markup, so the row exists while the box is ticked and goes when it is
    // cleared.
    const struct {
        bool ticked;
        const char* line;
    } cases[] = {{true, "Система настроена на запрет печати в чеке наценки"},
                 {false, "Система настроена на печать в чеке наценки"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(p.host.click(Form_MyPrint->CB_Nacenka));
        EXPECT_EQ(Form_MyPrint->CB_Nacenka.Checked(), c.ticked);
        EXPECT_EQ(t.rows("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'nac-fiskal'"),
                  (test::Rows{{c.ticked ? "1" : "0"}}));
        EXPECT_EQ(SettingsLog().back(), (std::vector<std::string>{"Настройка", c.line}));
    }
    // The register in use as start-up loads it: the button comes with the window.
    Form_MyPrint->Hide();
    // With DataReady off the selection creates no driver, so the object is made by hand below. The
    // window is hidden first because the button takes its state when the window is shown.
    DataReady = false;
    Form_MyPrint->RG_FR.ItemIndex(1);
    DataReady = true;
    FiscalDriver = automation::Variant(automation::create_object("AddIn.FiscalPrinter"));
    Form_MyPrint->Show();
    EXPECT_TRUE(Form_MyPrint->BTN_FR.Enabled());
    EXPECT_TRUE(p.host.click(Form_MyPrint->BTN_FR));
    EXPECT_EQ(p.MessageTexts(), std::vector<std::string>{});
    // FiscalDriver is global and would outlive the test, so it is emptied before the fixture
    // unregisters the driver behind it.
    FiscalDriver = automation::Variant();
}

}  // namespace
