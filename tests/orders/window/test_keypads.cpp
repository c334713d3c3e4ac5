// The quantity dialog, the numeric keypad and the dish-code keypad.

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Klava.h"
#include "orders/Unit_Klaviatura.h"
#include "orders/Unit_Vibor.h"
#include "orders/PanelLinks.h"
#include "orders/PanelRows.h"
#include "orders/Unit_Kolvo.h"
#include "orders/Unit_Prg.h"
#include "orders/Unit_SKod.h"
#include "orders/Unit_Zakaz.h"
#include "tests/orders/window/window_fixture.h"

namespace {

// Drives four input windows through their buttons and key handlers and checks the text they leave,
// their modal results and the message boxes. A callback queued on host() before ShowModal plays
// the user while the window is open. The last two tests go past the input fields: one catches
// found dishes in a replaced WriteLine link, the other adds a real line and reads it back from
// ZAKAZ_STR.
class Keypads : public test::OrderWindowTest {};

TEST_F(Keypads, QuantityDialogButtonsAndChecks) {
    TForm_Kolvo& k = *Form_Kolvo;
    k.E_Kolvo.Text("1,00");
    k.BtnPlus.Click();
    k.Btn05.Click();
    EXPECT_EQ(k.E_Kolvo.Text(), "2,50");
    // The handler takes the key by reference and sets it to 0 once it has acted on it.
    int key = ui::vk::Subtract;
    k.FormKeyDown(k, key, 0);
    EXPECT_EQ(k.E_Kolvo.Text(), "1,50");
    EXPECT_EQ(key, 0);
    // Outside the order window (the limit editor) minus goes down to 0.
    k.E_Kolvo.Text("0,50");
    k.BtnMinus.Click();
    EXPECT_EQ(k.E_Kolvo.Text(), "0");

    const char* const kPositive = "В поле \"Количество\" должно быть записано положительное число !";
    struct Case {
        const char* typed;
        const char* left;
        bool accepted;
    };
    // The comma is the decimal sign, so 2.5 with a point is refused like an empty or negative
    // entry. A refusal also clears the field.
    for (const Case c : {Case{"", "", false}, Case{"2.5", "", false}, Case{"-1", "", false}, Case{"2,5", "2,5", true}}) {
        SCOPED_TRACE(c.typed);
        host().clearMessageBoxes();
        host().expectModal<TForm_Kolvo>([&](TForm_Kolvo& d) {
            d.E_Kolvo.Text(c.typed);
            d.BtnOk.Click();
            if (!c.accepted) {
                // A refused value leaves the dialog without a result, so the test cancels it to
                // end ShowModal.
                EXPECT_EQ(d.ModalResult(), ui::mrNone);
                d.ModalResult(ui::mrCancel);
            }
        });
        EXPECT_EQ(k.ShowModal(), c.accepted ? ui::mrOk : ui::mrCancel);
        EXPECT_EQ(Messages(), c.accepted ? std::vector<std::string>{} : std::vector<std::string>{kPositive});
        EXPECT_EQ(k.E_Kolvo.Text(), c.left);
    }
}

TEST_F(Keypads, NumericKeypadStartsEmptyAndTakesOneSeparator) {
    TForm_Klava& k = *Form_Klava;
    host().expectModal<TForm_Klava>([](TForm_Klava& d) {
        EXPECT_EQ(d.Edit1.Text(), "");
        for (ui::Button* b : {&d.Btn_Two, &d.Btn_Koma, &d.Btn_Koma, &d.Btn_Five}) b->Click();
        EXPECT_EQ(d.Edit1.Text(), "2,5");
        // Two steps back turn 2,5 into 2; with the comma gone a new one is accepted, giving 2,1.
        d.Btn_Back.Click();
        d.Btn_Back.Click();
        d.Btn_Koma.Click();
        d.Btn_One.Click();
        d.ModalResult(ui::mrCancel);
    });
    // This text must be gone when the callback runs, because opening the keypad clears the field.
    k.Edit1.Text("99");
    k.ShowModal();
    EXPECT_EQ(k.Edit1.Text(), "2,1");
}

TEST_F(Keypads, DishCodeKeypad) {
    TForm_SKod& k = *Form_SKod;
    std::vector<std::string> added;
    // The links are shared state. They are put back at the end because the replacement refers to
    // the local list of added names.
    const orders::panels::OrderLinks saved = orders::panels::Links();
    orders::panels::Links().WriteLine = [&](db::Query& dish, std::int64_t, double) {
        added.push_back(dish.FieldByName("NAME").AsString());
        return orders::panels::LineWrite{true, 1};
    };
    // 96 + 2 is the 2 of the numeric pad. The field goes 2, 22, 2, 22.
    for (int key : {int('2'), 96 + 2, ui::vk::Back, int('2')}) {
        int kk = key;
        k.FormKeyDown(k, kk, 0);
    }
    EXPECT_EQ(k.Edit1.Text(), "22");
    host().expectModal<TForm_Prg>([&](TForm_Prg& p) {
        k.BitBtn12.Click();
        EXPECT_EQ(k.Edit1.Text(), "");
        k.Edit1.Text("33");
        k.BitBtn12.Click();
        // A scanner may deliver more than a dish code holds: no dish has it.
        k.Edit1.Text(std::string(60, '7'));
        k.BitBtn12.Click();
        EXPECT_EQ(k.Edit1.Text(), "");
        p.ModalResult(ui::mrCancel);
    });
    host().clearMessageBoxes();
    Form_Prg->ShowModal();
    orders::panels::Links() = saved;
    // Three codes went in: one reached WriteLine as this dish, the other two gave one message
    // each.
    EXPECT_EQ(added, (std::vector<std::string>{"Чай"}));
    EXPECT_EQ(Messages(), (std::vector<std::string>(2, "Блюдо с указанным кодом в действующем меню не найдено !")));
}

TEST_F(Keypads, LetterKeyboardTypesLowerCaseAndAddsTheFoundDish) {
    TForm_Klaviatura& k = *Form_Klaviatura;
    TForm_Vibor& v = *Form_Vibor;
    k.FormShow(k);
    EXPECT_FALSE(k.Btn_OKS.Enabled());
    EXPECT_EQ(k.Btn_RU.Caption(), "EN");
    // Stopped by hand, so that the next check shows a lone space does not start the search timer.
    v.TimerOpenStr.Enabled(false);
    k.Btn_Space.Click();
    EXPECT_FALSE(v.TimerOpenStr.Enabled());
    // Ч, Ё, then Latin W and a colon.
    k.Letter(25).Click();
    k.Letter(33).Click();
    EXPECT_TRUE(v.TimerOpenStr.Enabled());
    k.Btn_EN.Click();
    // The caption names the layout that is not in use: EN while Russian letters are typed, RU
    // after the switch.
    EXPECT_EQ(k.Btn_RU.Caption(), "RU");
    k.Letter(2).Click();
    k.Letter(22).Click();
    EXPECT_EQ(v.E_Context.Text(), " чёw:");
    EXPECT_TRUE(k.Btn_OKS.Enabled());
    k.Btn_BackSpace.Click();
    EXPECT_EQ(v.E_Context.Text(), " чёw");
    k.Btn_EN.Click();

    // Btn_OKS adds the dish of this query's current row. The test fills the query itself and does
    // not wait for the timer.
    db::Query& q = v.QStr;
    q.Close();
    q.SetTransaction(Form_Base->TransactionRead);
    q.SQL = {"SELECT MENU_STR.*, MENU_GROUP.NAME_PARTNER_MEROV_PROGRAM FROM MENU_STR",
             "JOIN MENU_GROUP ON MENU_GROUP.KOD = MENU_STR.KOD_MENU_GROUP WHERE MENU_STR.NAME = 'Чай'"};
    q.Open();
    for (ui::Button* b : {&k.Digit(2), &k.Btn_Koma, &k.Btn_Koma, &k.Digit(5)}) b->Click();
    EXPECT_EQ(k.E_Klava.Text(), "2,5");
    k.Btn_OKS.Click();
    EXPECT_EQ(k.Caption(), "Виртуальная клавиатура." + std::string(22, ' ') +
                               "Добавлено блюдо < Чай > в количестве 2,5 п.");
    EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ_STR WHERE NAME_BLUDO = 'Чай' AND KOLVO = 2.5"), "1");
    EXPECT_EQ(k.E_Klava.Text(), "");
    k.Btn_Koma.Click();
    EXPECT_EQ(k.E_Klava.Text(), ",");
    k.Letter(1).Click();
    EXPECT_EQ(k.Caption(), "Виртуальная клавиатура");
}

}  // namespace
