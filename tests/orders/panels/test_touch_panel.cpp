// The fast-food touch panel: loading its cells, presses and portion counters, the
// order it opens, cancels and closes, and its set-up of dishes, icons, colours and
// font.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_RG.h"
#include "orders/PanelLinks.h"
#include "orders/PanelRows.h"
#include "orders/Unit_FindBludo.h"
#include "orders/Unit_Image.h"
#include "orders/Unit_Prg2.h"
#include "orders/Unit_Sdacha.h"
#include "orders/Unit_Zakaz.h"
#include "platform/text/format.h"
#include "tests/orders/panels/panel_fixture.h"

namespace test {
namespace {

// Exercises the fast-food panel, whose cells combine a panel, memo, price field, image and portion
// counter, from loading through ordering to set-up. Presses go to a recording writer as dish code,
// line key and wanted quantity, while orders, set-up rows and log lines are checked in the
// database. The order buttons depend on the open order and on whether the main form is visible, so
// tests of opening an order hide that form first. In set-up mode a press on a cell opens a choice
// dialog instead of ordering.
class TouchPanel : public PanelTest {
public:
    // The currency words are read from the main form when prices are written into the cells. The
    // prices cover even rubles, plain kopecks and kopecks below ten. Rows for this panel start
    // with "2anel", which keeps them apart from the quick panel's "Panel" rows.
    TouchPanel() {
        Form_Main->E_Rub.Text("руб.");
        Form_Main->E_Kop.Text("коп.");
        AddDish(soups, 101, "Борщ", 12.70);
        AddDish(soups, 102, "Солянка", 12.05);
        AddDish(soups, 103, "Уха", 9);
        StoreButton("2anel1", 101, 1, 255);
        StoreButton("2anel2", 102, 2, 0);
    }
    // Brings the panel back to a state it can be left from, whatever the steps did. An open order
    // keeps the exit button off, so the order flag is dropped, set-up is left, and the exit is
    // enabled before it is clicked. The flag is dropped in memory only; a row made by the steps
    // stays in the database.
    template <class F>
    void WithPanel(F steps) {
        host().expectModal<TForm_Prg2>([&](TForm_Prg2& p) {
            steps(p);
            if (p.OrderOpen) {
                p.OrderOpen = false;
                p.UpdateOrderButtons();
            }
            if (p.SetupMode) p.Btn_Setup.Click();
            p.Btn_Exit.Enabled(true);
            p.Btn_Exit.Click();
        });
        Form_Prg2->ShowModal();
    }
    // The set-up choice dialog answers with item `i`.
    void Choose(int i) {
        host().expectModal<TForm_RG>([i](TForm_RG& rg) {
            EXPECT_EQ(rg.RadioGroup1.Caption(), "Выбираем для кнопки");
            EXPECT_EQ(rg.RadioGroup1.ItemIndex(), 0);
            rg.RadioGroup1.ItemIndex(i);
            rg.ModalResult(ui::mrOk);
        });
    }
};

TEST_F(TouchPanel, CellsShowTodaysNamesAndPricesInRublesAndKopecks) {
    WithPanel([](TForm_Prg2& p) {
        EXPECT_EQ(p.CellAt(1).memo->Text(), "Борщ");
        EXPECT_EQ(p.CellAt(1).edit->Text(), "12руб. 70коп.");
        // 12.05 shows that kopecks are padded to two digits; without that it would read as 5
        // kopecks with no leading zero.
        EXPECT_EQ(p.CellAt(2).edit->Text(), "12руб. 05коп.");
        EXPECT_EQ(p.CellAt(1).panel->Color(), 255);
        EXPECT_EQ(p.CellAt(1).memo->Color(), 255);
        EXPECT_EQ(p.CellAt(2).panel->Color(), ui::clBtnFace);
        EXPECT_EQ(p.CellAt(1).memo->Left(), 5);
        // Without an icon the text keeps a margin of 5 on both sides, hence the panel's width less
        // 10.
        EXPECT_EQ(p.CellAt(1).memo->Width(), p.CellAt(1).panel->Width() - 10);
        EXPECT_FALSE(p.CellAt(1).image->Visible());
        EXPECT_EQ(p.CellAt(3).memo->Text(), "");
    });
}

TEST_F(TouchPanel, PressesCountPortionsAndTheCounterTakesThemBack) {
    WithPanel([&](TForm_Prg2& p) {
        // The order is opened by flag alone, so the cells accept presses without a real order
        // being made.
        p.OrderOpen = true;
        p.UpdateOrderButtons();
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(host().click(*p.CellAt(1).memo));
        EXPECT_EQ(p.CellAt(1).counter->Caption(), "3");
        EXPECT_TRUE(p.CellAt(1).counter->Visible());
        EXPECT_EQ(p.CellAt(1).counter->Tag(), 5001);
        EXPECT_EQ(p.PressedButton, 1);
        EXPECT_EQ(p.CellAt(1).memo->Left(), 5) << "released look after the mouse-up";
        // The refused press asks for a fourth portion. The counter must stay at 3 and the cell
        // must be usable again.
        refuse = true;
        EXPECT_TRUE(host().click(*p.CellAt(1).panel));
        EXPECT_EQ(p.CellAt(1).counter->Caption(), "3");
        EXPECT_TRUE(p.CellAt(1).panel->Enabled());
        refuse = false;
        // Each click on the counter takes one portion back: 3 becomes 2, 1 and 0. At 0 the counter
        // disappears and the line's key is forgotten, so the next press starts with key 0.
        for (int i = 0; i < 3; ++i) p.CellAt(1).counter->Click();
        EXPECT_EQ(p.CellAt(1).counter->Caption(), "");
        EXPECT_FALSE(p.CellAt(1).counter->Visible());
        // Memo, panel and price field have each been pressed by now; the three belong to one cell
        // and must count alike.
        EXPECT_TRUE(host().click(*p.CellAt(1).edit));
        EXPECT_EQ(p.CellAt(1).counter->Caption(), "1");
    });
    EXPECT_EQ(calls, (std::vector<WriterCall>{{101, 0, 1},
                                              {101, 5001, 2},
                                              {101, 5001, 3},
                                              {101, 5001, 4},
                                              {101, 5001, 2},
                                              {101, 5001, 1},
                                              {101, 5001, 0},
                                              {101, 0, 1}}));
    // Eight calls less the refused one give seven recalculated totals.
    EXPECT_EQ(totals, 7);
}

TEST_F(TouchPanel, CodeEntryPressesTheDishsCellOrAddsASeparateLine) {
    WithPanel([&](TForm_Prg2& p) {
        db::Query& found = Form_Base->QRead2;
        // Dish 101 sits on cell 1, so its code acts as a press there and raises the counter. Dish
        // 103 has no cell, so both entries ask for a new line.
        for (std::int64_t code : {101, 103, 103}) {
            ASSERT_TRUE(orders::panels::FindTodaysDish(found, Form_Base->TransactionRead, orders::panels::OpenShiftMenu(), code));
            p.AddFoundDish(found);
        }
        EXPECT_EQ(p.CellAt(1).counter->Caption(), "1");
    });
    EXPECT_EQ(calls, (std::vector<WriterCall>{{101, 0, 1}, {103, 0, 1}, {103, 0, 1}}));
}

TEST_F(TouchPanel, ANewOrderIsNumberedWrittenAndCancelledThroughDelZakaz) {
    OpenShiftOrders();
    // While the main form is visible the panel acts as a picker and its order buttons are off, so
    // the form is hidden to allow a new order.
    Form_Main->Visible(false);
    WithPanel([&](TForm_Prg2& p) {
        EXPECT_TRUE(p.Btn_Open.Enabled());
        EXPECT_FALSE(p.PageControl1.Enabled());
        p.Btn_Open.Click();
        ASSERT_TRUE(p.OrderOpen);
        EXPECT_EQ(p.Btn_Open.Caption(), "Отменить");
        EXPECT_FALSE(p.Btn_Exit.Enabled());
        EXPECT_TRUE(p.PageControl1.Enabled());
        EXPECT_EQ(p.L_NZakaz.Caption(), "N 1");
        EXPECT_EQ(Form_Base->QZakaz.FieldByName("NUMBER_ZAKAZ").AsInteger(), 1);
        // Has to be set before the second click, because the same button now cancels and asks
        // first.
        host().answerMessageBox(ui::IDOK, "Вы действительно желаете удалить этот заказ ?");
        p.Btn_Open.Click();
        EXPECT_FALSE(p.OrderOpen);
        EXPECT_EQ(p.Btn_Open.Caption(), "Новый");
        EXPECT_FALSE(p.PageControl1.Enabled());
    });
    Form_Main->Visible(true);
    EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ WHERE NUMBER_ZAKAZ = 1"), "0");
    // Deleting the order does not give its number back: the shift's counter stays at 1.
    EXPECT_EQ(one("SELECT NUMBER_ZAKAZ FROM SMENA WHERE KOD = " + std::to_string(shift)), "1");
    EXPECT_EQ(NewLogLines(),
              (std::vector<std::string>{"Смена|Новый заказ,  № 1, обслуживает < Администратор >",
                                        "Смена|Удалён заказ № 1, Обслуживал Администратор, Сумма 0, Скидка 0, Касса 0"}));
}

TEST_F(TouchPanel, NoOpenShiftNoNewOrder) {
    // The shift is closed in the table and the query reopened, so the panel finds no open shift
    // when the button is pressed.
    exec("UPDATE SMENA SET STATUS = 11");
    Form_Base->QSmenaOpen.Close();
    Form_Base->QSmenaOpen.Open();
    Form_Main->Visible(false);
    WithPanel([](TForm_Prg2& p) {
        p.Btn_Open.Click();
        EXPECT_FALSE(p.OrderOpen);
    });
    Form_Main->Visible(true);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Необходимо сначала открыть смену !!!"});
}

// The logged-in user deleted on another workstation since: no way to a new
// order gives it to another employee; each says why and makes none.
TEST_F(TouchPanel, AUserGoneFromTheDatabaseMakesNoOrderOnAnyWay) {
    OpenShiftOrders();
    const std::int64_t kod = CurrentUserKod;
    const std::string fio = CurrentUserFio;
    // A key that matches no employee. The saved key and name are put back at the end, since both
    // are global.
    CurrentUserKod = 987654321;
    CurrentUserFio = "Петров Пётр";
    const std::string told = "Пользователь < Петров Пётр > не найден среди сотрудников: возможно, его удалили на "
                             "другом рабочем месте. Заказ не создан. Войдите в программу заново.";
    // Both ways to a new order are held as functions, so that the same three checks run on each of
    // them.
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"the fast-food panel",
         [&] {
             Form_Main->Visible(false);
             WithPanel([](TForm_Prg2& p) {
                 p.Btn_Open.Click();
                 EXPECT_FALSE(p.OrderOpen);
             });
             Form_Main->Visible(true);
         }},
        {"the shift sheet", [] { Form_Main->Btn_NewZak.Click(); }},
    };
    for (const auto& [what, way] : ways) {
        SCOPED_TRACE(what);
        way();
        // The messages are taken out each time, so the second way is judged by its own single
        // message.
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{told});
        // Fast-food and shift orders get a number above 0, so this count would reveal one made in
        // spite of the message.
        EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ WHERE NUMBER_ZAKAZ > 0"), "0");
        EXPECT_EQ(NewLogLines(), std::vector<std::string>{});
    }
    CurrentUserKod = kod;
    CurrentUserFio = fio;
}

