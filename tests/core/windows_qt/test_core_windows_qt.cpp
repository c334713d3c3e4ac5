// The core windows worked as a user works them: the real program on the Qt
// host offscreen, driven by mouse clicks and key presses on the widgets of
// the controls: the login dialog, the main window's tabs, and the opening
// of a shift in the new-shift dialog. Dialogs and boxes are answered from
// inside their modal loops.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTabBar>

#include <functional>
#include <string>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_NewSmena.h"
#include "core/Unit_Vhod.h"
#include "platform/ui_qt/widgets.h"
#include "scanner_link/fmuLgDev.h"
#include "tests/layout/layout_checks.h"
#include "tests/platform/ui_qt/qt_program.h"
#include "tests/platform/ui_qt/smoke.h"

namespace {

struct CoreWindowsQt : ::testing::Test {
    qttest::QtProgram p;
    qttest::Watchdog watchdog{p.app, 30000};
    TForm_Main& m = *Form_Main;

    void SetUp() override {
        ASSERT_EQ(p.started, core::startup::Start::Started);
        m.Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(widget(m), 5000));
    }

    QWidget* widget(const ui::Control& c) {
        QWidget* w = p.host.widgetOf(c);
        EXPECT_NE(w, nullptr) << c.Name();
        return w;
    }
    void click(const ui::Control& c) { QTest::mouseClick(widget(c), Qt::LeftButton); }

    // Runs `action` as soon as `ready` holds, inside whatever modal loop
    // runs by then; the test fails when it never holds. It polls from the
    // event loop rather than waiting, so that a loop opened meanwhile (a box
    // shown by the click that this answers) still finds it.
    static void when(std::function<bool()> ready, std::function<void()> action, const char* what) {
        auto* t = new QTimer;
        auto* clock = new QElapsedTimer;
        clock->start();
        QObject::connect(t, &QTimer::timeout, [t, clock, ready, action, what] {
            const bool now = ready();
            if (!now && clock->elapsed() < 10000) return;
            t->stop();
            t->deleteLater();
            delete clock;
            if (now)
                action();
            else
                ADD_FAILURE() << "never came: " << what;
        });
        t->start(20);
    }
    bool dialogUp(ui::Form& f) {
        return f.modal() && QApplication::activeModalWidget() == p.host.widgetOf(f) && QApplication::focusWidget();
    }
    static QMessageBox* box() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }
    // Clicks the box's button of that text and returns the box's text.
    static void answerBox(const QString& button, QString* text = nullptr) {
        when([] { return box() != nullptr; },
             [button, text] {
                 QMessageBox* b = box();
                 if (text) *text = b->text();
                 for (QAbstractButton* k : b->buttons())
                     if (k->text().remove(QLatin1Char('&')) == button) return QTest::mouseClick(k, Qt::LeftButton);
                 ADD_FAILURE() << "no button " << button.toStdString() << " on " << b->text().toStdString();
                 b->close();
             },
             "message box");
    }

    // Clicks the main window's tab of that caption; true once its sheet is the active page.
    bool clickTab(const std::string& caption, const ui::TabSheet& sheet) {
        auto* pages = dynamic_cast<uiqt::PagesWidget*>(widget(m.PageControl1));
        if (!pages) return false;
        for (int i = 0; i < pages->tabs->count(); ++i)
            if (pages->tabs->tabText(i) == QString::fromStdString(caption)) {
                QTest::mouseClick(pages->tabs, Qt::LeftButton, {}, pages->tabs->tabRect(i).center());
                return qttest::waitFor([&] { return m.PageControl1.ActivePage() == &sheet; });
            }
        ADD_FAILURE() << "no tab " << caption;
        return false;
    }

    // Logs in as the first administrator (no password): the login chosen
    // from the list with the keyboard, then a click on "Ok".
    void logIn() {
        TForm_Vhod& v = *Form_Vhod;
        when([&] { return dialogUp(v); },
             [&] {
                 // Entering the login box drops its list down; the login is clicked in it.
                 click(v.ComboBox1);
                 auto* combo = qobject_cast<QComboBox*>(widget(v.ComboBox1));
                 ASSERT_NE(combo, nullptr);
                 ASSERT_TRUE(qttest::waitFor([combo] { return combo->view()->isVisible(); }));
                 const int row = combo->findText(QStringLiteral("Администратор"));
                 ASSERT_GE(row, 0);
                 QAbstractItemView* list = combo->view();
                 QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                   list->visualRect(combo->model()->index(row, 0)).center());
                 ASSERT_TRUE(qttest::waitFor([combo] { return !combo->view()->isVisible(); }));
                 EXPECT_EQ(v.ComboBox1.Text(), "Администратор");
                 click(v.BitBtn1);
             },
             "login dialog");
        click(m.Btn_Vhod);
        ASSERT_FALSE(v.Visible());
    }
};

