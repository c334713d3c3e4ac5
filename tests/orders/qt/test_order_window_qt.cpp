// The order window and its dialogs worked the way a waiter works them: mouse
// clicks at the controls' places in their windows and key presses, on the
// Qt host offscreen, over the whole program and a test database. Each step
// checks what the database holds afterwards.

#include "orders/OrderWindows.h"
#include "orders/Unit_Kolvo.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_Sdacha.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "tests/orders/qt/order_window_qt.h"

namespace {

using qttest::OrderWindowQt;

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
