// Attaching an order to an account the way a cashier does it: from the order
// window's account button, a search typed into the attach window, the row
// clicked and the attach button pressed.

#include <QTableView>

#include "accounts/Unit_ToLS.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_Zakaz.h"
#include "tests/orders/qt/order_window_qt.h"

namespace {

// Walks one order through nested modal windows and then checks the row stored in ZAKAZ. The steps
// for the order window are registered first and run only when the last openModal creates an order;
// from inside them the attach window is opened and worked. The two accounts differ in percent and
// type, so the stored values show which one was attached.
class AttachQt : public qttest::OrderWindowQt {};

TEST_F(AttachQt, AnOrderIsAttachedToAnAccountFoundByItsName) {
    db.exec("INSERT INTO LS (KOD, FIO, SUMMA, STATUS, PERCENT, TIP, TIP_SKIDKI, USE_NAC, DOP) VALUES "
            "(GEN_ID(MY_GEN, 1), 'Сидоров', 0, '1', 5, 1, 1, 'N', '')");
    db.exec("INSERT INTO LS (KOD, FIO, SUMMA, STATUS, PERCENT, TIP, TIP_SKIDKI, USE_NAC, DOP) VALUES "
            "(GEN_ID(MY_GEN, 1), 'Иванов', 0, '1', 10, 2, 1, 'N', 'постоянный гость')");
    const std::string ivanov = one("SELECT KOD FROM LS WHERE FIO = 'Иванов'");
    Form_Main->CB_LsOnlyCard.Checked(false);
    TForm_Zakaz& z = *Form_Zakaz;
    TForm_ToLS& t = *Form_ToLS;
    // Set after the checks inside the order window, so the test also fails if that window never
    // opened or its steps stopped early.
    bool walked = false;
    whenModal(z, [&] {
        ASSERT_FALSE(order().empty());
        // The dish gives the order a total of 120 * 1 = 120; the found account's 10 percent makes
        // it 108, while the other's 5 percent would give 114.
        db.exec("INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, KOD_BLUDO, NAME_BLUDO, PERCENT, ENABLE_PERCENT, CENA, KOLVO,"
                " STATUS, SECTION, PRINT_SECTION, MY_TIME) VALUES (" + order() + ", 0, 'Борщ', 0, 0, 120, 1, 1, 1,"
                " 0, 15)");
        openModal(z.BtnLS, t, [&] {
            shot(t, "ToLS");
            auto* grid = qobject_cast<QTableView*>(widget(t.GridLS));
            ASSERT_NE(grid, nullptr);
            ASSERT_EQ(grid->model()->rowCount(), 2);
            click(t.CB_Context);
            ASSERT_TRUE(t.E_Context.Enabled());
            click(t.E_Context);
            qttest::typeText(widget(t.E_Context), QString::fromUtf8("иван"));
            ASSERT_TRUE(qttest::waitFor([&] { return grid->model()->rowCount() == 1; }));
            EXPECT_EQ(t.M_DOP.Text(), "постоянный гость");
            clickAt(grid->viewport(), grid->visualRect(grid->model()->index(0, 0)).center(), "the account");
            click(t.BtnOK);
        });
        EXPECT_EQ(t.ModalResult(), ui::mrOk);
        const test::Rows r = db.rows("SELECT KOD_LS, TIP_LS, PERCENT, SUMMA, NEW_SUMMA FROM ZAKAZ WHERE KOD = " + order());
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0], (std::vector<std::string>{ivanov, "2", "10", "120", "108"}));
        EXPECT_EQ(z.BtnLS.Caption(), "Отмена Л/счёта");
        walked = true;
        // Closes the order window, so that the outer openModal can return.
        click(z.BtnExit);
    });
    openModal(Form_Main->Btn_NewZak, *Form_NewZakaz, [&] { click(Form_NewZakaz->BitBtn1); });
    EXPECT_TRUE(walked);
}

}  // namespace
