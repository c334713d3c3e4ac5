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
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <string>

#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Period.h"
#include "core/Unit_Person.h"
#include "core/Unit_Vhod.h"
#include "core/Unit_VhodHelp.h"
#include "orders/Unit_SetupSmena.h"
#include "platform/text/datetime.h"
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
    // once the screen shows that place of the widget there (the window
    // manager has mapped, stacked and placed its window: a window that has
    // just opened may still move); returns at once, the program takes the
    // click in whichever loop runs next.
    void pointAndClick(QWidget* w, QPoint at = {}, RealPointer::Button b = RealPointer::Left,
                       const std::string& what = "") {
        ASSERT_NE(w, nullptr) << what;
        const QPoint local = at.isNull() ? w->rect().center() : at;
        const QPoint inWindow = w->mapTo(w->window(), local);
        const auto window = static_cast<xcb_window_t>(w->window()->winId());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (!w->isVisible() || !shows(w, w->mapToGlobal(local))) return false;
                const QPoint p = w->mapToGlobal(local);
                mouse().moveTo(p.x(), p.y());
                return mouse().over(window, inWindow.x(), inWindow.y());
            },
            5000))
            << what << " is not on the screen at its place";
        mouse().press(b);
        mouse().release(b);
    }
    void pointAndClick(const ui::Control& c) { pointAndClick(widget(c), {}, RealPointer::Left, c.Name()); }

    // A click meant to close the modal `dialog` reached it: its result is
    // set, and its loop ends once this step returns.
    static bool closedBy(ui::Form& dialog) {
        return QTest::qWaitFor([&] { return dialog.ModalResult() != ui::mrNone; }, 5000);
    }

    // The close box of a window's title bar, where openbox draws it: the
    // rightmost button, as high as the title bar less its padding.
    static QPoint closeBoxOf(QWidget* w) {
        const QRect frame = w->frameGeometry(), client = w->geometry();
        const int title = client.top() - frame.top();
        return {frame.right() - title / 2 - 1, frame.top() + title / 2};
    }
    // Clicks the title bar's close box of the dialog.
    void closeByItsBox(ui::Form& dialog) {
        QWidget* w = widget(dialog);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->frameGeometry() != w->geometry(); }, 5000))
            << dialog.Name() << " has no frame";
        const QPoint p = closeBoxOf(w);
        mouse().click(p.x(), p.y());
    }

    // The tab of `sheet` on its page control's tab bar.
    void clickTab(ui::TabSheet& sheet) {
        QWidget* pages = widget(*sheet.Parent());
        ASSERT_NE(pages, nullptr);
        auto* bar = pages->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(bar, nullptr) << sheet.Name();
        int tab = 0;
        while (tab < bar->count() &&
               bar->tabText(tab).remove(QLatin1Char('&')) != QString::fromStdString(sheet.Caption()))
            ++tab;
        ASSERT_LT(tab, bar->count()) << "no tab " << sheet.Caption();
        pointAndClick(bar, bar->tabRect(tab).center(), RealPointer::Left, sheet.Caption());
    }

    // The open menu, when it still stands open a moment after it opened.
    static QMenu* stillOpen() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QTest::qWait(300);
        return menu && qobject_cast<QMenu*>(QApplication::activePopupWidget()) == menu && menu->isVisible() ? menu
                                                                                                            : nullptr;
    }
    void clickItem(QMenu* menu, const char* caption) {
        for (QAction* a : menu->actions())
            if (a->text().remove(QLatin1Char('&')) == QString::fromUtf8(caption)) {
                pointAndClick(menu, menu->actionGeometry(a).center(), RealPointer::Left, caption);
                return;
            }
        ADD_FAILURE() << "the menu has no item " << caption;
    }

    // The middle of a grid's row (of its first column) on its viewport.
    static QPoint rowOf(QTableView* grid, int row) { return grid->visualRect(grid->model()->index(row, 0)).center(); }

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