// The panel stays open from one order to the next while other workstations
// close the shift and open the next: its "Новый" reads which shift is open
// when pressed, and its order is the one the order list stands on (the list
// still showed the closed shift).
TEST_F(TouchPanel, ANewOrderFollowsTheShiftClosedAndOpenedElsewhere) {
    OpenShiftOrders();
    Form_Main->Visible(false);
    WithPanel([&](TForm_Prg2& p) {
        // QSmenaOpen is deliberately not reopened here: the panel has to notice the closed shift
        // by itself on the next press.
        exec("UPDATE SMENA SET STATUS = 11");
        p.Btn_Open.Click();
        p.Btn_Open.Click();
        EXPECT_FALSE(p.OrderOpen);
        // A new open shift appears while the panel is still showing. The following press must use
        // it without the panel being closed.
        const std::int64_t next = AddShift(1, "2024-03-16", menu);
        p.Btn_Open.Click();
        ASSERT_TRUE(p.OrderOpen);
        // Numbers are counted per shift, so the first order of the new shift is 1.
        EXPECT_EQ(p.L_NZakaz.Caption(), "N 1");
        const std::string made = one("SELECT KOD FROM ZAKAZ WHERE KOD_SMENA = " + std::to_string(next));
        // The order list was opened for the closed shift. It must have moved to the new order,
        // because lines are written to the order it stands on.
        ASSERT_TRUE(Form_Base->QZakaz.Active());
        EXPECT_EQ(Form_Base->QZakaz.FieldByName("KOD").AsString(), made);
    });
    Form_Main->Visible(true);
    EXPECT_EQ(Messages(), std::vector<std::string>(2, "Необходимо сначала открыть смену !!!"));
}

