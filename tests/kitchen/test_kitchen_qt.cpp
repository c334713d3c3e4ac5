// The kitchen dialog worked by mouse clicks on the Qt host offscreen: a
// section box unticked disables its all-lines box, the automatic printing
// box stores its row, and OK in the modal dialog prints the ticket on the
// section's serial printer (a pseudo-terminal), marks the line and closes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "core/Globals.h"
#include "core/Startup.h"
#include "core/Unit_Base.h"
#include "platform/ui_qt/qt_host.h"
#include "platform/shell/files.h"
#include "printing/Unit_HelpLabel.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Section.h"
#include "printing/Unit_SetupLabel.h"
#include "tests/platform/serial/test_support.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace {

void ClickMark(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(8, w->height() / 2)); }

TEST(KitchenDialogQt, ClicksChooseTheSectionsStoreTheSettingsAndPrint) {
    qttest::qtApplication();
    test::TempDatabase db;
    test::ProgramHome home;
    home.WriteNetFile(db.path());
    uiqt::QtHost host(qttest::g_argc, qttest::g_argv);
    ui::Application app(host);
    ASSERT_EQ(core::startup::StartProgram(app), core::startup::Start::Started);

    // An order of the waiter with one line in section 1.
    const std::string admin = db.rows("SELECT MIN(KOD) FROM PERSON").at(0).at(0);
    db.exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN, "
            "TIME_OPEN, KOD_LS) VALUES (9001, 0, 0, " + admin + ", 1, 4, 'Стол 2', '2024-03-10', '12:00:00', 0)");
    db.exec("INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, KOD_BLUDO, NAME_BLUDO, KOD_GROUP, CENA, KOLVO, STATUS, SECTION, "
            "PRINT_SECTION) VALUES (9001, 1, 'Борщ', 1, 120, 2, 1, 1, 0)");
    db::Query& order = Form_Base->QZakaz;
    order.Close();
    order.SQL = {"SELECT ZAKAZ.*, PERSON.FIO FROM ZAKAZ JOIN PERSON ON PERSON.KOD = ZAKAZ.KOD_PERSON",
                 "WHERE ZAKAZ.KOD = :K"};
    order.ParamByName("K").AsInt64(9001);
    order.Open();

    CurrentUserStatus = 0;  // the administrator may change every setting
    PtyPair pty;
    TForm_MyPrint& p = *Form_MyPrint;
    p.RGS1.ItemIndex(2);
    p.Slot(1).port = pty.slave();
    TForm_Section& s = *Form_Section;
    s.PrepareSections();
    s.Show();
    QWidget* window = host.widgetOf(s);
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));

    ClickMark(host.widgetOf(s.CBS1_1));
    QApplication::processEvents();
    EXPECT_FALSE(s.CBS1_1.Checked());
    EXPECT_FALSE(host.widgetOf(s.CBS1_2)->isEnabled());
    ClickMark(host.widgetOf(s.CBS1_1));
    QApplication::processEvents();
    EXPECT_TRUE(host.widgetOf(s.CBS1_2)->isEnabled());

    ClickMark(host.widgetOf(s.CB_AutoPrint));
    QApplication::processEvents();
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'AutoPrintSection'"), (test::Rows{{"1"}}));
    s.Hide();

    // As the order screens do: the dialog modally, left by its OK button.
    s.PrepareSections();
    QTimer::singleShot(100, [&] {
        if (QWidget* ok = host.widgetOf(s.BtnOk)) QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(s.ShowModal(), ui::mrOk);
    EXPECT_NE(pty.read(40).find("N4"), std::string::npos);
    EXPECT_EQ(db.rows("SELECT PRINT_SECTION FROM ZAKAZ_STR WHERE KOD_ZAKAZ = 9001"), (test::Rows{{"1"}}));

    // The label group: "Что это" shows the help, "Настроить" the set-up,
    // where the count of labels is chosen by its radio button.
    s.Show();
    bool helpShown = false;
    QTimer::singleShot(100, [&] {
        helpShown = Form_HelpLabel->Showing();
        if (QWidget* close = host.widgetOf(Form_HelpLabel->BtnClose)) QTest::mouseClick(close, Qt::LeftButton);
    });
    QTest::mouseClick(host.widgetOf(s.BitBtn4), Qt::LeftButton);
    EXPECT_TRUE(helpShown);
    QTimer::singleShot(100, [&] {
        TForm_SetupLabel& setup = *Form_SetupLabel;
        QWidget* group = host.widgetOf(setup.RadioGroup1);
        if (group)
            for (QRadioButton* b : group->findChildren<QRadioButton*>())
                if (b->text() == "На каждое блюдо этикетка") ClickMark(b);
        QApplication::processEvents();
        if (QWidget* close = host.widgetOf(setup.BtnClose)) QTest::mouseClick(close, Qt::LeftButton);
    });
    QTest::mouseClick(host.widgetOf(s.BitBtn5), Qt::LeftButton);
    EXPECT_EQ(Form_SetupLabel->RadioGroup1.ItemIndex(), 1);
    EXPECT_EQ(shell::read_text_lines(home.File("Labels.txt")).at(1), "1");
    s.Hide();
}

}  // namespace
