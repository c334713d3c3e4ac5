// The print settings and the cash desk settings worked by mouse clicks on
// the Qt host offscreen: the print mode chosen by its radio button is kept
// in the workstation's file and arms the print server, the serial bill box
// stores its row, "Дополнительно" opens the Android-client bans, and a
// section's mode and monitor box follow their clicks.

#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QCheckBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "core/Startup.h"
#include "core/Unit_BanOperations.h"
#include "core/Unit_Base.h"
#include "platform/shell/files.h"
#include "platform/ui_qt/qt_host.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace {

QRadioButton* Item(uiqt::QtHost& host, ui::RadioGroup& g, const QString& text) {
    QWidget* group = host.widgetOf(g);
    if (!group) return nullptr;
    for (QRadioButton* b : group->findChildren<QRadioButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

void ClickMark(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(8, w->height() / 2)); }

void Activate(uiqt::QtHost& host, ui::Form& f) {
    f.Show();
    QWidget* window = host.widgetOf(f);
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
}

// With VORLANTO_SCREENSHOTS set, the window as drawn goes there as a picture.
void Screenshot(uiqt::QtHost& host, ui::Form& f) {
    const char* dir = std::getenv("VORLANTO_SCREENSHOTS");
    if (!dir || !*dir) return;
    host.widgetOf(f)->grab().save(QString::fromUtf8(dir) + "/" + QString::fromStdString(f.Name()) + ".png");
}

TEST(PrintSettingsQt, ClicksStoreTheModeTheBoxesAndOpenTheBans) {
    qttest::qtApplication();
    test::TempDatabase db;
    test::ProgramHome home;
    home.WriteNetFile(db.path());
    uiqt::QtHost host(qttest::g_argc, qttest::g_argv);
    ui::Application app(host);
    ASSERT_EQ(core::startup::StartProgram(app), core::startup::Start::Started);

    TForm_VariantsPrint& v = *Form_VariantsPrint;
    Activate(host, v);
    QRadioButton* server = Item(host, v.RG_KS, "Сервер");
    ASSERT_NE(server, nullptr);
    ClickMark(server);
    QApplication::processEvents();
    EXPECT_EQ(v.RG_KS.ItemIndex(), 2);
    EXPECT_EQ(shell::read_text_lines(home.File("PrintSrv.txt")), std::vector<std::string>{"2"});
    EXPECT_TRUE(Form_Base->Timer_Start.Enabled());

    auto* com = qobject_cast<QCheckBox*>(host.widgetOf(v.CBCom));
    ASSERT_NE(com, nullptr);
    ClickMark(com);
    QApplication::processEvents();
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'zakazcomexists'"), (test::Rows{{"1"}}));
    EXPECT_TRUE(host.widgetOf(v.E_Bufer)->isEnabled());

    // The bans window comes up modally; it is left again at once.
    bool bansShown = false;
    QTimer::singleShot(200, [&] {
        bansShown = Form_BanOperations->Showing();
        Form_BanOperations->Close();
    });
    auto* more = qobject_cast<QPushButton*>(host.widgetOf(v.Button2));
    ASSERT_NE(more, nullptr);
    QTest::mouseClick(more, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(bansShown);
    Screenshot(host, v);
    v.Hide();

    TForm_MyPrint& m = *Form_MyPrint;
    Activate(host, m);
    QRadioButton* available = Item(host, m.RGS1, "Доступна");
    ASSERT_NE(available, nullptr);
    ClickMark(available);
    QApplication::processEvents();
    EXPECT_EQ(m.RGS1.ItemIndex(), 0);
    EXPECT_TRUE(m.BtnS1.Enabled());
    auto* monitor = qobject_cast<QCheckBox*>(host.widgetOf(m.CB_MS1));
    ASSERT_NE(monitor, nullptr);
    ClickMark(monitor);
    QApplication::processEvents();
    EXPECT_EQ(m.PS1.Caption(), "Заказ только на мониторе");
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'CB_MS1'"), (test::Rows{{"1"}}));
    Screenshot(host, m);
    m.Hide();
}

}  // namespace