TEST_F(TouchPanel, InThePickerRoleTheOrderButtonsStayOff) {
    Form_Main->Visible(true);
    WithPanel([](TForm_Prg2& p) {
        // Even with an order open, the visible main form wins: the caption changes to "Отменить"
        // but the buttons stay off. Leaving the panel and the kitchen dialog remain possible.
        p.OrderOpen = true;
        p.UpdateOrderButtons();
        EXPECT_EQ(p.Btn_Open.Caption(), "Отменить");
        // The casts give the list one element type; with mixed button types the compiler could not
        // deduce it.
        for (ui::Control* c : {static_cast<ui::Control*>(&p.Btn_Open), static_cast<ui::Control*>(&p.Btn_Close),
                               static_cast<ui::Control*>(&p.Btn_Time), static_cast<ui::Control*>(&p.Btn_Upd),
                               static_cast<ui::Control*>(&p.Btn_Percent)})
            EXPECT_FALSE(c->Enabled()) << c->Name();
        EXPECT_TRUE(p.Btn_Exit.Enabled());
        EXPECT_TRUE(p.Btn_Section.Enabled());
    });
}

TEST_F(TouchPanel, ClosingWithANoughtTotalDoesNothingAndOkEndsTheOrder) {
    WithPanel([&](TForm_Prg2& p) {
        p.OrderOpen = true;
        // The total is taken from the caption of the order form. With "0" the close button must
        // return without opening the payment dialog, and the order stays open.
        Form_Zakaz->L_Itog.Caption("0");
        p.Btn_Close.Click();
        EXPECT_TRUE(p.OrderOpen);
        Form_Zakaz->L_Itog.Caption(text::format_float("", 25.5));
        // Leftovers of an earlier payment are set on purpose: opening the dialog has to clear the
        // typed-decimal flag and enable its close button.
        Form_Sdacha->DecimalTyped = true;
        Form_Sdacha->Btn_Close.Enabled(false);
        host().expectModal<TForm_Sdacha>([](TForm_Sdacha& s) {
            EXPECT_EQ(s.TotalToPay, 25.5);
            EXPECT_FALSE(s.DecimalTyped);
            EXPECT_TRUE(s.Btn_Close.Enabled());
            s.ModalResult(ui::mrOk);
        });
        p.Btn_Close.Click();
        EXPECT_FALSE(p.OrderOpen);
        EXPECT_EQ(p.Panel999.Color(), ui::clBtnFace);
    });
}

