// The markup and sum-discount tables: the protected rows, the new-row
// dialog's checks, deletions and the availability switch, with their audit lines.

#include "core/Unit_Main.h"
#include "orders/Unit_Nacenka.h"
#include "orders/Unit_NewNacenka.h"
#include "tests/orders/menu/menu_fixture.h"

namespace {

// Works through the markup window as a user does, opening it from the main form and pressing its
// buttons, then compares the rows, messages and audit lines. InWindow wraps the whole visit, and
// within it NewRow prepares the answer of the next new-row dialog. NewRow must therefore come
// before the click that opens that dialog. The same dialog serves both tables, and the button
// pressed decides whether a markup or a discount is added.
class Markups : public test::MenuTest {
protected:
    // The discount rows and the availability switch are cleared so that a test sees only what it
    // creates. The markup rows are left alone. The currency text is set because it appears in the
    // discount audit lines.
    Markups() {
        exec("DELETE FROM MY_PARAM WHERE NAME_PARAM IN ('TableSkidkaSumma', 'EnabledSkidSumm')");
        Form_Main->E_Rub.Text("руб.");
    }
    // Shows the window in maintenance mode and runs `steps` in it.
    void InWindow(const std::function<void(TForm_Nacenka&)>& steps) {
        // The click below runs the window to its end, so the handler is queued first. It closes
        // the window itself once the steps are done.
        host().expectModal<TForm_Nacenka>([&](TForm_Nacenka& w) {
            steps(w);
            w.Btn_Ok.Click();
        });
        Form_Main->Btn_Nacenka.Click();
    }
    void NewRow(const std::string& name, const std::string& value) {
        // The handler runs after NewRow has returned, so the texts are captured by copy.
        // References to the parameters could be dangling by then.
        host().expectModal<TForm_NewNacenka>([=](TForm_NewNacenka& d) {
            d.Edit1.Text(name);
            d.Edit2.Text(value);
            d.BitBtn1.Click();
            // A refusal leaves the dialog open without a result, and cancelling it lets the
            // button's click return.
            if (d.ModalResult() == ui::mrNone) d.BitBtn2.Click();
        });
    }
    // Rows are read in the dataset's own order, so comparing the result checks the sorting as well
    // as the names.
    static std::vector<std::string> Names(db::Query& q) {
        std::vector<std::string> out;
        for (int r = 0; r < q.RecordCount(); ++r) out.push_back(q.FieldByName("STRING_PARAM").AsStringAt(r));
        return out;
    }
};

// The first visit adds the missing row and the second must find it instead of adding another. The
// row is created by the program, not by a user, and leaves no audit line. The leading space is
// part of the stored name.
TEST_F(Markups, OpeningCreatesTheNoDiscountRowOnce) {
    InWindow([](TForm_Nacenka&) {});
    InWindow([](TForm_Nacenka& w) { EXPECT_EQ(Names(w.Q1), std::vector<std::string>{" Без скидки суммой"}); });
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'TableSkidkaSumma' AND INTEGER_PARAM = 0"), "1");
    EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(Markups, DialogRefusesAllButWholeNumbers) {
    struct Case {
        const char *name, *value, *message;
    };
    // A name is required first, then a value. A minus inside the number, a percent sign and a
    // fraction are all refused as not being whole numbers.
    const Case cases[] = {
        {"", "5", "Нет названия новой наценки !"},
        {"Банкет", "", "Нет процента наценки !"},
        {"Банкет", "1-0", "В поле \"Процент\" должно быть записано целое число !"},
        {"Банкет", "10%", "В поле \"Процент\" должно быть записано целое число !"},
        {"Банкет", "1.5", "В поле \"Процент\" должно быть записано целое число !"},
    };
    InWindow([&](TForm_Nacenka& w) {
        for (const Case& c : cases) {
            NewRow(c.name, c.value);
            w.Btn_Add.Click();
        }
        // The discount button gives its own wording for an empty value, a missing sum in place of
        // a missing percent.
        NewRow("Доставка", "");
        w.BtnAddSkid.Click();
    });
    std::vector<std::string> expected;
    for (const Case& c : cases) expected.push_back(c.message);
    expected.push_back("Нет суммы скидки !");
    EXPECT_EQ(Messages(), expected);
    // The value field must be empty after a refusal, so the next opening does not begin with a
    // rejected number.
    EXPECT_EQ(Form_NewNacenka->Edit2.Text(), "");
    EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(Markups, RowsAreAddedListedByValueAndDeletedExceptTheProtectedOnes) {
    // Each answer is tied to its question, so the markup and the discount deletions are confirmed
    // separately.
    host().answerMessageBox(ui::IDOK, "Вы действительно желаете удалить эту наценку из таблицы ?");
    host().answerMessageBox(ui::IDOK, "Вы действительно желаете удалить эту скидку из таблицы ?");
    InWindow([&](TForm_Nacenka& w) {
        NewRow("Скидка дня", "-10");
        w.Btn_Add.Click();
        NewRow("Банкет", "10");
        w.Btn_Add.Click();
        NewRow("Банкет", "15");
        w.Btn_Add.Click();
        // The order follows the value: -10, 0, 10, 15. Two markups may share a name.
        EXPECT_EQ(Names(w.Q), (std::vector<std::string>{"Скидка дня", " Без наценки", "Банкет", "Банкет"}));
        // The zero markup is protected, and trying to delete it must change nothing. The first row
        // after that is the -10 markup, which may go.
        w.Q.Locate("STRING_PARAM", db::Value(" Без наценки"));
        w.Btn_Del.Click();
        w.Q.First();
        w.Btn_Del.Click();
        NewRow("Постоянный", "50");
        w.BtnAddSkid.Click();
        // The first discount is the protected zero row and the last is the one of 50 just added,
        // so only the second press deletes anything.
        w.Q1.First();
        w.BtnDelSkid.Click();
        w.Q1.Last();
        w.BtnDelSkid.Click();
        EXPECT_EQ(Names(w.Q1), std::vector<std::string>{" Без скидки суммой"});
    });
    // Four deletions were tried but only two questions asked, so the protected rows are turned
    // down before any confirmation.
    EXPECT_EQ(host().messageBoxes().size(), 2u);
    EXPECT_EQ(host().messageBoxes()[0].caption, "Удаление наценки");
    EXPECT_EQ(host().messageBoxes()[1].caption, "Удаление скидки");
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{
                                 "Настройки|Добавлена наценка << Скидка дня >> -10%",
                                 "Настройки|Добавлена наценка << Банкет >> 10%",
                                 "Настройки|Добавлена наценка << Банкет >> 15%",
                                 "Настройки|Удалена наценка << Скидка дня >> -10%",
                                 "Настройки|Добавлена скидка суммой << Постоянный >> 50 руб.",
                                 "Настройки|Удалена скидка суммой << Постоянный >> 50 руб.",
                             }));
}

// A discount by sum is a whole number of money from 1 to the column's
// range; a markup any whole number the column holds. Anything else is
// refused by the dialog itself: no row, no audit line, no engine's text.
TEST_F(Markups, NumbersOutsideTheColumnOrBelowOneRubleAreRefusedByTheDialog) {
    const std::string sum = "В поле \"Сумма\" должно быть записано целое число от 1 до 2147483647 !";
    const std::string percent = "В поле \"Процент\" должно быть записано целое число !";
    const std::string percentRange = "В поле \"Процент\" должно быть записано целое число от -2147483648 до 2147483647 !";
    // The flag chooses the button. The values go just past the 32-bit range, then far past it,
    // then past 64 bits, so that no conversion wraps round or throws. For a discount the lone
    // minus, zero and a leading space all get the range message, while for a markup a lone minus
    // is simply not a number.
    const struct {
        bool markup;
        const char *value;
        std::string message;
    } cases[] = {
        {false, "-50", sum},        {false, "-", sum},         {false, "0", sum},
        {false, "000", sum},        {false, "2147483648", sum}, {false, "12345678901234567", sum},
        {false, "99999999999999999999999", sum}, {false, "1.5", sum}, {false, " 5", sum},
        {true, "-", percent},       {true, "2147483648", percentRange}, {true, "-2147483649", percentRange},
        {true, "12345678901234567", percentRange},
    };
    InWindow([&](TForm_Nacenka& w) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.value);
            NewRow("Ошибка", c.value);
            EXPECT_NO_THROW((c.markup ? w.Btn_Add : w.BtnAddSkid).Click());
            // The messages are checked after every value, so each refusal has to produce its own
            // single message.
            EXPECT_EQ(TakeMessages(), std::vector<std::string>{c.message});
            EXPECT_EQ(Form_NewNacenka->Edit2.Text(), "");
        }
    });
    // All the refused rows share this name, so one count covers both tables.
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE STRING_PARAM = 'Ошибка'"), "0");
    EXPECT_TRUE(NewLogLines().empty());

    // The ends of the ranges are stored as the numbers they are.
    InWindow([&](TForm_Nacenka& w) {
        NewRow("Рубль", "1");
        w.BtnAddSkid.Click();
        NewRow("Вся", "2147483647");
        w.BtnAddSkid.Click();
        // Leading zeros are dropped: 0050 is stored and logged as 50.
        NewRow("Нули", "0050");
        w.BtnAddSkid.Click();
        NewRow("Ниже", "-2147483648");
        w.Btn_Add.Click();
    });
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
    // Sorting by the number puts the lowest markup first and the largest discount last, which
    // shows that neither end of the range was wrapped or cut.
    EXPECT_EQ(rows("SELECT STRING_PARAM, INTEGER_PARAM FROM MY_PARAM WHERE STRING_PARAM IN ('Рубль', 'Вся', 'Нули', "
                   "'Ниже') ORDER BY INTEGER_PARAM"),
              (test::Rows{{"Ниже", "-2147483648"}, {"Рубль", "1"}, {"Нули", "50"}, {"Вся", "2147483647"}}));
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{
                                 "Настройки|Добавлена скидка суммой << Рубль >> 1 руб.",
                                 "Настройки|Добавлена скидка суммой << Вся >> 2147483647 руб.",
                                 "Настройки|Добавлена скидка суммой << Нули >> 50 руб.",
                                 "Настройки|Добавлена наценка << Ниже >> -2147483648%",
                             }));
}

TEST_F(Markups, AvailabilitySwitchStoresItsPresenceRow) {
    InWindow([&](TForm_Nacenka& w) {
        w.CB_EnabledSkidSumm.Checked(true);
        EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'EnabledSkidSumm'"), "1");
        // The switch is on when a row exists. A second row is added by hand, because switching off
        // must delete every such row: one left behind would still mean on.
        exec("INSERT INTO MY_PARAM (NAME_PARAM) VALUES ('EnabledSkidSumm')");
        w.CB_EnabledSkidSumm.Checked(false);
    });
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'EnabledSkidSumm'"), "0");
    // One line is logged per switch, whatever the number of rows deleted.
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"Настройки|Разрешить скидки суммой",
                                                       "Настройки|Запретить скидки суммой"}));
}

}  // namespace
