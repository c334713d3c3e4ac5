// The change calculator, the cumulative-discount row dialog and the cash-desk
// flags.

#include <array>
#include <cctype>
#include <ostream>
#include <tuple>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_ParamKassa.h"
#include "orders/Unit_Sdacha.h"
#include "orders/Unit_Skidka.h"
#include "orders/Unit_Zakaz.h"
#include "platform/text/format.h"
#include "tests/orders/window/window_fixture.h"

namespace {

// Checks three small dialogs: the change calculator, the dialog for a discount row and the
// cash-desk flags. The calculator is run in two ways: its handlers are called directly after Open
// has set the amount due and cleared the typed text, or the order window opens it over the
// fixture's order of 270,00 and its close button closes that order. Each key adds to or shortens
// the text in Panel1, and Panel2 follows with the change. The form is a shared global, so a case
// has to begin from a known text, and the order's status is set back before it is closed again.
class ChangeDialogs : public test::OrderWindowTest {
protected:
    TForm_Sdacha& s = *Form_Sdacha;
    // Feeds key codes straight to the key-down handler, bypassing the focus. Digits use their
    // character codes (50 is 2), 96 is the keypad's 0, 188 and 190 are comma and point, 110 is the
    // keypad's separator.
    void Keys(std::initializer_list<int> keys) {
        for (int k : keys) {
            int key = k;
            s.Btn_OneKeyDown(s.Btn_Exit, key, 0);
        }
    }
    // The amount due, the separator flag and the preset text have to be in place before FormShow,
    // which starts the window from them.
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
    // 200 - 123,40 = 76,60.
    EXPECT_EQ(s.Panel2.Caption(), "76,60");
    // Erasing one digit leaves 20, and 20 - 123,40 is shown as a negative change instead of being
    // hidden.
    Keys({ui::vk::Back});
    EXPECT_EQ(s.Panel2.Caption(), "-103,40");
    // The point after the comma is ignored, as an amount takes one separator.
    Keys({188, 190, 53});
    EXPECT_EQ(s.Panel1.Caption(), "20,5");
    // Two erasures remove the 5 and the comma; the separator can then be typed again, so the flag
    // has to follow the deletion.
    Keys({ui::vk::Back, ui::vk::Back, 110});
    EXPECT_EQ(s.Panel1.Caption(), "20,");
    // Once the text is empty the change is blank too, not the whole amount due with a minus.
    Keys({ui::vk::Back, ui::vk::Back, ui::vk::Back});
    EXPECT_EQ(s.Panel2.Caption(), "");
}

// An amount put in beforehand is a suggestion: the first digit starts a new amount instead of
// being added to 350,00.
TEST_F(ChangeDialogs, APresetAmountIsReplacedByTheFirstKey) {
    Open(50, "350,00");
    s.Btn_Seven.Click();
    EXPECT_EQ(s.Panel1.Caption(), "7");
    EXPECT_EQ(s.Panel2.Caption(), "-43,00");
    // Hiding the window clears the amount and enables the close button, so the next use does not
    // inherit this one's state.
    s.FormHide(s);
    EXPECT_EQ(s.Panel1.Caption(), "");
    EXPECT_TRUE(s.Btn_Close.Enabled());
}

TEST_F(ChangeDialogs, OrderWindowOpensItAndItsCloseButtonClosesTheOrder) {
    host().expectModal<TForm_Sdacha>([](TForm_Sdacha& d) {
        // The order window hands over the order's amount to pay.
        EXPECT_DOUBLE_EQ(d.TotalToPay, 270);
        EXPECT_TRUE(d.Btn_Close.Enabled());
        d.Btn_Three.Click();
        d.Btn_Zero.Click();
        d.Btn_Zero.Click();
        // 3, 0, 0 on the window's own keys make 300, and 300 - 270 = 30.
        EXPECT_EQ(d.Panel2.Caption(), "30,00");
        d.Btn_Close.Click();
    });
    // The question comes from closing the order, which the calculator's close button sets off, so
    // its answer must be waiting before the window opens.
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
        // The order is opened again for each case, because an accepted sum has closed it.
        Set("STATUS", "1");
        Load();
        // Empties the collected messages, so that the comparison below covers this case alone.
        TakeMessages();
        host().expectModal<TForm_Sdacha>([&](TForm_Sdacha& d) {
            for (const char* k = c.typed; *k; ++k) {
                // A digit's character code is also its key code, but the comma's is not, so it is
                // translated to 188.
                int key = *k == ',' ? 188 : *k;
                d.Btn_OneKeyDown(d.Btn_Exit, key, 0);
            }
            d.Btn_Close.Click();
            if (c.refusal) {
                // No result means that the window stays open after the refusal, so the handler has
                // to leave by the exit button or the modal call would not end.
                EXPECT_EQ(d.ModalResult(), ui::mrNone);
                d.Btn_Exit.Click();
            }
        });
        // The confirmation is prepared only where it will be asked.
        if (!c.refusal) host().answerMessageBox(ui::IDOK, question);
        Form_Zakaz->Btn_Sdacha.Click();
        // There is exactly one message: a refusal replaces the question and does not come on top
        // of it.
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{c.refusal ? c.refusal : question});
        EXPECT_EQ(OrderColumn("STATUS"), c.refusal ? "1" : "3");
    }
}

