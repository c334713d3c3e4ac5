// The change window as the cash desk works it, by clicks on the Qt host
// offscreen: opened on the bills selected in the shift's list it shows
// their sum as due and the change against it; opened from an order it
// refuses a sum handed over that does not cover the order and leaves the
// order open; for a waiter, who closes no orders, it offers no close.

#include <QMenu>

#include "core/Unit_Main.h"
#include "orders/OrderWindows.h"
#include "orders/Unit_Sdacha.h"
#include "orders/Unit_Zakaz.h"
#include "platform/ui_qt/widgets.h"
#include "tests/orders/qt/order_window_qt.h"

namespace {

class ChangeQt : public qttest::OrderWindowQt {
protected:
    // An order of the open shift with one line of `kolvo` portions at
    // `price`; closed (paid in this shift) or open. Its key.
    std::string addOrder(int number, const std::string& table, double price, double kolvo, bool closed,
                         std::int64_t person = 0) {
        db.exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_SMENA_CLOSE, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ,"
                " INFO_ZAKAZ, DATE_OPEN, TIME_OPEN, DATE_CLOSE, TIME_CLOSE, SUMMA, NEW_SUMMA) VALUES (GEN_ID(MY_GEN, 1), " +
                std::to_string(shift) + ", " + (closed ? std::to_string(shift) : "NULL") +
                ", (SELECT KOD_MENU FROM SMENA WHERE KOD = " + std::to_string(shift) + "), " +
                std::to_string(person ? person : admin) + ", " + (closed ? "3" : "1") + ", " + std::to_string(number) +
                ", '" + table + "', CURRENT_DATE, '12:0" + std::to_string(number) + ":00', " +
                (closed ? "CURRENT_DATE, '13:00:00'" : "NULL, NULL") + ", " + dot(price * kolvo) + ", " +
                dot(price * kolvo) + ")");
        const std::string kod = one("SELECT MAX(KOD) FROM ZAKAZ");
        db.exec("INSERT INTO ZAKAZ_STR (KOD, KOD_ZAKAZ, KOD_BLUDO, NAME_BLUDO, PERCENT, ENABLE_PERCENT, CENA, KOLVO,"
                " STATUS, SECTION, PRINT_SECTION) VALUES (GEN_ID(MY_GEN, 1), " + kod +
                ", (SELECT MIN(KOD) FROM MENU_STR), 'Борщ', 0, 0, " + dot(price) + ", " + dot(kolvo) + ", 1, 1, 0)");
        return kod;
    }
    static std::string dot(double v) {
        std::string s = std::to_string(v);
        for (char& c : s)
            if (c == ',') c = '.';
        return s;
    }
    // The shift's list read again by its button.
    void reread() {
        click(Form_Main->Btn_reRead);
        QApplication::processEvents();
    }
    QTableView* list() { return qobject_cast<QTableView*>(widget(Form_Main->Grid_ZakazySmeny)); }
    // A click on the list's row that shows `text`, with `mods` held.
    void clickRow(const QString& text, Qt::KeyboardModifiers mods = {}) {
        QTableView* v = list();
        ASSERT_NE(v, nullptr);
        for (int r = 0; r < v->model()->rowCount(); ++r)
            for (int c = 0; c < v->model()->columnCount(); ++c)
                if (v->model()->index(r, c).data().toString() == text) {
                    QWidget* top = v->window();
                    const QPoint at = v->viewport()->mapTo(top, v->visualRect(v->model()->index(r, c)).center());
                    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, mods, at);
                    QApplication::processEvents();
                    return;
                }
        FAIL() << "the list shows no row " << text.toStdString();
    }
    // The order of the list's row showing `table` opened by "Открыть";
    // `inside` runs in the order window.
    void openOrder(const QString& table, const std::function<void()>& inside) {
        reread();
        clickRow(table);
        openModal(Form_Main->Btn_OpenZakaz, *Form_Zakaz, [&] {
            inside();
            click(Form_Zakaz->BtnExit);
        });
    }
    // Digits and the separator typed on the change window's own keys.
    void typeOnKeys(const std::string& keys) {
        TForm_Sdacha& sd = *Form_Sdacha;
        ui::Button* digits[] = {&sd.Btn_Zero, &sd.Btn_One, &sd.Btn_Two, &sd.Btn_Three, &sd.Btn_Four,
                                &sd.Btn_Five, &sd.Btn_Six, &sd.Btn_Seven, &sd.Btn_Eight, &sd.Btn_Nine};
        for (char k : keys) click(k == ',' ? static_cast<ui::Button&>(sd.Btn_Koma) : *digits[k - '0']);
    }
    std::string shown(const ui::Control& c) {
        QApplication::processEvents();
        return c.Caption();
    }
    // What the panel's widget shows on the screen.
    std::string onScreen(const ui::Panel& p) {
        QApplication::processEvents();
        auto* w = dynamic_cast<uiqt::PanelWidget*>(widget(p));
        return w ? w->text.toStdString() : "<no panel widget>";
    }
    // Characters typed on the keyboard into the change window.
    void typeOnKeyboard(const std::string& keys) {
        for (char k : keys) key(*Form_Sdacha, k == ',' ? Qt::Key_Comma : static_cast<Qt::Key>(Qt::Key_0 + (k - '0')));
    }
};

