// The order window's enabling, its keypad and keys, dish codes and the
// quantity buttons.

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Kolvo.h"
#include "orders/Unit_Prg.h"
#include "orders/Unit_Zakaz.h"
#include "tests/orders/window/window_fixture.h"

namespace {

// Drives the order window through its buttons and its key handler, then checks three outcomes: the
// state of the controls, the messages shown and the order lines read back from the database. The
// fixture supplies an order numbered 7 with two lines, borscht 2 and tea 1, and the expected texts
// build on them. Tests that change rows behind the window call Load or reopen the query before
// acting, because the window works from data already loaded. Answers to dialogs are registered
// before the click or key that raises them.
class OrderWindow : public test::OrderWindowTest {
protected:
    TForm_Zakaz& w = *Form_Zakaz;
    // Reads the stored lines, not the grid, in KOD order, so an added line comes last. Each entry
    // is name, quantity and printed mark, so "Борщ 2 0; " is two portions not yet printed by the
    // section.
    std::string Lines() {
        std::string out;
        for (const auto& r : rows("SELECT NAME_BLUDO, KOLVO, PRINT_SECTION FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " +
                                  std::to_string(Order()) + " ORDER BY KOD"))
            out += r[0] + " " + r[1] + " " + r[2] + "; ";
        return out;
    }
    // Calls the window's key handler directly with the grid as sender, so no keyboard focus is
    // involved.
    void Key(int k) {
        int key = k;
        w.EditKolvo(w.GridStrZakaz, key, 0);
    }
};

TEST_F(OrderWindow, EnablingFollowsStatusRightsAndSettings) {
    struct Case {
        const char* name;
        int user;
        int orderStatus;
        bool printForbidden;
        bool close, add, print, del, panel;
    };
    // The closed order also has the printing ban switched on, yet printing stays enabled: the ban
    // concerns open orders only. The staff row differs from the first in the close button alone.
    const Case cases[] = {
        {"admin, open order", kStatusAdmin, 1, false, true, true, true, true, true},
        {"staff, open order", kStatusStaff, 1, false, false, true, true, true, true},
        {"open order, printing of open orders forbidden", kStatusAdmin, 1, true, true, true, false, true, true},
        {"closed order", kStatusAdmin, 3, true, false, false, true, false, true},
        {"basket order", kStatusAdmin, 0, false, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogInAs(AdminKod(), c.user, "Администратор");
        Form_Main->RG_PrintClose.ItemIndex(c.printForbidden ? 1 : 0);
        // The status is stored before Load so that the window opens on it. Load's second argument
        // is true for statuses 0 and 1 and false for the closed order's 3.
        Set("STATUS", std::to_string(c.orderStatus));
        Load(Order(), c.orderStatus < 2);
        EXPECT_EQ(w.BtnClose.Enabled(), c.close);
        EXPECT_EQ(w.Btn_Add.Enabled(), c.add);
        EXPECT_EQ(w.BtnPrint.Enabled(), c.print);
        EXPECT_EQ(w.BtnDel.Enabled(), c.del);
        EXPECT_EQ(w.Panel2.Enabled(), c.panel);
        EXPECT_FALSE(w.BtnOtlog.Enabled());
        EXPECT_EQ(w.GridStrZakaz.Columns()[7].Visible(), c.orderStatus == 0);
        EXPECT_EQ(w.Caption(), "Заказ № 7");
    }
}

TEST_F(OrderWindow, AccountMarkupAndDiscountCaptions) {
    const std::int64_t ls = AddAccount("Петров", "Y");
    Set("KOD_LS", std::to_string(ls));
    Set("FLAG_SKIDKA", "1");
    Set("PERCENT_NACENKA", "10");
    Set("KASSA_SUMMA", "50");
    // The currency text is appended to the discount without a space, so 50 becomes "Скидка
    // 50руб.".
    Form_Main->E_Rub.Text("руб.");
    struct Case {
        int user;
        bool clearLs;
        const char* lsCaption;
        bool lsEnabled;
    };
    // An administrator may cancel the account whatever the setting, a chief only with CB_ClearLS
    // checked, and a cashier not even then.
    const Case cases[] = {{kStatusAdmin, false, "Отмена Л/счёта", true},
                          {kStatusChief, false, "На лицевой счёт", false},
                          {kStatusChief, true, "Отмена Л/счёта", true},
                          {kStatusCashier, true, "На лицевой счёт", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        LogInAs(AdminKod(), c.user, "Администратор");
        Form_Main->CB_ClearLS.Checked(c.clearLs);
        Load();
        EXPECT_EQ(w.BtnLS.Caption(), c.lsCaption);
        EXPECT_EQ(w.BtnLS.Enabled(), c.lsEnabled);
        EXPECT_TRUE(w.BtnOtlog.Enabled());
        EXPECT_TRUE(w.CB_EnableSkidka.Enabled());
        EXPECT_TRUE(w.CB_EnableSkidka.Checked());
        EXPECT_EQ(w.Btn_Nacenka.Caption(), "Наценка 10%");
        // The account forbids markups.
        EXPECT_FALSE(w.Btn_Nacenka.Enabled());
        EXPECT_EQ(w.Btn_SkidSumm.Caption(), "Скидка 50руб.");
    }
}

TEST_F(OrderWindow, KeypadTakesOneSeparatorAndBackFreesIt) {
    // The second separator is ignored, so the four clicks leave "1,5" and not "1,,5".
    for (ui::Button* b : {&w.Btn_One, &w.Btn_Koma, &w.Btn_Koma, &w.Btn_Five}) b->Click();
    EXPECT_EQ(w.E_Klava.Text(), "1,5");
    // The first Back removes the 5 and the second the separator. Only then can a separator be
    // typed again.
    w.Btn_Back.Click();
    w.Btn_Back.Click();
    EXPECT_EQ(w.E_Klava.Text(), "1");
    w.Btn_Koma.Click();
    EXPECT_EQ(w.E_Klava.Text(), "1,");
    // On the accounts sheet the keypad only clears.
    Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_LS);
    w.Btn_Two.Click();
    EXPECT_EQ(w.E_Klava.Text(), "");
    // The flag has to go together with the text, otherwise the next number typed could not take a
    // separator.
    EXPECT_FALSE(w.DecimalTyped);
}

TEST_F(OrderWindow, KeysWorkOnlyOnAnEditableOrderWithLines) {
    // Covers both digit ranges: the main row, where the key code equals the character, and the
    // numeric pad, where 96 + 5 is the digit 5.
    Key('3');
    Key(ui::vk::Decimal);
    Key(96 + 5);
    EXPECT_EQ(w.E_Klava.Text(), "3,5");
    Key(ui::vk::Back);
    EXPECT_EQ(w.E_Klava.Text(), "3,");

    w.E_Klava.Text("");
    // With no lines there is nothing to give a quantity to, so the digit is dropped and no dialog
    // opens.
    exec("DELETE FROM ZAKAZ_STR");
    Load();
    Key('4');
    EXPECT_EQ(w.E_Klava.Text(), "");
    EXPECT_TRUE(host().modalLog().empty());
}

TEST_F(OrderWindow, KeysPressOnlyTheButtonsTheWindowEnabled) {
    struct Case {
        const char* name;
        int key;
        const char* typed;  // E_Klava before the key
        ui::Button TForm_Zakaz::*button;
    };
    // Insert appears twice because the typed text decides its button: a code goes to Btn_Kod, an
    // empty field to Btn_Add. The numeric + likewise needs a typed quantity to reach BtnAddPorc;
    // with an empty field it opens the quantity dialog.
    const Case cases[] = {
        {"Delete", 46, "", &TForm_Zakaz::BtnDel},
        {"Insert with a typed code", 45, "11", &TForm_Zakaz::Btn_Kod},
        {"Insert without a code", 45, "", &TForm_Zakaz::Btn_Add},
        {"Enter", 13, "2", &TForm_Zakaz::Btn_OKS},
        {"Backspace", 8, "2", &TForm_Zakaz::Btn_Back},
        {"separator", 188, "2", &TForm_Zakaz::Btn_Koma},
        {"numeric + with a typed quantity", 107, "2", &TForm_Zakaz::BtnAddPorc},
        {"digit", '7', "", &TForm_Zakaz::Btn_Seven},
        {"numeric pad digit", 96 + 7, "", &TForm_Zakaz::Btn_Seven},
        {"Esc", 27, "", &TForm_Zakaz::BtnExit},
    };
    for (const Case& c : cases) {
        for (const bool enabled : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (enabled ? ", enabled" : ", disabled"));
            ui::Button& b = w.*c.button;
            const ui::NotifyEvent handler = b.OnClick;
            int clicks = 0;
            // The counter replaces the real action, so Delete or Esc leaves the order and the
            // window intact for the cases that follow.
            b.OnClick = [&](ui::Object&) { ++clicks; };
            const bool was = b.Enabled();
            b.Enabled(enabled);
            w.E_Klava.Text(c.typed);
            Key(c.key);
            EXPECT_EQ(clicks, enabled ? 1 : 0);
            b.Enabled(was);
            // The handler is put back before the pass ends, since the counting one refers to a
            // local variable that is about to disappear.
            b.OnClick = handler;
        }
    }
}

TEST_F(OrderWindow, DeleteKeyKeepsTheLineWhereTheWindowDisabledDeleting) {
    // As when the window is opened from the fast-food panel.
    const std::string before = Lines();
    ASSERT_FALSE(before.empty());
    w.BtnDel.Enabled(false);
    Key(46);
    EXPECT_EQ(Lines(), before);
    // Not even a confirmation may appear, so the key must stop before the deletion starts.
    EXPECT_TRUE(host().messageBoxes().empty());
}

TEST_F(OrderWindow, DishCodeNotInTheMenuIsReported) {
    for (const char* code : {"99", "33"}) {  // unknown, and a dish that is switched off
        SCOPED_TRACE(code);
        host().clearMessageBoxes();
        w.E_Klava.Text(code);
        w.Btn_Kod.Click();
        EXPECT_EQ(Messages(), (std::vector<std::string>{"Блюдо с указанным кодом в действующем меню не найдено !"}));
        EXPECT_EQ(w.E_Klava.Text(), "");
    }
    EXPECT_EQ(Lines(), "Борщ 2 0; Чай 1 0; ");
}

TEST_F(OrderWindow, DishCodeWithoutAnOpenShiftFindsNothing) {
    exec("UPDATE SMENA SET STATUS = 11");
    // The open-shift query keeps the rows it fetched, so it is reopened to notice that the shift
    // is no longer open.
    Form_Base->QSmenaOpen.Close();
    Form_Base->QSmenaOpen.Open();
    // The next test adds tea with this same code, so the shift is the only reason for the refusal
    // here.
    w.E_Klava.Text("22");
    w.Btn_Kod.Click();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Блюдо с указанным кодом в действующем меню не найдено !"}));
    EXPECT_EQ(Lines(), "Борщ 2 0; Чай 1 0; ");
}

TEST_F(OrderWindow, DishCodeAddsOnePortion) {
    w.E_Klava.Text("22");
    w.Btn_Kod.Click();
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    // The portion becomes a line of its own although tea is already in the order; the existing
    // line stays at 1.
    EXPECT_EQ(Lines(), "Борщ 2 0; Чай 1 0; Чай 1 0; ");
    EXPECT_EQ(w.L_Summa.Caption(), "300,00");
}

TEST_F(OrderWindow, QuantityButtonsSetOrAddPortions) {
    Form_Base->QZakazStr.First();
    // Adds half a portion to the current line: 2 becomes 2.5.
    w.Btn05.Click();
    EXPECT_EQ(Lines(), "Борщ 2.5 0; Чай 1 0; ");

    Form_Base->QZakazStr.First();
    // A typed number with OK replaces the quantity, so 2.5 becomes 4 and not 6.5.
    w.Btn_Four.Click();
    w.Btn_OKS.Click();
    // OK moves on to the next line.
    EXPECT_EQ(Form_Base->QZakazStr.FieldByName("NAME_BLUDO").AsString(), "Чай");
    w.Btn_Two.Click();
    // This button adds the typed number instead: tea goes from 1 to 3.
    w.BtnAddPorc.Click();
    EXPECT_EQ(Lines(), "Борщ 4 0; Чай 3 0; ");
    EXPECT_EQ(w.E_Klava.Text(), "");
}

TEST_F(OrderWindow, APrintedLineGetsACopyForTheNewQuantity) {
    exec("UPDATE ZAKAZ_STR SET PRINT_SECTION = 1 WHERE NAME_BLUDO = 'Борщ'");
    Load();
    Form_Base->QZakazStr.First();
    const char* question =
        "Данная строчка заказа уже отпечатана на принтере секции и количество в ней не может быть изменено. "
        "Добавить это блюдо в новую строку заказа ?";
    host().answerMessageBox(ui::IDCANCEL, question);
    w.Btn_Three.Click();
    w.Btn_OKS.Click();
    // Cancel leaves the lines untouched and also discards the typed 3.
    EXPECT_EQ(Lines(), "Борщ 2 1; Чай 1 0; ");
    EXPECT_EQ(w.E_Klava.Text(), "");

    Form_Base->QZakazStr.First();
    host().answerMessageBox(ui::IDOK, question);
    w.Btn_Three.Click();
    w.Btn_OKS.Click();
    // The printed line keeps its 2, and the new unprinted line carries the full 3 typed, not the
    // difference of 1.
    EXPECT_EQ(Lines(), "Борщ 2 1; Чай 1 0; Борщ 3 0; ");
}

TEST_F(OrderWindow, PlusKeyOpensTheQuantityDialogOnePortionMore) {
    Form_Base->QZakazStr.First();
    std::string shown;
    host().expectModal<TForm_Kolvo>([&](TForm_Kolvo& k) {
        shown = k.E_Name.Text() + " " + k.E_Kolvo.Text();
        k.BtnOk.Click();
    });
    Key(ui::vk::Add);
    // The dialog proposes the line's quantity plus one, 2 + 1, and pressing OK there stores it as
    // it stands.
    EXPECT_EQ(shown, "Борщ 3,00");
    EXPECT_EQ(Lines(), "Борщ 3 0; Чай 1 0; ");
    // Unlike OK on the keypad, the dialog leaves the cursor on the same line.
    EXPECT_EQ(Form_Base->QZakazStr.FieldByName("NAME_BLUDO").AsString(), "Борщ");
}

TEST_F(OrderWindow, FastFoodOpensTheQuickPanelForANewEmptyOrderOfACashier) {
    Form_Main->CB_FastFood.Checked(true);
    exec("DELETE FROM ZAKAZ_STR");
    for (int user : {kStatusAdmin, kStatusCashier}) {
        SCOPED_TRACE(user);
        LogInAs(AdminKod(), user, "Администратор");
        int shown = 0;
        host().onModal<TForm_Prg>([&](TForm_Prg& p) {
            ++shown;
            p.ModalResult(ui::mrCancel);
        });
        // Loading clears this flag, for the administrator too, so each pass has to set it again to
        // count as a fresh opening.
        w.JustOpened = true;
        Load();
        EXPECT_EQ(shown, user == kStatusCashier ? 1 : 0);
        EXPECT_FALSE(w.JustOpened);
    }
}

}  // namespace
