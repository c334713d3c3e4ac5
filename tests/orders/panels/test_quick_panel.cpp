// The quick-selection panel in order mode: loading its buttons, presses that add
// and raise order lines, the quantity prompt and code entry.

#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/PanelLinks.h"
#include "orders/PanelRows.h"
#include "orders/Unit_Klava.h"
#include "orders/Unit_Prg.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Section.h"
#include "tests/orders/panels/panel_fixture.h"

namespace test {
namespace {

// Checks the quick-selection panel by pressing its buttons while it is shown modally and comparing
// the calls that reach the order-line writer. Buttons are loaded from rows in MY_PARAM and matched
// with today's menu by dish code. A recorded call holds the dish code, the line's key and the
// wanted quantity: key 0 asks for a new line, and later presses repeat the key 5001 with the new
// total. The writer test near the end empties the links, so that its presses reach the database
// instead.
class QuickPanel : public PanelTest {
public:
    // The four stored buttons cover the cases of loading: a dish with a colour, a dish with colour
    // 0, a dish that is switched off, and a code with no dish at all.
    QuickPanel() {
        borsch = AddDish(soups, 101, "Борщ", 120.5);
        AddDish(soups, 102, "Солянка", 150);
        AddDish(soups, 103, "Уха", 130, "0");  // switched off today
        StoreButton("Panel1", 101, 1, 255);
        StoreButton("Panel2", 102, 2, 0);
        StoreButton("Panel3", 103, 3, 65280);
        StoreButton("Panel4", 999, 4, 255);  // not in today's menu
    }
    // Shows the panel modally and runs `steps` while it shows.
    template <class F>
    void WithPanel(F steps) {
        // The handler has to be in place before ShowModal, which returns only after the exit
        // button is clicked. Captured references therefore stay valid while the steps run.
        host().expectModal<TForm_Prg>([&](TForm_Prg& p) {
            steps(p);
            p.Btn_Exit.Click();
        });
        Form_Prg->ShowModal();
    }
    std::int64_t borsch = 0;
};

TEST_F(QuickPanel, LoadShowsTodaysDishesAndLeavesMissingOnesStored) {
    WithPanel([](TForm_Prg& p) {
        EXPECT_EQ(p.Button(1).Caption(), "Борщ");
        EXPECT_EQ(p.Button(1).Color(), 255);
        EXPECT_EQ(p.Button(2).Caption(), "Солянка");
        EXPECT_EQ(p.Button(2).Color(), ui::clBtnFace) << "colour 0 is the default face";
        // Button 3 has a switched-off dish, button 4 an unknown code and button 5 no row. They
        // must look alike, with dish code 0, while the rows of 3 and 4 stay stored for a day when
        // the dishes are back.
        for (int n : {3, 4, 5}) {
            EXPECT_EQ(p.Button(n).Caption(), "") << n;
            EXPECT_EQ(p.State(n).DishCode, 0) << n;
        }
        EXPECT_EQ(p.PageControl1.ActivePage(), &p.TabSheet1);
    });
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM STARTING WITH 'Panel'"), "4");
    EXPECT_TRUE(QuickPanelLoaded);
}

TEST_F(QuickPanel, PressesRaiseOneLineAndTheNextShowingStartsANewOne) {
    WithPanel([&](TForm_Prg& p) {
        host().click(p.Button(1));
        host().click(p.Button(1));
        host().click(p.Button(1));
        EXPECT_EQ(p.Button(1).Caption(), "3 Борщ");
        EXPECT_EQ(p.Button(1).Color(), ui::clWindow);
        EXPECT_TRUE(p.Button(1).Enabled());
        host().click(p.Button(5));  // empty: nothing
    });
    EXPECT_EQ(calls, (std::vector<WriterCall>{{101, 0, 1}, {101, 5001, 2}, {101, 5001, 3}}));
    EXPECT_EQ(Form_Prg->Button(1).Caption(), "Борщ") << "hiding ends the ordered look";
    EXPECT_EQ(Form_Prg->Button(1).Color(), 255);
    calls.clear();
    // Hiding the panel forgets the line's key, so the same button now starts again with key 0 and
    // quantity 1.
    WithPanel([&](TForm_Prg& p) { host().click(p.Button(1)); });
    EXPECT_EQ(calls, (std::vector<WriterCall>{{101, 0, 1}}));
}

TEST_F(QuickPanel, RefusalsAndDishesGoneMeanwhileChangeNothing) {
    Form_Main->CB_Beep.Checked(true);
    WithPanel([&](TForm_Prg& p) {
        host().click(p.Button(1));
        // The refused press asks for 2 and is turned down, so the button must fall back to 1. The
        // next press then asks for 2 again, not 3, which is why that call appears twice.
        refuse = true;
        host().click(p.Button(1));
        EXPECT_EQ(p.Button(1).Caption(), "1 Борщ");
        EXPECT_EQ(p.State(1).Quantity, 1);
        refuse = false;
        host().click(p.Button(1));
        EXPECT_EQ(p.Button(1).Caption(), "2 Борщ") << "the refused step was undone";

        // The dish is switched off after the panel was loaded, so the press has to look it up
        // again instead of relying on the loaded caption. It gives the message and no call for
        // 102.
        exec("UPDATE MENU_STR SET STATUS = '0' WHERE KOD_BLUDO_MEROV_PROGRAM = 102");
        host().click(p.Button(2));
        EXPECT_EQ(p.Button(2).Caption(), "Солянка");
        EXPECT_TRUE(p.Button(2).Enabled());
    });
    EXPECT_EQ(calls, (std::vector<WriterCall>{{101, 0, 1}, {101, 5001, 2}, {101, 5001, 2}}));
    EXPECT_EQ(Messages(), std::vector<std::string>{orders::panels::kDishMissingText});
    // Four presses and four beeps, although one press was refused and one dish was gone.
    EXPECT_EQ(host().beeps().size(), 4u);
}

TEST_F(QuickPanel, TheQuantityPromptSetsTheLineToTheTypedQuantity) {
    Form_Prg->AskQuantity = true;
    // Consumed one per prompt. The empty entry counts as 1 and adds the line, "3" sets it to 3 and
    // not to 1 + 3, "0" removes it, and "7" then needs key 0 again because the old line no longer
    // exists.
    std::vector<std::string> typed = {"", "3", "0", "7"};
    std::vector<std::string> captions;
    host().onModal<TForm_Klava>([&](TForm_Klava& k) {
        captions.push_back(k.Caption());
        // The keypad form is shared and normally masks its input with '#'. The mask is off while a
        // quantity is typed and must be back afterwards, together with the empty caption.
        EXPECT_EQ(k.Edit1.PasswordChar(), 0u);
        k.Edit1.Text(typed.front());
        typed.erase(typed.begin());
        k.BitBtn12.Click();
    });
    WithPanel([&](TForm_Prg& p) {
        host().click(p.Button(1));
        EXPECT_EQ(p.Button(1).Caption(), "1 Борщ") << "empty means 1";
        host().click(p.Button(1));
        EXPECT_EQ(p.Button(1).Caption(), "3 Борщ");
        host().click(p.Button(1));
        EXPECT_EQ(p.Button(1).Caption(), "Борщ") << "0 removed the line";
        EXPECT_EQ(p.Button(1).Color(), 255);
        host().click(p.Button(1));
        EXPECT_EQ(p.Button(1).Caption(), "7 Борщ");
    });
    EXPECT_EQ(calls, (std::vector<WriterCall>{{101, 0, 1}, {101, 5001, 3}, {101, 5001, 0}, {101, 0, 7}}));
    EXPECT_EQ(captions, std::vector<std::string>(4, "Нет зачения - значит 1"));
    EXPECT_EQ(Form_Klava->Edit1.PasswordChar(), U'#');
    EXPECT_EQ(Form_Klava->Caption(), "");
}

TEST_F(QuickPanel, APromptCancelledOrUnreadableWritesNothing) {
    Form_Prg->AskQuantity = true;
    // The two handlers are used in order: the first press is cancelled without a message, the
    // second enters text that is no number and is told so.
    host().expectModal<TForm_Klava>([](TForm_Klava& k) { k.BitBtn13.Click(); });
    host().expectModal<TForm_Klava>([](TForm_Klava& k) {
        k.Edit1.Text("1,2,3");
        k.BitBtn12.Click();
    });
    WithPanel([&](TForm_Prg& p) {
        host().click(p.Button(1));
        host().click(p.Button(1));
        EXPECT_EQ(p.Button(1).Caption(), "Борщ");
    });
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Messages(), std::vector<std::string>{"Введено неверное количество !"});
}

TEST_F(QuickPanel, CodeEntryRaisesTheLowestButtonOrAddsASeparateLine) {
    AddDish(soups, 104, "Щи", 90);
    // Borsch now sits on buttons 1 and 9, so entering its code has to choose one of them; button 9
    // must keep its plain caption.
    StoreButton("Panel9", 101, 9, 0);
    WithPanel([&](TForm_Prg& p) {
        db::Query& found = Form_Base->QRead2;
        // Dish 104 is on the menu but on no button, so there is no line to remember and each entry
        // writes a separate one with key 0.
        for (std::int64_t code : {101, 101, 104, 104}) {
            ASSERT_TRUE(orders::panels::FindTodaysDish(found, Form_Base->TransactionRead, orders::panels::OpenShiftMenu(), code));
            p.AddFoundDish(found);
        }
        EXPECT_EQ(p.Button(1).Caption(), "2 Борщ");
        EXPECT_EQ(p.Button(9).Caption(), "Борщ");
        found.Close();
        // No row has this key, so AddFoundDish receives an empty result. It must give the message
        // and write nothing, which leaves the totals at four.
        found.SQL = {"SELECT * FROM MENU_STR WHERE KOD = -1"};
        found.Open();
        p.AddFoundDish(found);
    });
    EXPECT_EQ(calls, (std::vector<WriterCall>{{101, 0, 1}, {101, 5001, 2}, {104, 0, 1}, {104, 0, 1}}));
    EXPECT_EQ(totals, 4);
    EXPECT_EQ(Messages(), std::vector<std::string>{orders::panels::kDishMissingText});
}

TEST_F(QuickPanel, TheQuantitySwitchIsStoredAndShown) {
    Form_Prg->Btn_Kvo.Click();
    EXPECT_TRUE(Form_Prg->AskQuantity);
    EXPECT_EQ(Form_Prg->Btn_Kvo.Caption(), "Панель кол-во ВКЛ.");
    // The setting is stored by the row's mere presence: switching on adds it, switching off
    // deletes it.
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'panelkvo'"), "1");
    Form_Prg->Btn_Kvo.Click();
    EXPECT_FALSE(Form_Prg->AskQuantity);
    EXPECT_EQ(Form_Prg->Btn_Kvo.Caption(), "Панель кол-во ВЫКЛ.");
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'panelkvo'"), "0");
    EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(QuickPanel, TheScreenSaverButtonIsOffInFastFoodModeAndAsksForTheSplash) {
    Form_Main->CB_FastFood.Checked(true);
    WithPanel([](TForm_Prg& p) { EXPECT_FALSE(p.Btn_ScreenSaver.Enabled()); });
    Form_Main->CB_FastFood.Checked(false);
    ReturnToSplash = false;
    // WithPanel is not used here because the screen-saver button itself ends the modal showing,
    // and the result of ShowModal is needed.
    host().expectModal<TForm_Prg>([](TForm_Prg& p) {
        EXPECT_TRUE(p.Btn_ScreenSaver.Enabled());
        p.Btn_ScreenSaver.Click();
    });
    EXPECT_EQ(Form_Prg->ShowModal(), ui::mrCancel);
    EXPECT_TRUE(ReturnToSplash);
    ReturnToSplash = false;
}

}  // namespace
}  // namespace test

