// The limit editor and the limit settings window.

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Kolvo.h"
#include "orders/Unit_Limit.h"
#include "orders/Unit_Monitor.h"
#include "tests/orders/taking/order_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Drives the limit editor and the limit settings window through their own controls, then checks by
// SQL what reached MENU_STR and MY_PARAM, and by the log what was audited. The editor tests first
// open the group and dish queries on one dish, because the buttons act on the current dish. The
// settings tests work on check boxes whose keys exist while they are ticked, with the minimum
// itself stored apart, on OK.
class Limits : public test::OrderTest {
protected:
    std::string Limit(std::int64_t dish) { return one("SELECT LIMIT FROM MENU_STR WHERE KOD = " + std::to_string(dish)); }
    void OpenEditorOn(std::int64_t dish) {
        TForm_Limit& w = *Form_Limit;
        w.QGroup.SQL = {"Select * from MENU_GROUP WHERE KOD_SPISOK_MENU = " + std::to_string(Menu())};
        w.QGroup.Open();
        w.OpenDishes();
        w.QStr.Locate("KOD", db::Value(static_cast<long long>(dish)));
    }
};

TEST_F(Limits, SetAndRemoveTheLimitOfADish) {
    const std::int64_t dish = AddDish("Плов", 120);
    OpenEditorOn(dish);
    std::string offered;
    // The handler is registered before the click because the quantity dialog runs inside Click().
    // It keeps the offered text for checking afterwards and types 0.
    host().expectModal<TForm_Kolvo>([&](TForm_Kolvo& k) {
        offered = k.E_Kolvo.Text();
        k.E_Kolvo.Text("0");
        k.ModalResult(ui::mrOk);
    });
    Form_Limit->BtnPlus.Click();
    EXPECT_EQ(offered, "0,00");
    // A typed 0 is stored as 0, while BtnClear below stores NULL, which means no limit.
    EXPECT_EQ(Limit(dish), "0");
    // The cursor must still be on the dish, or BtnClear would clear another one.
    EXPECT_EQ(Form_Limit->QStr.FieldByName("KOD").AsInt64(), dish);

    Form_Limit->BtnClear.Click();
    EXPECT_EQ(Limit(dish), test::kNull);
    // Limit edits leave no audit line.
    EXPECT_TRUE(NewLogLines().empty());
    Form_Limit->QGroup.Close();
    Form_Limit->QStr.Close();
}

TEST_F(Limits, SettingsCheckBoxesWriteTheirKeysAndAuditLines) {
    TForm_Monitor& m = *Form_Monitor;
    m.CheckBox1.Checked(true);
    m.CheckBox1.Checked(false);
    m.CheckBox3.Checked(true);
    EXPECT_TRUE(m.Edit1.Enabled());
    // Ticked and then unticked, the box leaves no key behind, yet both steps are audited.
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'limit_monitor'"), "0");
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'limit_min1'"), "1");
    EXPECT_EQ(NewLogLines(), (Lines{"Настройки|Разрешено включать лимиты с кухонного монитора",
                                   "Настройки|Запрещено включать лимиты с кухонного монитора",
                                   "Настройки|Установлен минимальный размер для установки лимита"}));
}

TEST_F(Limits, MinimumIsCheckedAndStoredOnOk) {
    TForm_Monitor& m = *Form_Monitor;
    m.CheckBox3.Checked(true);
    struct Case {
        const char* text;
        const char* message;
    } refused[] = {
        {"", "В поле минимального лимита должно быть целое положительное число !"},
        {"2x", "В поле минимального лимита должно быть положительное число !"},
        {"-1", "В поле минимального лимита должно быть положительное число !"},
        {",", "В поле минимального лимита должно быть положительное число !"},
    };
    // The messages are cleared on each pass, so the comparison sees one refusal alone. A lone
    // comma is refused like letters or a minus sign.
    for (const Case& c : refused) {
        host().clearMessageBoxes();
        m.Edit1.Text(c.text);
        m.BitBtn1.Click();
        EXPECT_EQ(Messages(), Lines{c.message}) << c.text;
    }
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'limit_min2'"), "0");
    m.Edit1.Text("2,5");
    m.BitBtn1.Click();
    // The comma typed in 2,5 is read as the decimal separator and the database gives the number
    // back as 2.5.
    EXPECT_EQ(one("SELECT FLOAT_PARAM FROM MY_PARAM WHERE NAME_PARAM = 'limit_min2'"), "2.5");
    m.CheckBox3.Checked(false);
    // Unticking removes both limit_min1 and limit_min2 and empties the field.
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM STARTING WITH 'limit_min'"), "0");
    EXPECT_FALSE(m.Edit1.Enabled());
    EXPECT_EQ(m.Edit1.Text(), "");
}

}  // namespace
