// The order window and its dialogs worked the way a waiter works them: mouse
// clicks at the controls' places in their windows and key presses, on the
// Qt host offscreen, over the whole program and a test database. Each step
// checks what the database holds afterwards.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTableView>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderWindows.h"
#include "orders/Unit_Kolvo.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_Sdacha.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "tests/platform/ui_qt/qt_program.h"

namespace {

class OrderWindowQt : public ::testing::Test {
protected:
    qttest::QtProgram program;
    test::TempDatabase& db = program.db;
    uiqt::QtHost* host = &program.host;
    std::int64_t admin = 0, shift = 0;

    void SetUp() override {
        ASSERT_EQ(program.started, vorlanto::Start::Started);
        ASSERT_TRUE(DataReady);
        admin = std::stoll(one("SELECT KOD FROM PERSON WHERE LOGIN = 'Администратор'"));
        db.exec("INSERT INTO SPISOK_MENU (KOD, KOD_MENU, NAME_MENU, DATE_MENU, STATUS) VALUES (GEN_ID(MY_GEN, 1), 77,"
                " 'Обед', CURRENT_DATE, 1)");
        const std::string menu = one("SELECT MAX(KOD) FROM SPISOK_MENU");
        db.exec("INSERT INTO MENU_GROUP (KOD_SPISOK_MENU, NAME_GROUP, MY_SORT, KOD_PARTNER_MEROV_PROGRAM, STATUS)"
                " VALUES (" + menu + ", 'Горячее', 1, 0, '1')");
        const std::string group = one("SELECT MAX(KOD) FROM MENU_GROUP");
        for (const char* dish : {"'Борщ', 120", "'Чай', 30"})
            db.exec("INSERT INTO MENU_STR (KOD, KOD_MENU_GROUP, KOD_MENU, NAME, CENA, MAX_PERCENT, LIMIT, STATUS,"
                    " SECTION, MY_TIME) VALUES (GEN_ID(MY_GEN, 1), " + group + ", " + menu + ", " + dish +
                    ", 0, NULL, '1', 1, 15)");
        db.exec("INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, KOD_PERSON, KOD_MENU, KOD_MENU_MEROV,"
                " KOLVO_ZAKAZOV, SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV, TAKE_FROM_LS, SEND_TO_LS, NUMBER_ZAKAZ) VALUES"
                " (GEN_ID(MY_GEN, 1), 1, CURRENT_DATE, '09:00:00', " + std::to_string(admin) + ", " + menu +
                ", 0, 0, 0, 0, 0, 0, 0)");
        shift = std::stoll(one("SELECT MAX(KOD) FROM SMENA"));

        CurrentUserKod = admin;
        CurrentUserStatus = kStatusAdmin;
        CurrentUserFio = "Администратор";
        // What a login of the administrator shows.
        Form_Main->ShowSheets(Form_Main->SheetsOfStatus(kStatusAdmin), Form_Main->Sheet_Hello);
        Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Smena);
        Form_Main->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(widget(*Form_Main), 5000));
    }
    std::string one(const std::string& sql) {
        test::Rows r = db.rows(sql);
        return r.empty() || r[0].empty() ? std::string() : r[0][0];
    }
    double number(const std::string& sql) {
        const std::string v = one(sql);
        return v.empty() || v == test::kNull ? -1 : std::stod(v);
    }
    std::string order() { return one("SELECT KOD FROM ZAKAZ WHERE KOD_SMENA = " + std::to_string(shift) + " AND NUMBER_ZAKAZ = 1"); }

    QWidget* widget(const ui::Control& c) { return host->widgetOf(c); }

    // The window a user sees, for a look at it: written only when
    // VORLANTO_SHOTS names a folder.
    void shot(const ui::Form& f, const char* name) {
        const char* dir = std::getenv("VORLANTO_SHOTS");
        if (dir && widget(f)) widget(f)->grab().save(QString(dir) + "/" + name + ".png");
    }

    // A press and release at `at` (the centre when null) of the control's
    // widget, delivered through its window as the mouse would: a sibling
    // lying over the control would take the click instead, so the click
    // first checks that nothing does.
    void clickAt(QWidget* w, QPoint at = {}, const std::string& name = "") {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible()) << name;
        QWidget* top = w->window();
        const QPoint p = w->mapTo(top, at.isNull() ? w->rect().center() : at);
        QWidget* hit = top->childAt(p);
        ASSERT_TRUE(hit == w || w->isAncestorOf(hit)) << "something lies over " << name;
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, p);
    }
    void click(const ui::Control& c) { clickAt(widget(c), {}, c.Name()); }
    void key(const ui::Form& f, Qt::Key k) { QTest::keyClick(widget(f)->windowHandle(), k); }

    // Runs `step` once `ready` holds, from whichever event loop runs then
    // (a modal window's own loop included); polling, never spinning a loop
    // of its own, so the loops of nested windows end in their order.
    static void when(std::function<bool()> ready, std::function<void()> step, const std::string& what) {
        auto* t = new QTimer;
        auto left = std::make_shared<int>(500);  // 10 s
        QObject::connect(t, &QTimer::timeout, [t, left, ready, step, what] {
            if (!ready()) {
                if (--*left > 0) return;
                ADD_FAILURE() << what << " did not come up";
            } else {
                step();
            }
            t->stop();
            t->deleteLater();
        });
        t->start(20);
    }

    // `dialog` is about to open modally; `inside` runs in its loop and is
    // to close it. A dialog left open is aborted, so a broken step fails
    // instead of hanging.
    void whenModal(ui::Form& dialog, std::function<void()> inside) {
        when([this, &dialog] { return dialog.modal() && widget(dialog) && widget(dialog)->isActiveWindow(); },
             [&dialog, inside] {
                 inside();
                 if (dialog.modal() && dialog.ModalResult() == ui::mrNone) {
                     ADD_FAILURE() << dialog.Name() << " was left open";
                     dialog.ModalResult(ui::mrAbort);
                 }
             },
             dialog.Name());
    }
    // Clicks `opener`, which opens `dialog`: returns once it closed.
    void openModal(const ui::Control& opener, ui::Form& dialog, std::function<void()> inside) {
        bool reached = false;
        whenModal(dialog, [&reached, inside] {
            reached = true;
            inside();
        });
        click(opener);
        EXPECT_TRUE(reached) << dialog.Name() << " did not come up";
        EXPECT_FALSE(dialog.modal());
    }

    // Answers the next message box with a click on its OK button and
    // keeps its text.
    void answerNextBox(std::string& text) {
        when([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
             [&text] {
                 auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                 text = box->text().toStdString();
                 if (QAbstractButton* ok = box->button(QMessageBox::Ok)) QTest::mouseClick(ok, Qt::LeftButton);
             },
             "a message box");
    }
};

