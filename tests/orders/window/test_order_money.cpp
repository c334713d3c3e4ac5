// Markups, sum discounts, the account discounts switch and the release of an
// order from its personal account.

#include "accounts/Unit_ToLS.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Nacenka.h"
#include "orders/Unit_Zakaz.h"
#include "tests/orders/window/window_fixture.h"

namespace {

// Presses the markup, sum discount and personal account buttons of the order window and follows
// each choice into the order's columns, the captions and the audit log. The constructor fills both
// lists of the choice dialog with a zero row and one real value: 10 percent and 50 roubles. Choose
// has to be called before the click that opens the dialog, since it only queues what the user will
// do there. The expected sums start from an order total of 270.
class OrderMoney : public test::OrderWindowTest {
protected:
    OrderMoney() {
        exec("INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM, INTEGER_PARAM) VALUES ('nacenka', ' Без наценки', 0)");
        exec("INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM, INTEGER_PARAM) VALUES ('nacenka', 'Банкет', 10)");
        exec("INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM, INTEGER_PARAM) VALUES ('TableSkidkaSumma', "
             "' Без скидки суммой', 0)");
        exec("INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM, INTEGER_PARAM) VALUES ('TableSkidkaSumma', 'Купон', 50)");
        // This text follows the amount in captions and log lines, as in "Скидка 50руб.".
        Form_Main->E_Rub.Text("руб.");
    }
    TForm_Zakaz& w = *Form_Zakaz;

    // The dialog as the user leaves it: the row of that value chosen, or cancelled.
    void Choose(bool markup, int value, bool ok = true) {
        // Captured by value, because the callback runs during a later click, when the arguments of
        // Choose no longer exist.
        host().expectModal<TForm_Nacenka>([=](TForm_Nacenka& n) {
            db::Query& q = markup ? n.Q : n.Q1;
            EXPECT_EQ(n.PageControl1.ActivePage(), markup ? &n.TabSheet1 : &n.TabSheet2);
            // The row is found by its number, so the values within one list must differ. It is
            // chosen even when the dialog is cancelled, which shows that the result alone decides
            // whether anything is written.
            q.Locate("INTEGER_PARAM", db::Value(value));
            n.ModalResult(ok ? ui::mrOk : ui::mrCancel);
        });
    }
};

TEST_F(OrderMoney, StaffCannotChangeAMarkupOnceSet) {
    LogInAs(AdminKod(), kStatusStaff, "Администратор");
    Choose(true, 10);
    w.Btn_Nacenka.Click();
    EXPECT_EQ(OrderColumn("PERCENT_NACENKA"), "10");
    EXPECT_EQ(OrderColumn("NAME_NACENKA"), "Банкет");
    EXPECT_EQ(w.Btn_Nacenka.Caption(), "Наценка 10%");
    EXPECT_FALSE(w.Btn_Nacenka.Enabled());
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"Заказ|Заказ № 7. Добавлена наценка << Банкет >> 10%"}));
    // 10% of 270 is 27,00.
    EXPECT_EQ(w.L_Nacenka.Caption(), "+27,00");

    // The 0 % row instead leaves the button to the staff member.
    Set("PERCENT_NACENKA", "0");
    Load();
    Choose(true, 0);
    w.Btn_Nacenka.Click();
    EXPECT_EQ(OrderColumn("PERCENT_NACENKA"), "0");
    EXPECT_EQ(w.Btn_Nacenka.Caption(), "Наценка 0%");
    EXPECT_TRUE(w.Btn_Nacenka.Enabled());
}

TEST_F(OrderMoney, CancelledChoiceWritesNothing) {
    Choose(true, 10, false);
    w.Btn_Nacenka.Click();
    // The same dialog serves sum discounts on its second page, so cancelling is tested for both.
    Choose(false, 50, false);
    w.Btn_SkidSumm.Click();
    EXPECT_EQ(OrderColumn("PERCENT_NACENKA"), "0");
    EXPECT_EQ(OrderColumn("KASSA_SUMMA"), "0");
    EXPECT_TRUE(NewLogLines().empty());
    EXPECT_EQ(w.Btn_Nacenka.Caption(), "Наценка 0%");
}

TEST_F(OrderMoney, SumDiscount) {
    Choose(false, 50);
    w.Btn_SkidSumm.Click();
    EXPECT_EQ(OrderColumn("KASSA_SUMMA"), "50");
    EXPECT_EQ(w.Btn_SkidSumm.Caption(), "Скидка 50руб.");
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"Заказ|Заказ № 7. Добавлена скидка суммой << Купон >> 50руб."}));
    // The column keeps the discount as a positive 50, and the window subtracts it: 270 - 50 = 220.
    EXPECT_EQ(w.L_Itog.Caption(), "220,00");
}