// Three bills selected with Ctrl, one of them still open; the list's popup
// menu sums the closed ones into the change window, which shows that sum
// as due, its change for what the guest hands over, and closes nothing.
TEST_F(ChangeQt, TheSelectedBillsAreDueInTheChangeWindow) {
    addOrder(1, "Стол 1", 120, 1, true);
    addOrder(2, "Стол 2", 45.25, 2, true);
    addOrder(3, "Стол 3", 30, 1, false);
    reread();
    ASSERT_EQ(list()->model()->rowCount(), 3);
    for (const char* table : {"Стол 1", "Стол 2", "Стол 3"}) clickRow(QString::fromUtf8(table), Qt::ControlModifier);
    ASSERT_EQ(Form_Main->Grid_ZakazySmeny.SelectedRows().Count(), 3);
    EXPECT_EQ(Form_Main->L_SelectCount.Caption(), "3");

    TForm_Sdacha& sd = *Form_Sdacha;
    bool chosen = false, shownWindow = false;
    // The right button anywhere in the list, through its window: pressed,
    // the menu comes up, released over it, then its item clicked.
    QTableView* v = list();
    QWidget* top = v->window();
    const QPoint at = v->viewport()->mapTo(top, v->viewport()->rect().center());
    when([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
         [&] {
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             QTest::mouseRelease(menu, Qt::RightButton, {}, QPoint(2, 2));
             for (QAction* a : menu->actions())
                 if (a->text() == QStringLiteral("Сумма выбранных счетов ")) {
                     chosen = true;
                     QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                     return;
                 }
             menu->close();
         },
         "the list's popup menu");
    whenModal(sd, [&] {
        shownWindow = true;
        EXPECT_EQ(sd.Caption(), "Закрытых счетов: 2,  Сумма: " + orders::Money(210.5));
        EXPECT_EQ(shown(sd.Panel3), orders::Money(210.5));
        EXPECT_EQ(shown(sd.Panel1), orders::Money(210.5));
        EXPECT_EQ(shown(sd.Panel2), orders::Money(0));
        EXPECT_FALSE(widget(sd.Btn_Close)->isEnabled());
        // The first key replaces the preset sum.
        typeOnKeys("300");
        EXPECT_EQ(shown(sd.Panel1), "300");
        EXPECT_EQ(shown(sd.Panel2), orders::Money(89.5));
        click(sd.Btn_Exit);
    });
    QTest::mousePress(top->windowHandle(), Qt::RightButton, {}, at);
    QTest::qWait(50);
    EXPECT_TRUE(chosen) << "no popup menu with the sum of the selected bills";
    EXPECT_TRUE(shownWindow);
    EXPECT_EQ(sd.Caption(), "Расчёт сдачи");
    EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ WHERE STATUS = 1"), "1");
}

// 120,50 due, 50 handed over: the close is refused with the amounts named,
// the window stays for the right sum, and the order stays open; 150 then
// closes it.
TEST_F(ChangeQt, AShortSumHandedOverClosesNothing) {
    const std::string kod = addOrder(1, "Стол 1", 120.5, 1, false);
    TForm_Sdacha& sd = *Form_Sdacha;
    std::string said, question;
    openOrder(QStringLiteral("Стол 1"), [&] {
        EXPECT_EQ(shown(Form_Zakaz->L_Itog), orders::Money(120.5));
        openModal(Form_Zakaz->Btn_Sdacha, sd, [&] {
            EXPECT_EQ(shown(sd.Panel3), orders::Money(120.5));
            typeOnKeys("50");
            EXPECT_EQ(shown(sd.Panel2), orders::Money(50 - 120.5));
            answerNextBox(said);
            click(sd.Btn_Close);
            QTest::qWait(50);
            EXPECT_EQ(said, "Полученная сумма " + orders::Money(50) + " меньше суммы к оплате " +
                                orders::Money(120.5) + " ! Заказ не закрыт.");
            EXPECT_TRUE(sd.modal()) << "the change window went away";
            EXPECT_EQ(one("SELECT STATUS FROM ZAKAZ WHERE KOD = " + kod), "1");
            // The right sum: the change, and the close with its question.
            click(sd.Btn_Back);
            click(sd.Btn_Back);
            typeOnKeys("150");
            EXPECT_EQ(shown(sd.Panel2), orders::Money(29.5));
            answerNextBox(question);
            click(sd.Btn_Close);
        });
        EXPECT_EQ(question, "После закрытия заказа корректировки в нём будут недоступны. Продолжить?");
    });
    EXPECT_EQ(one("SELECT STATUS FROM ZAKAZ WHERE KOD = " + kod), "3");
}

// A waiter (status "Сотрудник") may work out the change of an order but
// not close it: the change window's close is disabled, and a click on it
// neither closes the window nor the order.
TEST_F(ChangeQt, AWaitersChangeWindowOffersNoClose) {
    db.exec("INSERT INTO PERSON (FIO, LOGIN, STATUS_PERSON) VALUES ('Петрова Ольга', 'Петрова', 3)");
    const std::int64_t waiter = std::stoll(one("SELECT KOD FROM PERSON WHERE LOGIN = 'Петрова'"));
    const std::string kod = addOrder(1, "Стол 1", 120, 1, false, waiter);
    CurrentUserKod = waiter;
    CurrentUserStatus = 3;
    CurrentUserFio = "Петрова Ольга";
    Form_Main->ShowSheets(Form_Main->SheetsOfStatus(3), Form_Main->Sheet_Smena);
    TForm_Sdacha& sd = *Form_Sdacha;
    openOrder(QStringLiteral("Стол 1"), [&] {
        EXPECT_FALSE(widget(Form_Zakaz->BtnClose)->isEnabled());
        openModal(Form_Zakaz->Btn_Sdacha, sd, [&] {
            typeOnKeys("200");
            EXPECT_EQ(shown(sd.Panel2), orders::Money(80));
            QWidget* close = widget(sd.Btn_Close);
            EXPECT_FALSE(close->isEnabled()) << "the waiter is offered a close that does nothing";
            QTest::mouseClick(close, Qt::LeftButton);
            QTest::qWait(50);
            EXPECT_TRUE(sd.modal());
            click(sd.Btn_Exit);
        });
        EXPECT_EQ(sd.ModalResult(), ui::mrCancel);
    });
    EXPECT_EQ(one("SELECT STATUS FROM ZAKAZ WHERE KOD = " + kod), "1");
}

// 120,50 due. A separator alone typed on the keyboard is no amount: the
// window shows no change and its close says so and closes nothing. Twelve
// digits then show as the nine an amount has, two kopecks after the
// separator as typed and no third, and the close closes the order.
TEST_F(ChangeQt, OnlyAnAmountIsTaken) {
    const std::string kod = addOrder(1, "Стол 1", 120.5, 1, false);
    TForm_Sdacha& sd = *Form_Sdacha;
    std::string said, question;
    openOrder(QStringLiteral("Стол 1"), [&] {
        openModal(Form_Zakaz->Btn_Sdacha, sd, [&] {
            typeOnKeyboard(",");
            EXPECT_EQ(onScreen(sd.Panel1), ",");
            EXPECT_EQ(onScreen(sd.Panel2), "");
            answerNextBox(said);
            click(sd.Btn_Close);
            QTest::qWait(50);
            EXPECT_EQ(said, "Полученная сумма «,» не является суммой денег ! Наберите сумму или сотрите набранное. "
                            "Заказ не закрыт.");
            EXPECT_TRUE(sd.modal()) << "the change window went away";
            EXPECT_EQ(one("SELECT STATUS FROM ZAKAZ WHERE KOD = " + kod), "1");

            key(sd, Qt::Key_Backspace);
            typeOnKeyboard("123456789012");
            EXPECT_EQ(onScreen(sd.Panel1), "123456789");
            typeOnKeyboard(",555");
            EXPECT_EQ(onScreen(sd.Panel1), "123456789,55");
            EXPECT_EQ(onScreen(sd.Panel2), "123456669,05");
            answerNextBox(question);
            click(sd.Btn_Close);
        });
        EXPECT_EQ(question, "После закрытия заказа корректировки в нём будут недоступны. Продолжить?");
    });
    EXPECT_EQ(one("SELECT STATUS FROM ZAKAZ WHERE KOD = " + kod), "3");
}

}  // namespace