// What the change window makes of what a user types against the 270,00
// due, on the keyboard and on its own keys: the amount and the change it
// shows, then what its close does. It takes only the digits an amount has
// (nine before the separator, two after it, one separator); a text that is
// no amount is refused as such, a sum short of the amount due by how much
// it is, and the others close the order. Blanks and letters have no key
// on the keypad and do nothing on the keyboard.
struct Typed {
    // what names the case in the test's name and in failure output, so it has to differ between
    // cases.
    std::string what, keys;
    const char* shown;    // the amount handed over
    const char* change;
    const char* refusal;  // null: the order closes
};

// GoogleTest finds this function by the argument's type and prints the short name instead of the
// structure's raw bytes.
void PrintTo(const Typed& t, std::ostream* os) { *os << t.what; }

const char* const kNoAmount =
    "Полученная сумма «,» не является суммой денег ! Наберите сумму или сотрите набранное. Заказ не закрыт.";
// Builds the refusal with the sum as the window formats it, always with two decimals: typed ",5"
// is reported as 0,50.
std::string Short(const char* tendered) {
    return std::string("Полученная сумма ") + tendered + " меньше суммы к оплате 270,00 ! Заказ не закрыт.";
}
// The table keeps bare pointers into these strings, so they must be defined before it and live as
// long as it does; temporaries would leave the pointers dangling.
const std::string kShort0 = Short("0,00"), kShort26999 = Short("269,99"), kShort123 = Short("1,23"),
                  kShort050 = Short("0,50"), kShort27 = Short("27,00");

// Surplus keys are dropped, not rounded: 269,995 stays 269,99 and is refused, although rounding
// would reach 270,00. Digits stop at nine, so 16 digits become 123456789 and the change is
// 123456789 - 270 = 123456519. A typed zero differs from nothing typed: zero is a sum that falls
// short, while an empty field means paid exactly.
const std::vector<Typed> kTyped = {
    {"a separator alone", ",", ",", "", kNoAmount},
    {"two separators alone", ",.", ",", "", kNoAmount},
    {"nothing: paid exactly", "", "", "", nullptr},
    {"zero", "0", "0", "-270,00", kShort0.c_str()},
    {"the amount due", "270", "270", "0,00", nullptr},
    {"a third decimal", "269,995", "269,99", "-0,01", kShort26999.c_str()},
    {"with kopecks", "270,00", "270,00", "0,00", nullptr},
    {"a point", "270.5", "270,5", "0,50", nullptr},
    {"three separators", "1,2,3", "1,23", "-268,77", kShort123.c_str()},
    {"16 digits", "1234567890123456", "123456789", "123456519,00", nullptr},
    {"17 digits", "12345678901234567", "123456789", "123456519,00", nullptr},
    {"400 digits", std::string(400, '9'), "999999999", "999999729,00", nullptr},
    {"a leading separator", ",5", ",5", "-269,50", kShort050.c_str()},
    {"a trailing separator", "300,", "300,", "30,00", nullptr},
    {"blanks", " 2 7 0 ", "270", "0,00", nullptr},
    {"letters", "27O", "27", "-243,00", kShort27.c_str()},
};

// Each typed text, on the keyboard (false) or on the keypad (true).
class ChangeTyping : public ChangeDialogs, public ::testing::WithParamInterface<std::tuple<bool, Typed>> {
protected:
    // Each character as a key on the control that has the focus.
    void OnKeyboard(const std::string& keys) {
        // The focused control is asked for anew at each character, so a move of the focus while
        // typing is followed.
        for (const char k : keys) ASSERT_TRUE(host().type(*s.ActiveControl(), std::string(1, k))) << k;
    }
    void OnKeypad(const std::string& keys) {
        // The buttons stand in order of their digits, so k - '0' is the index: '7' gives 7, which
        // is Btn_Seven.
        const std::array<ui::Button*, 10> digits = {&s.Btn_Zero, &s.Btn_One, &s.Btn_Two,   &s.Btn_Three, &s.Btn_Four,
                                                    &s.Btn_Five, &s.Btn_Six, &s.Btn_Seven, &s.Btn_Eight, &s.Btn_Nine};
        for (const char k : keys) {
            if (k == ',' || k == '.') {
                // Comma and point share one key on the keypad.
                ASSERT_TRUE(host().click(s.Btn_Koma));
            } else if (k >= '0' && k <= '9') {
                ASSERT_TRUE(host().click(*digits[k - '0']));
            }
        }
    }
};