namespace test {
namespace {

// With nothing put in the links, presses go through the real order-line writer
// into the order current in QZakaz.
TEST_F(QuickPanel, PressesWriteThroughTheOrderLineWriter) {
    // Clearing the links removes the recording writer, so the presses write real rows.
    orders::panels::Links() = {};
    const std::int64_t order = AddOrder(shift, 1, 1);
    db::Query& orders = OpenShiftOrders();
    // The writer adds to the order QZakaz stands on, so the cursor must be on the new order before
    // the first press.
    ASSERT_TRUE(orders.Locate("KOD", db::Value(order)));
    WithPanel([&](TForm_Prg& p) {
        host().click(p.Button(1));
        host().click(p.Button(1));
        EXPECT_EQ(p.Button(1).Caption(), "2 Борщ");
    });
    // GoogleTest evaluates the streamed part only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(rows("SELECT NAME_BLUDO, KOLVO FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + std::to_string(order)),
              (Rows{{"Борщ", "2"}}));
    const auto log = NewLogLines();
    ASSERT_EQ(log.size(), 2u);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(log[0].rfind("Выбор блюд|Заказ № 1", 0), 0u) << log[0];
}

}  // namespace
}  // namespace test

namespace test {
namespace {

// The kitchen button sets the dialog's section boxes up from the sections' modes.
TEST_F(QuickPanel, TheKitchenDialogOffersOnlyAvailableSections) {
    // Section 2 gets mode 1, the others 0. Mode 0 gives both boxes enabled with the first one
    // checked; mode 1 gives both cleared and disabled.
    for (int k = 1; k <= 5; ++k) Form_MyPrint->RGS(k).ItemIndex(k == 2 ? 1 : 0);
    // Checked beforehand to prove that the button sets the boxes afresh and does not keep an
    // earlier choice.
    Form_Section->CBS1_2.Checked(true);
    host().expectModal<TForm_Section>([](TForm_Section& s) {
        EXPECT_TRUE(s.CBS1_1.Checked() && s.CBS1_1.Enabled());
        EXPECT_TRUE(!s.CBS1_2.Checked() && s.CBS1_2.Enabled());
        EXPECT_TRUE(!s.CBS2_1.Checked() && !s.CBS2_1.Enabled());
        EXPECT_TRUE(!s.CBS2_2.Checked() && !s.CBS2_2.Enabled());
        EXPECT_TRUE(s.CBS5_1.Checked() && s.CBS5_1.Enabled());
        s.ModalResult(ui::mrCancel);
    });
    Form_Prg->Btn_Section.Click();
    EXPECT_EQ(host().modalLog().back(), "TForm_Section");
}

}  // namespace
}  // namespace test