TEST_F(OrderMoney, AccountDiscountsSwitch) {
    const std::int64_t ls = AddAccount("Петров");
    Set("KOD_LS", std::to_string(ls));
    exec("UPDATE ZAKAZ_STR SET PERCENT = 10");
    Load();
    w.CB_EnableSkidka.Checked(true);
    // The test calls the switch's action itself after changing the box. It works from the box's
    // new state, so the order of the two lines matters.
    w.EnDisSkidka();
    EXPECT_EQ(OrderColumn("FLAG_SKIDKA"), "1");
    // The smallest flag being 1 means that every line of the order was switched on.
    EXPECT_EQ(one("SELECT MIN(ENABLE_PERCENT) FROM ZAKAZ_STR"), "1");
    w.CB_EnableSkidka.Checked(false);
    w.EnDisSkidka();
    EXPECT_EQ(NewLogLines(),
              (std::vector<std::string>{
                  "Заказ|Заказ № 7, Обслуживает: Администратор, Л/Сч Петров, Параметр \"Скидки разрешены\" Включен",
                  "Заказ|Заказ № 7, Обслуживает: Администратор, Л/Сч Петров, Параметр \"Скидки разрешены\" ВЫключен"}));
}

TEST_F(OrderMoney, AdministratorReleasesTheOrderFromItsAccount) {
    const std::int64_t ls = AddAccount("Петров");
    Set("KOD_LS", std::to_string(ls));
    Set("KASSA_SUMMA", "50");
    Set("FLAG_SKIDKA", "1");
    exec("UPDATE ZAKAZ_STR SET PERCENT = 10, ENABLE_PERCENT = 1");
    Load();
    // One button both attaches and releases, and its caption shows which is due. The release is
    // tested only if the window has seen the account.
    ASSERT_EQ(w.BtnLS.Caption(), "Отмена Л/счёта");
    host().answerMessageBox(ui::IDOK, "Вы действительно желаете отключить заказ от лицевого счёта ?");
    w.BtnLS.Click();
    EXPECT_EQ(OrderColumn("KOD_LS"), test::kNull);
    EXPECT_EQ(OrderColumn("KASSA_SUMMA"), "0");
    EXPECT_EQ(OrderColumn("FLAG_SKIDKA"), "0");
    // Zero for the two maximums together shows that no line keeps a percentage or an enabled flag
    // from the account.
    EXPECT_EQ(one("SELECT MAX(PERCENT) + MAX(ENABLE_PERCENT) FROM ZAKAZ_STR"), "0");
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"Заказ|Заказ N:7 освобождён от Л/Счёта \"Петров\""}));
    EXPECT_EQ(w.BtnLS.Caption(), "На лицевой счёт");
    // Without an account the order can no longer be deferred.
    EXPECT_FALSE(w.BtnOtlog.Enabled());
}

TEST_F(OrderMoney, WithoutReleaseTheAttachDialogOrTheRefusal) {
    const std::int64_t ls = AddAccount("Петров");
    Set("KOD_LS", std::to_string(ls));
    Form_Main->CB_ZakazNaLS.Checked(true);
    struct Case {
        int user;
        bool dialog;
    };
    // The chief of shift gets the attach dialog and the cashier only the refusal message.
    for (const Case c : {Case{kStatusChief, true}, Case{kStatusCashier, false}}) {
        SCOPED_TRACE(c.user);
        LogInAs(AdminKod(), c.user, "Администратор");
        host().clearMessageBoxes();
        int shown = 0;
        // The handler counts, because in the cashier's case the dialog must not open at all.
        host().onModal<TForm_ToLS>([&](TForm_ToLS& f) {
            ++shown;
            f.ModalResult(ui::mrCancel);
        });
        w.BtnLS.Click();
        EXPECT_EQ(shown, c.dialog ? 1 : 0);
        EXPECT_EQ(Messages(), c.dialog ? std::vector<std::string>{}
                                       : std::vector<std::string>{
                                             "Прикрепить заказ к лицевому счёту разрешается пользователю со статусом "
                                             "\"Начальник смены\" или \"Администратор\" !"});
        // Neither a cancelled dialog nor a refusal may take the order off the account it already
        // has.
        EXPECT_NE(OrderColumn("KOD_LS"), test::kNull);
    }
}

}  // namespace