TEST_F(TouchPanel, ExitSendsCashiersToTheSplashButNotChiefs) {
    // Empty steps mean the panel is merely shown and left. The flag is reset in each round, so a
    // value from the previous one cannot pass for a result.
    for (auto [status, splash] : {std::pair{kStatusChief, false}, std::pair{kStatusCashier, true}}) {
        CurrentUserStatus = status;
        ReturnToSplash = false;
        WithPanel([](TForm_Prg2&) {});
        EXPECT_EQ(ReturnToSplash, splash) << status;
    }
    ReturnToSplash = false;
    CurrentUserStatus = kStatusAdmin;
}

TEST_F(TouchPanel, SetUpAssignsADishOnceAndFreesIt) {
    WithPanel([&](TForm_Prg2& p) {
        p.Btn_Setup.Click();
        EXPECT_EQ(p.Btn_Setup.Caption(), "Приём заказов");
        EXPECT_TRUE(p.Btn_Name.Enabled());
        EXPECT_TRUE(p.PageControl1.Enabled());
        // Two dialogs follow one press, the choice and then the dish search, so both answers are
        // prepared before the click.
        Choose(0);
        host().expectModal<TForm_FindBludo>([](TForm_FindBludo& f) {
            EXPECT_FALSE(f.Btn_Group.Enabled()) << "no group fill on this panel";
            // In a lambda a failed ASSERT leaves just the lambda, so BtnOk would not be clicked on
            // a wrong dish.
            ASSERT_TRUE(f.QStr.Locate("KOD_BLUDO_MEROV_PROGRAM", db::Value(101)));
            f.BtnOk.Click();
        });
        EXPECT_TRUE(host().click(*p.CellAt(5).panel));
        // A dish may sit on one cell only. The second assignment is turned down with the number of
        // the cell that has it, and cell 5 stays empty.
        EXPECT_EQ(p.CellAt(5).memo->Text(), "") << "Борщ already sits on cell 1";
        Choose(0);
        host().expectModal<TForm_FindBludo>([](TForm_FindBludo& f) {
            ASSERT_TRUE(f.QStr.Locate("KOD_BLUDO_MEROV_PROGRAM", db::Value(103)));
            // The colour of the search form's panel is taken over by the cell. 0x00FF00 is 65280
            // in decimal, the value found in FLOAT_PARAM below.
            f.Panel1.Color(0x00FF00);
            f.BtnOk.Click();
        });
        EXPECT_TRUE(host().click(*p.CellAt(5).panel));
        EXPECT_EQ(p.CellAt(5).memo->Text(), "Уха");
        EXPECT_EQ(p.CellAt(5).edit->Text(), "9руб. 00коп.");
        EXPECT_EQ(p.CellAt(5).panel->Color(), 0x00FF00);
        Choose(3);
        host().answerMessageBox(ui::IDOK, "Вы действительно желаете освободить выбранную кнопку?");
        EXPECT_TRUE(host().click(*p.CellAt(1).panel));
        EXPECT_EQ(p.CellAt(1).memo->Text(), "");
        EXPECT_EQ(p.CellAt(1).panel->Color(), 255) << "the colour stays until the next load";
        EXPECT_EQ(p.State(1).DishCode, 0);
    });
    // The search form is shared, so the group button turned off for this panel must be on again
    // afterwards.
    EXPECT_TRUE(Form_FindBludo->Btn_Group.Enabled());
    EXPECT_EQ(Messages().at(0), "Выбранное Вами блюдо уже назначено кнопке № 1");
    // STRING_PARAM holds the dish code, INTEGER_PARAM the cell number and FLOAT_PARAM the colour.
    // Freeing cell 1 has deleted its row, and the refused assignment left none.
    EXPECT_EQ(rows("SELECT NAME_PARAM, STRING_PARAM, INTEGER_PARAM, FLOAT_PARAM FROM MY_PARAM WHERE NAME_PARAM "
                   "STARTING WITH '2anel' ORDER BY INTEGER_PARAM"),
              (Rows{{"2anel2", "102", "2", "0"}, {"2anel5", "103", "5", "65280"}}));
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"Панель выбора|Назначено блюдо < Уха > для кнопки № 5",
                                                       "Панель выбора|Очищено значение < Борщ > с кнопки № 1"}));
}

