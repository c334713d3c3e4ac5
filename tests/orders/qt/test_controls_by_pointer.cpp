// Each kind of control the program shows, worked by the pointer as a user
// works it under a window manager (openbox on a virtual screen): the X
// server's own motion and button presses, so that the window manager's
// focus, the grabs of a drop-down list or a menu and the program's focus
// handling all take part. Each case checks what the window's model then
// holds. Skipped where Xvfb or openbox is not installed.

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

#include <string>

#include "core/Unit_Main.h"
#include "core/Unit_Period.h"
#include "core/Unit_Person.h"
#include "core/Unit_Vhod.h"
#include "core/Unit_VhodHelp.h"
#include "tests/orders/qt/under_window_manager.h"
#include "tests/platform/ui_qt/smoke.h"
#include "tests/support/real_pointer.h"

namespace {

using qttest::Screen;
using test::RealPointer;

class ControlsByPointer : public qttest::UnderWindowManager {
protected:
    void SetUp() override {
        UnderWindowManager::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(mouse().ok()) << mouse().why();
    }
    void TearDown() override {
        EXPECT_TRUE(watchdog.answered().empty()) << "left open: " << watchdog.answered().front();
        UnderWindowManager::TearDown();
    }
    // A step that hangs on an unanswered box or window fails instead.
    qttest::Watchdog watchdog{program.app, 30000};
    static RealPointer& mouse() {
        static RealPointer pointer(Screen().display());
        return pointer;
    }

    // Whether the point of the screen shows `w` (or a child of it): no
    // other window, nor a sibling, lies over it there.
    static bool shows(QWidget* w, QPoint global) {
        QWidget* hit = QApplication::widgetAt(global);
        return hit && (hit == w || w->isAncestorOf(hit));
    }
    // Clicks at `at` of `w` (its middle when null) with the real pointer,
    // once the window manager shows the widget there; returns at once, the
    // program takes the click in whichever loop runs next.
    void pointAndClick(QWidget* w, QPoint at = {}, RealPointer::Button b = RealPointer::Left,
                       const std::string& what = "") {
        ASSERT_NE(w, nullptr) << what;
        const QPoint local = at.isNull() ? w->rect().center() : at;
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->isVisible() && shows(w, w->mapToGlobal(local)); }, 5000))
            << what << " is not on the screen at its place";
        const QPoint p = w->mapToGlobal(local);
        mouse().click(p.x(), p.y(), b);
    }
    void pointAndClick(const ui::Control& c) { pointAndClick(widget(c), {}, RealPointer::Left, c.Name()); }

    // A click meant to close the modal `dialog` reached it: its result is
    // set, and its loop ends once this step returns.
    static bool closedBy(ui::Form& dialog) {
        return QTest::qWaitFor([&] { return dialog.ModalResult() != ui::mrNone; }, 5000);
    }

    // The arrow of a drop-down list, where its style draws it.
    static QPoint arrowOf(QComboBox* combo) {
        QStyleOptionComboBox o;
        o.initFrom(combo);
        o.editable = combo->isEditable();
        o.subControls = QStyle::SC_All;
        const QRect r = combo->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxArrow, combo);
        return r.isValid() ? r.center() : QPoint(combo->width() - 8, combo->height() / 2);
    }
    // Opens the list by a click on its arrow and clicks `item` in it; what
    // went wrong, or an empty text.
    std::string pick(const ui::ComboBox& list, const std::string& item) {
        auto* combo = qobject_cast<QComboBox*>(widget(list));
        if (!combo) return list.Name() + " is no drop-down list";
        const int row = combo->findText(QString::fromStdString(item));
        if (row < 0) return list.Name() + " has no item " + item;
        pointAndClick(combo, arrowOf(combo), RealPointer::Left, list.Name());
        QAbstractItemView* view = combo->view();
        // Shown and still shown a moment later: a list that closes at once
        // is no list a user can pick from.
        if (!QTest::qWaitFor([&] { return view->isVisible(); }, 3000)) return list.Name() + " did not open";
        QTest::qWait(300);
        if (!view->isVisible()) return list.Name() + " opened and closed again";
        const QModelIndex index = view->model()->index(row, combo->modelColumn(), view->rootIndex());
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        pointAndClick(view->viewport(), at, RealPointer::Left, item);
        if (!QTest::qWaitFor([&] { return !view->isVisible(); }, 3000)) return list.Name() + " stayed open";
        return "";
    }
};

// The login window's "Логин" and the staff record's "Статус": open at the
// first click on the arrow, and the clicked item is the list's choice. The
// first login of a new installation, as the hint tells it: "Администратор",
// no password, "Ok".
TEST_F(ControlsByPointer, ADropDownListOpensAtTheFirstClickOnItsArrowAndTakesTheClickedItem) {
    TForm_Vhod& login = *Form_Vhod;
    Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Hello);
    CurrentUserKod = 0;
    std::string picked = "not run";
    whenModal(login, [&] {
        picked = pick(login.ComboBox1, "Администратор");
        EXPECT_EQ(login.ComboBox1.Text(), "Администратор");
        EXPECT_EQ(login.ComboBox1.ItemIndex(), login.ComboBox1.Items().IndexOf("Администратор"));
        pointAndClick(picked.empty() ? login.BitBtn1 : login.BitBtn2);
        EXPECT_TRUE(closedBy(login));
    });
    pointAndClick(Form_Main->Btn_Vhod);
    EXPECT_TRUE(QTest::qWaitFor([&] { return picked != "not run" && !login.modal(); }, 20000));
    EXPECT_EQ(picked, "");
    EXPECT_EQ(CurrentUserKod, admin) << "the administrator is not logged in";

    TForm_Person& person = *Form_Person;
    picked = "not run";
    whenModal(person, [&] {
        picked = pick(person.CB_Status, "Начальник смены");
        EXPECT_EQ(person.CB_Status.Text(), "Начальник смены");
        EXPECT_EQ(person.CB_Status.ItemIndex(), 1);
        pointAndClick(person.BitBtn1);
        EXPECT_TRUE(closedBy(person));
    });
    Form_Main->Btn_NewUser.Click();
    EXPECT_EQ(picked, "");
}

}  // namespace