// The login window's hint opens over it at the "?" and closes at its
// "Закрыть", as often as the user asks, while the login stays open.
TEST_F(ControlsByPointer, TheLoginHintClosesAtItsCloseButtonWhileTheLoginIsOpen) {
    TForm_Vhod& login = *Form_Vhod;
    TForm_VhodHelp& hint = *Form_VhodHelp;
    Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Hello);
    bool ran = false;
    whenModal(login, [&] {
        ran = true;
        for (int round = 0; round < 2; ++round) {
            pointAndClick(login.SpeedButton1);
            ASSERT_TRUE(QTest::qWaitFor([&] { return hint.Visible() && widget(hint)->isVisible(); }, 3000))
                << "the hint did not open, round " << round;
            pointAndClick(hint.BtnClose);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !hint.Visible() && !widget(hint)->isVisible(); }, 3000))
                << "the hint stayed open, round " << round;
            EXPECT_TRUE(login.modal() && login.Visible());
        }
        pointAndClick(login.BitBtn2);
        EXPECT_TRUE(closedBy(login));
    });
    pointAndClick(Form_Main->Btn_Vhod);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran && !login.modal(); }, 30000));
    EXPECT_FALSE(hint.Visible());
}

// A grid row takes a click, and a right click opens its menu, whose item
// opens a dialog; the dialog's radio button and "OK" take clicks (the
// choice is stored), and its title bar's close box closes it.
TEST_F(ControlsByPointer, AGridRowItsContextMenuAndADialogsButtonsAndCloseBoxTakeClicks) {
    for (int number : {1, 2})
        db.exec(
            "INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_PERSON, STATUS, NUMBER_ZAKAZ, DATE_OPEN, TIME_OPEN, SUMMA,"
            " NEW_SUMMA) VALUES (GEN_ID(MY_GEN, 1), " +
            std::to_string(shift) + ", " + std::to_string(admin) + ", 1, " + std::to_string(number) +
            ", CURRENT_DATE, '12:00:00', 0, 0)");
    Form_Main->Btn_reRead.Click();
    db::Query& orders = Form_Base->QZakaz;
    ASSERT_EQ(orders.RecordCount(), 2);
    auto* grid = qobject_cast<QTableView*>(widget(Form_Main->Grid_ZakazySmeny));
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->model()->rowCount() == 2; }, 3000));

    pointAndClick(grid->viewport(), rowOf(grid, 1), RealPointer::Left, "the second order");
    EXPECT_TRUE(QTest::qWaitFor([&] { return orders.RecNo() == 2; }, 3000))
        << "the current order is " << orders.RecNo();

    TForm_SetupSmena& setup = *Form_SetupSmena;
    struct Step {
        const char* how;
        bool ok;  // closed by "OK" after a choice, else by the close box
    };
    for (const Step& step : {Step{"OK", true}, Step{"the close box", false}}) {
        // The menu runs a loop of its own: it is worked from there.
        bool came = false;
        std::string menuSeen = "no menu came up at the right click";
        bool menuDone = false;
        when([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
             [&] {
                 menuDone = true;
                 QMenu* menu = stillOpen();
                 if (!menu) {
                     menuSeen = "the menu opened and closed again";
                     return;
                 }
                 menuSeen.clear();
                 clickItem(menu, "Настройка таблицы");
                 whenModal(setup, [&] {
                     came = true;
                     if (step.ok) {
                         QWidget* group = widget(setup.My_RG);
                         auto buttons = group->findChildren<QRadioButton*>();
                         ASSERT_GE(buttons.size(), 2);
                         pointAndClick(buttons[1], QPoint(8, buttons[1]->height() / 2), RealPointer::Left,
                                       "the second choice");
                         EXPECT_TRUE(QTest::qWaitFor([&] { return setup.My_RG.ItemIndex() == 1; }, 3000));
                         pointAndClick(setup.BitBtn1);
                     } else {
                         closeByItsBox(setup);
                     }
                     EXPECT_TRUE(closedBy(setup)) << "not closed by " << step.how;
                 });
             },
             "the menu",
             [&] {
                 menuDone = true;
                 if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
             });
        pointAndClick(grid->viewport(), rowOf(grid, 0), RealPointer::Right, "the first order");
        EXPECT_TRUE(QTest::qWaitFor([&] { return menuDone && (came || !menuSeen.empty()) && !setup.modal(); }, 30000))
            << step.how;
        EXPECT_EQ(menuSeen, "");
        EXPECT_FALSE(setup.Visible()) << step.how;
        if (step.ok) {
            EXPECT_EQ(one("SELECT INTEGER_PARAM FROM MY_PARAM WHERE NAME_PARAM = 'TableSmenaSetup'"), "1");
        }
    }
}