TEST_P(ChangeTyping, OnlyAnAmountIsTakenAndItsChangeShown) {
    const auto& [keypad, c] = GetParam();
    const char* const question = "После закрытия заказа корректировки в нём будут недоступны. Продолжить?";
    host().expectModal<TForm_Sdacha>([&](TForm_Sdacha& d) {
        // The amount due is shown before anything is typed.
        EXPECT_EQ(d.Panel3.Caption(), "270,00");
        keypad ? OnKeypad(c.keys) : OnKeyboard(c.keys);
        EXPECT_EQ(d.Panel1.Caption(), c.shown);
        EXPECT_EQ(d.Panel2.Caption(), c.change);
        // A real click on the close button, whose outcome depends on the text: it either closes
        // the order or leaves the window open with a refusal.
        ASSERT_TRUE(host().click(d.Btn_Close));
        if (c.refusal) {
            EXPECT_EQ(d.ModalResult(), ui::mrNone);
            EXPECT_TRUE(host().click(d.Btn_Exit));
        }
    });
    if (!c.refusal) host().answerMessageBox(ui::IDOK, question);
    Form_Zakaz->Btn_Sdacha.Click();
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{c.refusal ? c.refusal : question});
    // The order's row decides in the end: still open after a refusal, closed otherwise.
    EXPECT_EQ(OrderColumn("STATUS"), c.refusal ? "1" : "3");
}

// Combine pairs both ways of typing with the 16 texts, which gives 32 tests.
INSTANTIATE_TEST_SUITE_P(Texts, ChangeTyping, ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kTyped)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, Typed>>& info) {
                             // The prefix keeps the two runs of one text apart, as GoogleTest
                             // requires unique names of letters, digits and underscores. "a point"
                             // becomes keypad_a_point.
                             std::string name = std::get<0>(info.param) ? "keypad_" : "keyboard_";
                             for (const char ch : std::get<1>(info.param).what)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// A workstation whose decimal separator is a point: the window writes it,
// takes a comma for it too, and reads either.
TEST_F(ChangeDialogs, APointAsTheDecimalSeparator) {
    // The separator is a global of the whole program. The destructor puts it back however the test
    // ends, and the old value is taken here, before the change.
    struct Restore {
        char was = text::locale().decimal_separator;
        ~Restore() { text::locale().decimal_separator = was; }
    } restore;
    text::locale().decimal_separator = '.';
    const struct {
        const char* keys;
        const char* shown;
        const char* change;
    } cases[] = {{"270,5", "270.5", "0.50"}, {"270.5", "270.5", "0.50"}, {",", ".", ""}, {"269.995", "269.99", "-0.01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        s.Prepare(270, false);
        s.FormShow(s);
        // Here both separators are translated to their key codes, 188 for the comma and 190 for
        // the point; either one must appear as a point.
        for (const char* k = c.keys; *k; ++k) Keys({*k == ',' ? 188 : *k == '.' ? 190 : *k});
        EXPECT_EQ(s.Panel3.Caption(), "270.00");
        EXPECT_EQ(s.Panel1.Caption(), c.shown);
        EXPECT_EQ(s.Panel2.Caption(), c.change);
        // Clears the typed text before the next case starts.
        s.FormHide(s);
    }
}

// Each row gives an amount and a percentage, then the expected message and the field that must
// receive the focus for correction.
TEST_F(ChangeDialogs, DiscountRowChecks) {
    TForm_Skidka& k = *Form_Skidka;
    struct Case {
        const char* amount;
        const char* percent;
        const char* message;  // null: accepted
        // The field at fault; null goes with an accepted row, where the window closes and the
        // focus no longer matters.
        ui::Edit* focus;
    };
    // The percentage takes whole numbers from 1 to 100: 0 and 101 lie just outside, and 100 is
    // accepted. 99999999999 does not fit in 32 bits and still has to end in the range message, not
    // in a conversion error.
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
                // A refused row keeps the window open, so the handler cancels it after looking at
                // the focus.
                EXPECT_EQ(d.ModalResult(), ui::mrNone);
                EXPECT_EQ(d.ActiveControl(), c.focus);
                d.ModalResult(ui::mrCancel);
            }
        });
        const int result = k.ShowModal();
        // The result tells the caller whether to use the row: mrOk only when both fields passed.
        EXPECT_EQ(result, c.message ? ui::mrCancel : ui::mrOk);
        EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

// Changing a box stores its flag at once, without a confirming button.
TEST_F(ChangeDialogs, CashDeskFlagsAreStoredAndLogged) {
    TForm_ParamKassa& p = *Form_ParamKassa;
    p.CB_KassaSumma.Checked(true);
    p.CB_Talon.Checked(true);
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM IN ('KassaSumma', 'KassaTalon')"), "2");
    p.CB_KassaSumma.Checked(false);
    p.CB_Talon.Checked(false);
    // Switching off deletes the row, so a flag counts as set when its row exists.
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM IN ('KassaSumma', 'KassaTalon')"), "0");
    // Four changes give four log lines, in the order in which the boxes were changed.
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"Настройки|Разрешить смене закрывать заказ набраной вручную суммой",
                                                       "Настройки|Разрешить применять талоны питания",
                                                       "Настройки|Запретить смене закрывать заказ набраной вручную суммой",
                                                       "Настройки|Запретить применять талоны питания"}));
}

}  // namespace
