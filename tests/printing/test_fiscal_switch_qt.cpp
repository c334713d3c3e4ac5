// The fiscal register switched on by a mouse click in the cash desk
// settings window on the Qt host offscreen: the setting is stored and the X
// and Z report buttons of the main window become usable.

#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QRadioButton>
#include <QTest>

#include "core/Globals.h"
#include "core/Startup.h"
#include "core/Unit_Main.h"
#include "platform/fiscal_sim/fiscal_sim.h"
#include "platform/ui_qt/qt_host.h"
#include "printing/Unit_MyPrint.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace {

TEST(FiscalSwitchQt, AClickOnUsedStoresTheSettingAndEnablesTheReports) {
    qttest::qtApplication();
    test::TempDatabase db;
    test::ProgramHome home;
    home.WriteNetFile(db.path());
    ::setenv("VORLANTO_FISCAL_JOURNAL", home.File("journal.txt").c_str(), 1);
    fiscal_sim::register_builtin();
    {
        uiqt::QtHost host(qttest::g_argc, qttest::g_argv);
        ui::Application app(host);
        ASSERT_EQ(core::startup::StartProgram(app), core::startup::Start::Started);
        ASSERT_FALSE(Form_Main->Btn_X.Enabled());

        Form_MyPrint->Show();
        QWidget* window = host.widgetOf(*Form_MyPrint);
        ASSERT_NE(window, nullptr);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
        QWidget* group = host.widgetOf(Form_MyPrint->RG_FR);
        ASSERT_NE(group, nullptr);
        QList<QRadioButton*> items = group->findChildren<QRadioButton*>();
        ASSERT_EQ(items.size(), 2);
        QRadioButton* used = items[0]->text() == "Используется" ? items[0] : items[1];
        ASSERT_EQ(used->text(), QString("Используется"));
        // On its round mark: a radio button takes clicks on its mark and text only.
        QTest::mouseClick(used, Qt::LeftButton, Qt::NoModifier, QPoint(8, used->height() / 2));
        QApplication::processEvents();

        EXPECT_EQ(Form_MyPrint->RG_FR.ItemIndex(), 1);
        EXPECT_EQ(db.rows("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'fiskal'"), (test::Rows{{"1"}}));
        EXPECT_TRUE(FiscalDriver.is_object());
        EXPECT_TRUE(Form_Main->Btn_X.Enabled());
        EXPECT_TRUE(Form_Main->Btn_Z.Enabled());
        QWidget* settings = host.widgetOf(Form_MyPrint->BTN_FR);
        ASSERT_NE(settings, nullptr);
        EXPECT_TRUE(settings->isEnabled());
        // The report buttons' own widgets are enabled (their sheet waits for a
        // login, which enables the rest).
        for (ui::BitBtn* c : {&Form_Main->Btn_X, &Form_Main->Btn_Z}) {
            QWidget* w = host.widgetOf(*c);
            ASSERT_NE(w, nullptr) << c->Name();
            EXPECT_FALSE(w->testAttribute(Qt::WA_ForceDisabled)) << c->Name();
        }
        Form_MyPrint->Hide();
        FiscalDriver = automation::Variant();
    }
    fiscal_sim::unregister_builtin();
    ::unsetenv("VORLANTO_FISCAL_JOURNAL");
}

}  // namespace
