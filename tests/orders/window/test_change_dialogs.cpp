// The change calculator, the cumulative-discount row dialog and the cash-desk
// flags.

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_ParamKassa.h"
#include "orders/Unit_Sdacha.h"
#include "orders/Unit_Skidka.h"
#include "orders/Unit_Zakaz.h"
#include "tests/orders/window/window_fixture.h"

namespace {

class ChangeDialogs : public test::OrderWindowTest {
protected:
    TForm_Sdacha& s = *Form_Sdacha;
    void Keys(std::initializer_list<int> keys) {
        for (int k : keys) {
            int key = k;
            s.Btn_OneKeyDown(s.Btn_Exit, key, 0);
        }
    }
    void Open(double total, const std::string& preset = {}) {
        s.TotalToPay = total;
        s.DecimalTyped = false;
        s.Panel1.Caption(preset);
        s.FormShow(s);
    }
};

TEST_F(ChangeDialogs, ChangeFollowsTheTypedAmount) {
    Open(123.4);
    Keys({50, 48, 96});
    EXPECT_EQ(s.Panel1.Caption(), "200");
    EXPECT_EQ(s.Panel2.Caption(), "76,60");
    Keys({ui::vk::Back});
    EXPECT_EQ(s.Panel2.Caption(), "-103,40");
    Keys({188, 190, 53});
    EXPECT_EQ(s.Panel1.Caption(), "20,5");
    Keys({ui::vk::Back, ui::vk::Back, 110});
    EXPECT_EQ(s.Panel1.Caption(), "20,");
    Keys({ui::vk::Back, ui::vk::Back, ui::vk::Back});
    EXPECT_EQ(s.Panel2.Caption(), "");
}

TEST_F(ChangeDialogs, APresetAmountIsReplacedByTheFirstKey) {
    Open(50, "350,00");
    s.Btn_Seven.Click();
    EXPECT_EQ(s.Panel1.Caption(), "7");
    EXPECT_EQ(s.Panel2.Caption(), "-43,00");
    s.FormHide(s);
    EXPECT_EQ(s.Panel1.Caption(), "");
    EXPECT_TRUE(s.Btn_Close.Enabled());
}

TEST_F(ChangeDialogs, OrderWindowOpensItAndItsCloseButtonClosesTheOrder) {
    host().expectModal<TForm_Sdacha>([](TForm_Sdacha& d) {
        EXPECT_DOUBLE_EQ(d.TotalToPay, 270);
        EXPECT_TRUE(d.Btn_Close.Enabled());
        d.Btn_Three.Click();
        d.Btn_Zero.Click();
        d.Btn_Zero.Click();
        EXPECT_EQ(d.Panel2.Caption(), "30,00");
        d.Btn_Close.Click();
    });
    host().answerMessageBox(ui::IDOK, "После закрытия заказа корректировки в нём будут недоступны. Продолжить?");
    Form_Zakaz->Btn_Sdacha.Click();
    EXPECT_EQ(OrderColumn("STATUS"), "3");

    // A deferred order: the close button stays off and the focus on the exit.
    Set("STATUS", "2");
    Load(Order(), false);
    host().expectModal<TForm_Sdacha>([](TForm_Sdacha& d) {
        EXPECT_FALSE(d.Btn_Close.Enabled());
        EXPECT_EQ(d.ActiveControl(), &d.Btn_Exit);
        d.Btn_Exit.Click();
    });
    Form_Zakaz->Btn_Sdacha.Click();
}

// The sum handed over against the 270,00 due: a cent short closes nothing
// and says so; the exact sum, or none typed (paid exactly or by card),
// closes the order.
TEST_F(ChangeDialogs, ASumShortOfTheAmountDueClosesNothing) {
    const char* const question = "После закрытия заказа корректировки в нём будут недоступны. Продолжить?";
    struct Case {
        const char* typed;
        const char* refusal;  // null: the order closes
    } cases[] = {
        {"269,99", "Полученная сумма 269,99 меньше суммы к оплате 270,00 ! Заказ не закрыт."},
        {"270", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Set("STATUS", "1");
        Load();
        TakeMessages();
        host().expectModal<TForm_Sdacha>([&](TForm_Sdacha& d) {
            for (const char* k = c.typed; *k; ++k) {
                int key = *k == ',' ? 188 : *k;
                d.Btn_OneKeyDown(d.Btn_Exit, key, 0);
            }
            d.Btn_Close.Click();
            if (c.refusal) {
                EXPECT_EQ(d.ModalResult(), ui::mrNone);
                d.Btn_Exit.Click();
            }
        });
        if (!c.refusal) host().answerMessageBox(ui::IDOK, question);
        Form_Zakaz->Btn_Sdacha.Click();
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{c.refusal ? c.refusal : question});
        EXPECT_EQ(OrderColumn("STATUS"), c.refusal ? "1" : "3");
    }
}

TEST_F(ChangeDialogs, DiscountRowChecks) {
    TForm_Skidka& k = *Form_Skidka;
    struct Case {
        const char* amount;
        const char* percent;
        const char* message;  // null: accepted
        ui::Edit* focus;
    };
    const Case cases[] = {
        {"", "5", "Введите число !!!", &k.Edit1},
        {"100", "", "Введите число !!!", &k.Edit2},
        {"1/5", "5", "Только положиельные целые числа !!!", &k.Edit1},
        {"100", "5,", "Только положиельные целые числа !!!", &k.Edit2},
        {"100", "0", "Числа в диапазоне от 1 до 100", &k.Edit2},
        {"100", "101", "Числа в диапазоне от 1 до 100", &k.Edit2},
        {"100", "99999999999", "Числа в диапазоне от 1 до 100", &k.Edit2},
        {"1,5,0", "100", nullptr, nullptr},
        // A point is taken as the decimal separator too.
        {"1.5", "5", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " / " + c.percent);
        host().clearMessageBoxes();
        host().expectModal<TForm_Skidka>([&](TForm_Skidka& d) {
            d.Edit1.Text(c.amount);
            d.Edit2.Text(c.percent);
            d.BitBtn1.Click();
            if (c.message) {
                EXPECT_EQ(d.ModalResult(), ui::mrNone);
                EXPECT_EQ(d.ActiveControl(), c.focus);
                d.ModalResult(ui::mrCancel);
            }
        });
        const int result = k.ShowModal();
        EXPECT_EQ(result, c.message ? ui::mrCancel : ui::mrOk);
        EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

TEST_F(ChangeDialogs, CashDeskFlagsAreStoredAndLogged) {
    TForm_ParamKassa& p = *Form_ParamKassa;
    p.CB_KassaSumma.Checked(true);
    p.CB_Talon.Checked(true);
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM IN ('KassaSumma', 'KassaTalon')"), "2");
    p.CB_KassaSumma.Checked(false);
    p.CB_Talon.Checked(false);
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM IN ('KassaSumma', 'KassaTalon')"), "0");
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"Настройки|Разрешить смене закрывать заказ набраной вручную суммой",
                                                       "Настройки|Разрешить применять талоны питания",
                                                       "Настройки|Запретить смене закрывать заказ набраной вручную суммой",
                                                       "Настройки|Запретить применять талоны питания"}));
}

}  // namespace