TEST_F(CoreWindowsQt, LoginThenEveryTabShowsItsSheet) {
    logIn();
    EXPECT_EQ(CurrentUserStatus, kStatusAdmin);
    EXPECT_EQ(CurrentUserFio, "Администратор");
    EXPECT_EQ(m.Caption(), std::string(kProgramCaption) + "          Пользователь \"Администратор\"");

    // Right after login the splash page is active with no tab of its own;
    // the first tab, which Qt's tab row shows as chosen, opens its sheet.
    QString said;
    answerBox(QStringLiteral("OK"), &said);
    EXPECT_TRUE(clickTab("Смена", m.Sheet_Smena));
    EXPECT_EQ(said.toStdString(), "Необходимо сначала открыть смену !!!");
    EXPECT_TRUE(widget(m.Grid_ZakazySmeny)->isVisible());

    for (auto [caption, sheet] : {std::pair{"Начальник смены", &m.Sheet_Boss}, std::pair{"Настройки", &m.Sheet_Setup},
                                  std::pair{"Протокол", &m.Sheet_Log}, std::pair{"Лицевые счета", &m.Sheet_LS}}) {
        EXPECT_TRUE(clickTab(caption, *sheet)) << caption;
    }
    // Only the active sheet's lists show.
    EXPECT_TRUE(widget(m.GridLS)->isVisible());
    EXPECT_FALSE(widget(m.Grid_ZakazySmeny)->isVisible());
    EXPECT_EQ(watchdog.answered(), std::vector<std::string>{});
}

TEST_F(CoreWindowsQt, AShiftOpensInTheNewShiftDialog) {
    p.db.exec("INSERT INTO SPISOK_MENU (KOD, KOD_MENU, NAME_MENU, DATE_MENU, STATUS) "
              "VALUES (900, 0, 'Обеденное меню', '2026-12-01', 1)");
    logIn();
    ASSERT_TRUE(clickTab("Начальник смены", m.Sheet_Boss));

    TForm_NewSmena& d = *Form_NewSmena;
    QString confirm;
    bool sawDialog = false;
    when([&] { return dialogUp(d); },
         [&] {
             sawDialog = true;
             // The dialog opens on the newest menu and on the user as the chief.
             EXPECT_EQ(Form_Base->QMenuSpisok.FieldByName("NAME_MENU").AsString(), "Обеденное меню");
             EXPECT_EQ(Form_Base->QPerson.FieldByName("KOD").AsInt64(), CurrentUserKod);
             answerBox(QStringLiteral("OK"), &confirm);
             click(d.BitBtn1);
         },
         "new-shift dialog");
    click(m.BtnNewS);
    EXPECT_TRUE(sawDialog);
    EXPECT_FALSE(d.Visible());
    EXPECT_TRUE(confirm.startsWith(QStringLiteral("Параметры открываемой смены:  1) Дата открытия - ")))
        << confirm.toStdString();
    const test::Rows shifts = p.db.rows("SELECT STATUS, KOD_MENU, KOD_PERSON FROM SMENA");
    ASSERT_EQ(shifts.size(), 1u);
    EXPECT_EQ(shifts[0], (std::vector<std::string>{"1", "900", std::to_string(CurrentUserKod)}));
    EXPECT_EQ(p.db.rows("SELECT INFO_ZAKAZ, STATUS FROM ZAKAZ"), (test::Rows{{"Корзина", "0"}}));
    EXPECT_EQ(watchdog.answered(), std::vector<std::string>{});
}

// The device test window is made when it is opened, so the program's
// layout run never sees it: it is checked here against the same rules.
TEST_F(CoreWindowsQt, TheDeviceTestWindowKeepsTheLayoutRules) {
    ui::FormPtr<TfmDevices> w = ui::Application::create<TfmDevices>();
    w->Show();
    QApplication::processEvents();
    std::string all;
    for (const layouttest::Failure& f : layouttest::checkWindow(p.host, *w)) all += f.line() + "\n";
    EXPECT_EQ(all, "");
    w->Hide();
    QApplication::processEvents();
}

}  // namespace