TEST_F(OrderWindowQt, AnOrderIsTakenChangedPaidAndClosedWithTheMouse) {
    TForm_Zakaz& z = *Form_Zakaz;
    TForm_Sdacha& sd = *Form_Sdacha;
    bool walked = false;
    // The new order's road opens the order window inside the click on
    // "Новый": everything done in the order window runs in its loop.
    whenModal(z, [&] {
        shot(z, "Zakaz");
        ASSERT_FALSE(order().empty()) << "the new order is not written";
        EXPECT_EQ(one("SELECT STATUS FROM ZAKAZ WHERE KOD = " + order()), "1");
        EXPECT_EQ(one("SELECT KOD_PERSON FROM ZAKAZ WHERE KOD = " + order()), std::to_string(admin));

        // Dish choice: the second dish of the group (by name), added by its button.
        openModal(z.Btn_Add, *Form_Vibor, [&] {
            TForm_Vibor& v = *Form_Vibor;
            shot(v, "Vibor");
            auto* dishes = qobject_cast<QTableView*>(widget(v.Grid_Str));
            ASSERT_NE(dishes, nullptr);
            ASSERT_EQ(dishes->model()->rowCount(), 2);
            clickAt(dishes->viewport(), dishes->visualRect(dishes->model()->index(1, 0)).center(), "the dish");
            click(v.BtnAdd);
            EXPECT_EQ(one("SELECT NAME_BLUDO FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + order()), "Чай");
            EXPECT_EQ(number("SELECT KOLVO FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + order()), 1);
            click(v.BtnExit);
        });
        EXPECT_EQ(number("SELECT SUMMA FROM ZAKAZ WHERE KOD = " + order()), 30);

        // Three portions typed on the window's keypad.
        click(z.Btn_Three);
        EXPECT_EQ(z.E_Klava.Text(), "3");
        click(z.Btn_OKS);
        EXPECT_EQ(number("SELECT KOLVO FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + order()), 3);
        EXPECT_EQ(number("SELECT SUMMA FROM ZAKAZ WHERE KOD = " + order()), 90);
        EXPECT_EQ(z.L_Itog.Caption(), orders::Money(90));

        // The + of the numeric pad offers one portion more in the quantity
        // dialog; its own key adds another, OK stores five.
        TForm_Kolvo& k = *Form_Kolvo;
        whenModal(k, [&] {
            EXPECT_EQ(k.E_Kolvo.Text(), orders::Money(4));
            click(k.BtnPlus);
            EXPECT_EQ(k.E_Kolvo.Text(), orders::Money(5));
            click(k.BtnOk);
        });
        QTest::keyClick(widget(z.GridStrZakaz), Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_FALSE(k.modal());
        EXPECT_EQ(number("SELECT KOLVO FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + order()), 5);
        EXPECT_EQ(number("SELECT SUMMA FROM ZAKAZ WHERE KOD = " + order()), 150);

        // Change: 200 handed over, 50 back; the window closes by Escape and
        // by its exit button, and neither touches the order.
        openModal(z.Btn_Sdacha, sd, [&] {
            for (ui::Button* b : {&sd.Btn_Two, &sd.Btn_Zero, &sd.Btn_Zero}) click(*b);
            EXPECT_EQ(sd.Panel1.Caption(), "200");
            EXPECT_EQ(sd.Panel2.Caption(), orders::Money(50));
            shot(sd, "Sdacha");
            key(sd, Qt::Key_Escape);
        });
        EXPECT_EQ(sd.ModalResult(), ui::mrCancel);
        openModal(z.Btn_Sdacha, sd, [&] {
            click(sd.Btn_Five);
            EXPECT_EQ(sd.Panel2.Caption(), orders::Money(5 - 150));
            click(sd.Btn_Exit);
        });
        EXPECT_EQ(sd.ModalResult(), ui::mrCancel);
        EXPECT_EQ(one("SELECT STATUS FROM ZAKAZ WHERE KOD = " + order()), "1");

        // The change window's large button closes the order (the question
        // answered OK) and then the window.
        std::string question;
        openModal(z.Btn_Sdacha, sd, [&] {
            for (ui::Button* b : {&sd.Btn_One, &sd.Btn_Five, &sd.Btn_Zero}) click(*b);
            EXPECT_EQ(sd.Panel2.Caption(), orders::Money(0));
            answerNextBox(question);
            click(sd.Btn_Close);
        });
        EXPECT_EQ(sd.ModalResult(), ui::mrOk);
        EXPECT_EQ(question, "После закрытия заказа корректировки в нём будут недоступны. Продолжить?");
        EXPECT_EQ(one("SELECT STATUS FROM ZAKAZ WHERE KOD = " + order()), "3");
        EXPECT_FALSE(z.BtnClose.Enabled());

        // Out of the window by its exit button.
        walked = true;
        click(z.BtnExit);
    });
    openModal(Form_Main->Btn_NewZak, *Form_NewZakaz, [&] {
        shot(*Form_NewZakaz, "NewZakaz");
        click(Form_NewZakaz->BitBtn1);
    });
    EXPECT_TRUE(walked);
    EXPECT_FALSE(z.modal());
    EXPECT_EQ(number("SELECT KASSA FROM ZAKAZ WHERE KOD = " + order()), 150);
}

}  // namespace