TEST_F(TouchPanel, IconsAndColoursNeedADishAndAreStoredInPlace) {
    ui::Picture icon;
    // Two by two pixels with four values each make the sixteen numbers; the small picture is
    // compared value by value after the reload.
    icon.assign(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    WithPanel([&](TForm_Prg2& p) {
        p.Btn_Setup.Click();
        // Cell 7 has no dish. The choice dialog still comes first, then the message; no picture or
        // colour dialog is prepared, because none may open.
        Choose(1);
        host().click(*p.CellAt(7).panel);
        Choose(2);
        host().click(*p.CellAt(7).panel);
        Choose(1);
        host().expectModal<TForm_Image>([&](TForm_Image& d) {
            d.Image1.Picture().Assign(icon);
            d.BitBtn2.Click();
        });
        host().click(*p.CellAt(2).panel);
        EXPECT_TRUE(p.CellAt(2).image->Visible());
        const ui::Image& image = *p.CellAt(2).image;
        EXPECT_EQ(p.CellAt(2).memo->Left(), image.Left() + image.Width() + 4);
        // The text gives up the icon's width and 9 more: on a panel 200 wide, an icon of 50 leaves
        // 141.
        EXPECT_EQ(p.CellAt(2).memo->Width(), p.CellAt(2).panel->Width() - image.Width() - 9);
        Choose(2);
        host().answerColor(ui::clWhite);
        host().click(*p.CellAt(2).panel);
        EXPECT_EQ(p.CellAt(2).edit->Color(), ui::clWhite);
    });
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{
                  "Назначить пиктограмму можно только для кнопки, у которой есть назначенное блюдо !!!",
                  "Назначить цвет можно только для кнопки, у которой есть назначенное блюдо !!!"}));
    // The colour replaces the 0 that cell 2 was stored with, in the same row. Neither the icon nor
    // the colour is logged.
    EXPECT_EQ(one("SELECT FLOAT_PARAM FROM MY_PARAM WHERE NAME_PARAM = '2anel2'"), std::to_string(ui::clWhite));
    EXPECT_TRUE(NewLogLines().empty());
    // The next load shows the stored icon.
    TouchPanelLoaded = false;
    // With the loaded flag cleared, showing the panel reads the rows again, so the icon seen here
    // comes from the database and not from the control.
    WithPanel([&](TForm_Prg2& p) {
        ASSERT_TRUE(p.CellAt(2).image->Visible());
        EXPECT_EQ(p.CellAt(2).image->Picture().rgba(), icon.rgba());
        EXPECT_EQ(p.CellAt(2).edit->Left(), p.CellAt(2).image->Left() + p.CellAt(2).image->Width() + 4);
    });
}

