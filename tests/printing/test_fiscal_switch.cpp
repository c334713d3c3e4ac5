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

const char* const kOnLine = "Система настроена на использование фискального регистратора";
const char* const kOffLine = "Система настроена на запрет использования фискального регистратора";

struct FiscalSwitch : ::testing::Test {
    test::TempDatabase t;
    test::ProgramHome home;
    test::HeadlessProgram p;

    FiscalSwitch() { home.WriteNetFile(t.path()); }
    ~FiscalSwitch() override {
        fiscal_sim::unregister_builtin();
        ::unsetenv("VORLANTO_FISCAL_JOURNAL");
    }

    void WithDriver() {
        ::setenv("VORLANTO_FISCAL_JOURNAL", home.File("journal.txt").c_str(), 1);
        fiscal_sim::register_builtin();
    }
    void Start() {
        ASSERT_EQ(p.Start(), vorlanto::Start::Started);
        Form_MyPrint->Show();
    }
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

}  // namespace
