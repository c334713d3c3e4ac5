// Every window of the real program, as its start-up creates them over a
// new database, shown once on the Qt host offscreen.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QMessageBox>

#include "core/Unit_Main.h"
#include "core/Unit_Vhod.h"
#include "tests/platform/ui_qt/qt_program.h"
#include "tests/platform/ui_qt/smoke.h"

namespace {

TEST(QtProgram, EveryWindowOfTheProgramShowsItsModel) {
    qttest::QtProgram p;
    ASSERT_EQ(p.started, core::startup::Start::Started);
    qttest::Watchdog watchdog(p.app);
    qttest::showEveryWindow(p.host, p.app);
    EXPECT_EQ(watchdog.answered(), std::vector<std::string>{});
}

// The login window drops its list down when the list gets the focus; a
// click on the arrow, which gives it the focus, opens the list at once.
TEST(QtProgram, OneClickOnTheLoginListsArrowOpensIt) {
    qttest::QtProgram p;
    ASSERT_EQ(p.started, core::startup::Start::Started);
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* combo = qobject_cast<QComboBox*>(p.host.widgetOf(Form_Vhod->ComboBox1));
        if (combo && qttest::waitFor([&] { return combo->isVisible() && combo->count() > 0; })) {
            QStyleOptionComboBox opt;
            opt.initFrom(combo);
            opt.editable = combo->isEditable();
            QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, combo);
            // Through the window, as the window system delivers a click, so
            // that an open list takes the release as it does for a user.
            QWidget* top = combo->window();
            QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, combo->mapTo(top, arrow.center()));
            opened = qttest::waitFor([&] { return combo->view()->isVisible(); }, 1000);
            combo->hidePopup();
        }
        Form_Vhod->ModalResult(ui::mrCancel);
    });
    Form_Main->Btn_Vhod.Click();
    EXPECT_TRUE(opened);
}

}  // namespace