TEST_F(TouchPanel, TheFontIsStoredAsItsRows) {
    ui::FontData chosen;
    chosen.name = "DejaVu Sans";
    // Height and size are two measures of the same font. Size 14 goes in as a height, is stored as
    // 14 and must come back as 14 on the cells.
    chosen.height = ui::fontHeightFromSize(14);
    chosen.style = ui::fsBold | ui::fsUnderline;
    host().answerFont(chosen);
    Form_Prg2->Btn_Font.Click();
    // Size goes into an integer and the name into a string. Bold and underline are two rows with
    // no value, so their presence alone carries the style; a style that was not chosen has no row.
    EXPECT_EQ(rows("SELECT NAME_PARAM, INTEGER_PARAM, STRING_PARAM FROM MY_PARAM WHERE NAME_PARAM STARTING WITH "
                   "'prg2_f' ORDER BY NAME_PARAM"),
              (Rows{{"prg2_f1", "14", "<NULL>"},
                     {"prg2_f2", "<NULL>", "DejaVu Sans"},
                     {"prg2_f3", "<NULL>", "<NULL>"},
                     {"prg2_f5", "<NULL>", "<NULL>"}}));
    // Cell 100 has no dish, which shows that the font reaches cells whether or not they are in
    // use.
    EXPECT_EQ(Form_Prg2->CellAt(100).counter->Font().Name(), "DejaVu Sans");
    EXPECT_EQ(Form_Prg2->CellAt(100).edit->Font().Size(), 14);
}

}  // namespace
}  // namespace test