// The settings' tabs, a check box and a number field's arrow: the own font
// size of the tables switched on and one point larger, stored.
TEST_F(ControlsByPointer, ATabACheckBoxAndANumberFieldsArrowTakeClicks) {
    TForm_Main& m = *Form_Main;
    clickTab(m.Sheet_Setup);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.PageControl1.ActivePage() == &m.Sheet_Setup; }, 3000));
    clickTab(m.Sheet_SetupValues);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.PageSetup.ActivePage() == &m.Sheet_SetupValues; }, 3000));

    const bool was = m.CB_FontSize.Checked();
    auto* box = qobject_cast<QCheckBox*>(widget(m.CB_FontSize));
    ASSERT_NE(box, nullptr);
    pointAndClick(box, QPoint(8, box->height() / 2), RealPointer::Left, "CB_FontSize");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.CB_FontSize.Checked() != was; }, 3000));
    if (was) {
        pointAndClick(box, QPoint(8, box->height() / 2), RealPointer::Left, "CB_FontSize");
        ASSERT_TRUE(QTest::qWaitFor([&] { return m.CB_FontSize.Checked(); }, 3000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.SB_FontSize.Enabled() && widget(m.SB_FontSize)->isEnabled(); }, 3000));

    const int size = std::stoi(m.E_FontSize.Text());
    QWidget* arrows = widget(m.SB_FontSize);
    pointAndClick(arrows, QPoint(arrows->width() / 2, arrows->height() / 4), RealPointer::Left, "the up arrow");
    EXPECT_TRUE(QTest::qWaitFor([&] { return m.E_FontSize.Text() == std::to_string(size + 1); }, 3000))
        << m.E_FontSize.Text();
    EXPECT_EQ(one("SELECT INTEGER_PARAM FROM MY_PARAM WHERE NAME_PARAM = 'fontsizesmena'"), std::to_string(size + 1));
}

// A date field: its calendar opens at a click on the arrow and takes the
// clicked day; the radio button that shows the dates takes a click first.
TEST_F(ControlsByPointer, ADateFieldsCalendarOpensAndTakesTheClickedDay) {
    TForm_Period& period = *Form_Period;
    std::string seen = "not run";
    whenModal(period, [&] {
        seen.clear();
        QWidget* group = widget(period.RadioGroup1);
        auto buttons = group->findChildren<QRadioButton*>();
        ASSERT_GE(buttons.size(), 2);
        pointAndClick(buttons[1], QPoint(8, buttons[1]->height() / 2), RealPointer::Left, "За период");
        ASSERT_TRUE(QTest::qWaitFor([&] { return period.DateStart.Visible(); }, 3000));

        auto* date = qobject_cast<QDateTimeEdit*>(widget(period.DateStart));
        ASSERT_NE(date, nullptr);
        pointAndClick(date, QPoint(date->width() - 8, date->height() / 2), RealPointer::Left, "the date's arrow");
        QCalendarWidget* calendar = date->calendarWidget();
        if (!QTest::qWaitFor([&] { return calendar && calendar->isVisible(); }, 3000)) {
            seen = "the calendar did not open";
        } else {
            QTest::qWait(300);
            if (!calendar->isVisible()) seen = "the calendar opened and closed again";
        }
        if (seen.empty()) {
            // The 15th is in the shown month once: the days of the months
            // around it reach 15 neither way.
            auto* days = calendar->findChild<QTableView*>();
            ASSERT_NE(days, nullptr);
            QModelIndex fifteenth;
            for (int r = 0; r < days->model()->rowCount() && !fifteenth.isValid(); ++r)
                for (int c = 0; c < days->model()->columnCount(); ++c) {
                    const QModelIndex i = days->model()->index(r, c);
                    if (r > 0 && c > 0 && i.data().toString() == QLatin1String("15")) fifteenth = i;
                }
            ASSERT_TRUE(fifteenth.isValid());
            pointAndClick(days->viewport(), days->visualRect(fifteenth).center(), RealPointer::Left, "the 15th");
            if (!QTest::qWaitFor([&] { return !calendar->isVisible(); }, 3000)) seen = "the calendar stayed open";
            EXPECT_TRUE(QTest::qWaitFor([&] { return text::decode(period.DateStart.DateTime()).day == 15; }, 3000))
                << "day " << text::decode(period.DateStart.DateTime()).day;
        }
        pointAndClick(period.BitBtn2);
        EXPECT_TRUE(closedBy(period));
    });
    period.ShowModal();
    EXPECT_EQ(seen, "");
    EXPECT_EQ(period.ModalResult(), ui::mrCancel);
}

}  // namespace
