// The quick-selection panel's set-up mode and its dialogs: assigning and clearing
// a button through the dish search, clearing the whole panel, the group fill and
// the tab names.

#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_FindBludo.h"
#include "orders/Unit_Group.h"
#include "orders/Unit_Prg.h"
#include "orders/Unit_Prg2.h"
#include "orders/Unit_Zakladki.h"
#include "tests/orders/panels/panel_fixture.h"

namespace test {
namespace {

// Adds five dishes with codes 101 to 105 to the group Супы and gives the tests a way into set-up
// mode. The tests look at the buttons while the panel shows and at the stored rows and audit lines
// after it has closed.
class PanelSetup : public PanelTest {
public:
    PanelSetup() {
        AddDish(soups, 101, "Борщ");
        AddDish(soups, 102, "Солянка");
        AddDish(soups, 103, "Рассольник");
        AddDish(soups, 104, "Суп гороховый");
        AddDish(soups, 105, "Кофе д''Арно");
    }
    // The panel shown in set-up mode; `steps` run while it shows.
    template <class F>
    void InSetup(F steps) {
        // The same button enters and leaves set-up mode. It must be clicked the second time before
        // Btn_Exit, which is disabled during set-up, or the window would never close.
        host().expectModal<TForm_Prg>([&](TForm_Prg& p) {
            p.Btn_Setup.Click();
            steps(p);
            p.Btn_Setup.Click();
            p.Btn_Exit.Click();
        });
        Form_Prg->ShowModal();
    }
    // The next dish search picks the dish of that code (colour optional).
    void PickDish(std::int64_t code, std::optional<ui::Color> colour = std::nullopt) {
        // The code and colour are captured by copy, because PickDish returns long before the
        // dialog opens and references to its parameters would be dead by then.
        host().expectModal<TForm_FindBludo>([=](TForm_FindBludo& f) {
            ASSERT_TRUE(f.QStr.Locate("KOD_BLUDO_MEROV_PROGRAM", db::Value(code)));
            if (colour) f.Panel1.Color(*colour);
            f.BtnOk.Click();
        });
    }
    // Sorting by the number puts Panel7 before Panel12; sorting by the name as text would turn
    // them round.
    Rows ButtonRows() {
        return rows(
            "SELECT NAME_PARAM, STRING_PARAM, MEMO_PARAM, INTEGER_PARAM, FLOAT_PARAM FROM MY_PARAM WHERE NAME_PARAM "
            "STARTING WITH 'Panel' ORDER BY INTEGER_PARAM");
    }
};

TEST_F(PanelSetup, ModeSwitchEnablesTheSetUpButtonsOnly) {
    InSetup([](TForm_Prg& p) {
        EXPECT_EQ(p.Btn_Setup.Caption(), "Приём заказов");
        EXPECT_FALSE(p.Btn_Exit.Enabled());
        EXPECT_FALSE(p.Btn_ScreenSaver.Enabled());
        EXPECT_FALSE(p.Btn_Section.Enabled());
        EXPECT_TRUE(p.Btn_Name.Enabled());
        EXPECT_TRUE(p.Btn_Clear.Enabled());
    });
    // After the second click the caption and the buttons must be back as they are for taking
    // orders.
    EXPECT_EQ(Form_Prg->Btn_Setup.Caption(), "Настройка кнопок");
    EXPECT_TRUE(Form_Prg->Btn_Exit.Enabled());
    EXPECT_FALSE(Form_Prg->Btn_Name.Enabled());
}

TEST_F(PanelSetup, AssigningReplacingAndClearingAButtonAreStoredAndLogged) {
    InSetup([&](TForm_Prg& p) {
        // The dialog's answer is queued before the click, since the click itself opens the dialog
        // and returns only when it has closed.
        PickDish(101, 0x0000FF);
        host().click(p.Button(7));
        EXPECT_EQ(p.Button(7).Caption(), "Борщ");
        EXPECT_EQ(p.Button(7).Color(), 0x0000FF);
        // The sample starts from the button's colour and its dish is current.
        host().expectModal<TForm_FindBludo>([](TForm_FindBludo& f) {
            EXPECT_EQ(f.Panel1.Color(), 0x0000FF);
            EXPECT_EQ(f.QStr.FieldByName("KOD_BLUDO_MEROV_PROGRAM").AsInt64(), 101);
            EXPECT_EQ(f.DBEdit1.Text(), "Супы");
            // Only the dish is changed, so the colour offered by the dialog is kept: the stored
            // row below has 102 with 255, which is 0x0000FF.
            ASSERT_TRUE(f.QStr.Locate("KOD_BLUDO_MEROV_PROGRAM", db::Value(102)));
            f.BtnOk.Click();
        });
        host().click(p.Button(7));
        host().expectModal<TForm_FindBludo>([](TForm_FindBludo& f) {
            EXPECT_EQ(f.Panel1.Color(), ui::clBtnFace) << "an empty button starts from the face colour";
            f.BtnClear.Click();
        });
        host().click(p.Button(8));  // empty: cleared without a write
    });
    // A single row is left: the second dish replaced the first in Panel7, and clearing the empty
    // button 8 added neither a row nor an audit line.
    EXPECT_EQ(ButtonRows(), (Rows{{"Panel7", "102", "Солянка", "7", "255"}}));
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"Панель выбора|Назначено блюдо < Борщ > для кнопки № 7",
                                                       "Панель выбора|Назначено блюдо < Солянка > для кнопки № 7"}));
    // The panel is opened anew, so the button cleared here was restored from its stored row.
    InSetup([&](TForm_Prg& p) {
        host().expectModal<TForm_FindBludo>([](TForm_FindBludo& f) { f.BtnClear.Click(); });
        host().click(p.Button(7));
        EXPECT_EQ(p.Button(7).Caption(), "");
        EXPECT_EQ(p.State(7).DishCode, 0);
    });
    EXPECT_TRUE(ButtonRows().empty());
    EXPECT_EQ(NewLogLines().back(), "Панель выбора|Очищено значение < Panel7 > с кнопки № 7");
    EXPECT_EQ(Form_FindBludo->Tag(), 0);
}

TEST_F(PanelSetup, ADishOnAnotherButtonIsPutThereOnlyAfterEachClashIsConfirmed) {
    // Two buttons hold the dish already, so two questions come in the order of their numbers.
    // Agreeing to the first and cancelling the second leaves button 9 empty; only agreeing to both
    // assigns it.
    StoreButton("Panel2", 101, 2);
    StoreButton("Panel5", 101, 5);
    InSetup([&](TForm_Prg& p) {
        const std::string clash2 =
            "Выбранное Вами блюдо уже назначено кнопке № 2. Вы действительно желаете назначить это же блюдо другой "
            "кнопке ? Это возможно, но не желательно !!!";
        PickDish(101);
        host().answerMessageBox(ui::IDOK, clash2);
        host().answerMessageBox(ui::IDCANCEL);
        host().click(p.Button(9));
        EXPECT_EQ(p.Button(9).Caption(), "");
        PickDish(101);
        host().answerMessageBox(ui::IDOK, clash2);
        host().answerMessageBox(ui::IDOK);
        host().click(p.Button(9));
        EXPECT_EQ(p.Button(9).Caption(), "Борщ");
    });
    EXPECT_EQ(host().messageBoxes().at(1).caption, "Назначение блюд");
    // The two earlier buttons keep the dish, which makes three rows with button 9.
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE STRING_PARAM = '101'"), "3");
}

TEST_F(PanelSetup, AssigningOverAStoredRowOfAMissingDishLeavesOneRow) {
    // No dish has code 999, so the button has a row in the table although there is no dish to
    // show. The assignment has to remove that row and not rely on the button looking empty, or
    // Panel3 would be stored twice.
    StoreButton("Panel3", 999, 3);
    InSetup([&](TForm_Prg& p) {
        PickDish(103);
        host().click(p.Button(3));
    });
    EXPECT_EQ(ButtonRows(), (Rows{{"Panel3", "103", "Рассольник", "3", std::to_string(ui::clBtnFace)}}));
}

TEST_F(PanelSetup, ClearingAllButtonsLeavesNoRowAndAllowsTheGroupFill) {
    StoreButton("Panel1", 101, 1, 255);
    StoreButton("Panel300", 102, 300, 255);
    InSetup([&](TForm_Prg& p) {
        host().expectModal<TForm_FindBludo>([](TForm_FindBludo& f) {
            // The panel has not been cleared yet, so the group fill answers with a message only.
            // The search stays open and is left with BtnExit.
            f.Btn_Group.Click();
            f.BtnExit.Click();
        });
        host().click(p.Button(1));
        host().answerMessageBox(ui::IDCANCEL,
                                "Вы действительно хотите очистить кнопки на всех закладках этой панели от присвоиных им "
                                "блюд ?");
        p.Btn_Clear.Click();
        // Cancelling the question must not unlock the group fill.
        EXPECT_FALSE(p.Cleared);
        host().answerMessageBox(ui::IDOK);
        p.Btn_Clear.Click();
        EXPECT_TRUE(p.Cleared);
        EXPECT_TRUE(p.SetupMode);
        // With 45 buttons to a tab these two lie on the first and the seventh tab, so the clearing
        // reaches beyond the tab in view.
        for (int n : {1, 300}) {
            EXPECT_EQ(p.Button(n).Caption(), "");
            EXPECT_EQ(p.Button(n).Color(), ui::clBtnFace);
        }
    });
    EXPECT_TRUE(ButtonRows().empty());
    EXPECT_EQ(Messages().at(0),
              "Перед групповым заполнением нужно очистить панель !!!. (Кнопка \"Очистить все панели\")");
    // Clearing the panel writes one audit line for the whole panel, not one for each button.
    EXPECT_EQ(NewLogLines(), std::vector<std::string>{"Панель выбора|Панель выбора 405 очищена от настроенных значений"});
    EXPECT_EQ(host().messageBoxes().at(1).caption, "Очистка панели");
}

TEST(GroupFill, PositionsRunDownTheColumnsOfEachTab) {
    // A tab has nine rows of five buttons and is filled column by column. Position 2 is one row
    // down, at button 6; position 9 ends the column at 1 + 8 * 5 = 41; position 10 starts the next
    // column at 2. Position 46 opens the second tab.
    const std::pair<int, int> table[] = {{1, 1}, {2, 6}, {9, 41}, {10, 2}, {45, 45}, {46, 46}, {47, 51}, {405, 405}};
    for (auto [i, n] : table) EXPECT_EQ(TForm_Group::ButtonNumber(i), n) << i;
    // Index 0 stays unused. If 405 positions mark 405 different buttons, none is used twice and
    // none is left out.
    std::vector<bool> seen(406, false);
    for (int i = 1; i <= 405; ++i) seen[TForm_Group::ButtonNumber(i)] = true;
    EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), true), 405);
}

TEST_F(PanelSetup, AGroupFillFromButtonSevenTakesTheGroupsDishesByName) {
    const std::int64_t drinks = AddGroup("Напитки");
    AddDish(drinks, 201, "Чай");
    AddDish(drinks, 202, "Компот");
    AddDish(drinks, 203, "Морс");
    // This dish is switched off, so the fill has to pass over it and start with Компот, although
    // Квас comes first by name.
    AddDish(drinks, 204, "Квас", 50, "0");
    auto fill = [&](TForm_Prg& p, int start) {
        host().expectModal<TForm_FindBludo>([](TForm_FindBludo& f) { f.Btn_Group.Click(); });
        host().expectModal<TForm_Group>([&](TForm_Group& g) {
            // The number of the clicked button reaches the group dialog through its Tag and is
            // where the fill begins.
            EXPECT_EQ(g.Tag(), start);
            ASSERT_TRUE(Form_Group->QGroups.Locate("NAME_GROUP", db::Value(std::string("Напитки"))));
            host().answerColor(0x00FF00);
            g.Btn_Color.Click();
            g.Btn_Ok.Click();
        });
        host().click(p.Button(start));
    };
    InSetup([&](TForm_Prg& p) {
        host().answerMessageBox(ui::IDOK);
        p.Btn_Clear.Click();
        fill(p, 7);
        // By name the dishes are Компот, Морс and Чай. From button 7 they go down the column in
        // steps of five, to 7, 12 and 17.
        EXPECT_EQ(p.Button(7).Caption(), "Компот");
        EXPECT_EQ(p.Button(12).Caption(), "Морс");
        EXPECT_EQ(p.Button(17).Caption(), "Чай");
        EXPECT_EQ(p.Button(17).Color(), 0x00FF00);
        // The second fill needs no new clearing. It replaces the rows of 12 and 17, adds 22 and
        // leaves 7 from the first fill, so the four rows below hold one row per button. The colour
        // 65280 is 0x00FF00.
        fill(p, 12);  // over buttons that hold dishes now
    });
    EXPECT_EQ(ButtonRows(), (Rows{{"Panel7", "202", "Компот", "7", "65280"},
                                  {"Panel12", "202", "Компот", "12", "65280"},
                                  {"Panel17", "203", "Морс", "17", "65280"},
                                  {"Panel22", "201", "Чай", "22", "65280"}}));
    EXPECT_EQ(Form_Group->Btn_Color.Color(), ui::clBtnFace);
    const auto log = NewLogLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Панель выбора|Групповое заполнение панели"), 2);
}

TEST_F(PanelSetup, AFillNearTheLastButtonStopsThere) {
    const std::int64_t drinks = AddGroup("Напитки");
    AddDish(drinks, 201, "Чай");
    AddDish(drinks, 202, "Компот");
    InSetup([&](TForm_Prg& p) {
        host().answerMessageBox(ui::IDOK);
        p.Btn_Clear.Click();
        host().expectModal<TForm_FindBludo>([](TForm_FindBludo& f) { f.Btn_Group.Click(); });
        host().expectModal<TForm_Group>([&](TForm_Group& g) {
            ASSERT_TRUE(Form_Group->QGroups.Locate("NAME_GROUP", db::Value(std::string("Напитки"))));
            g.Btn_Ok.Click();
        });
        // The last button lies on the ninth tab, which has to be in front for the click to land;
        // the result of the click is checked for that reason.
        p.PageControl1.ActivePage(&p.TabSheet9);
        EXPECT_TRUE(host().click(p.Button(405)));
    });
    // There are two dishes but one place left, so the first by name gets button 405 and the other
    // is dropped.
    EXPECT_EQ(ButtonRows(), (Rows{{"Panel405", "202", "Компот", "405", std::to_string(ui::clBtnFace)}}));
}

TEST_F(PanelSetup, TheDishSearchFindsByWordInAnyCaseAfterTheLastKey) {
    TForm_FindBludo& f = *Form_FindBludo;
    auto names = [&] {
        std::vector<std::string> out;
        for (f.QStr.First(); !f.QStr.Eof(); f.QStr.Next()) out.push_back(f.QStr.FieldByName("NAME").AsString());
        return out;
    };
    f.E_Context.Text("");
    // The timer handler is called directly, and an empty search text brings back the five dishes
    // of the fixture.
    f.TimerOpenStrTimer(f);
    EXPECT_EQ(names().size(), 5u);
    f.E_Context.Text("суп");
    int key = 0;
    f.E_ContextKeyUp(f.E_Context, key, 0);
    // From the key press until the search has run the grid is disabled and grey, so no dish can be
    // picked from a list that no longer fits the text. The delay ends at 350.
    EXPECT_FALSE(f.Grid_Str.Enabled());
    EXPECT_EQ(f.Grid_Str.Color(), ui::clBtnFace);
    host().advance(349);
    EXPECT_FALSE(f.Grid_Str.Enabled());
    host().advance(1);
    EXPECT_TRUE(f.Grid_Str.Enabled());
    EXPECT_EQ(names(), std::vector<std::string>{"Суп гороховый"});
    f.E_Context.Text("Д'АР");
    f.TimerOpenStrTimer(f);
    EXPECT_EQ(names(), std::vector<std::string>{"Кофе д'Арно"});
    f.E_Context.Text("нет такого");
    f.TimerOpenStrTimer(f);
    // With nothing found, BtnOk gives the message and leaves ModalResult at 0, so the dialog stays
    // open. BtnExit then ends it, and ShowModal returns mrCancel.
    host().expectModal<TForm_FindBludo>([](TForm_FindBludo& d) {
        d.BtnOk.Click();
        EXPECT_EQ(d.ModalResult(), 0);
        d.BtnExit.Click();
    });
    EXPECT_EQ(f.ShowModal(), ui::mrCancel);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Не выбрано блюдо !"});
}

TEST_F(PanelSetup, WhiteIsRefusedAsAButtonColour) {
    TForm_FindBludo& f = *Form_FindBludo;
    f.Panel1.Color(0x0000FF);
    host().answerColor(ui::clWhite);
    f.Btn_Color.Click();
    // The refused white leaves the previous colour on the sample, and a second choice is accepted
    // as usual.
    EXPECT_EQ(f.Panel1.Color(), 0x0000FF);
    host().answerColor(0x00FFFF);
    f.Btn_Color.Click();
    EXPECT_EQ(f.Panel1.Color(), 0x00FFFF);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Кнопке нельзя назначить белый цвет !!!"});
}

TEST_F(PanelSetup, TabNamesAreStoredForThePanelInUse) {
    struct Case {
        bool ff2;
        const char* prefix;
    };
    // The checkbox decides which panel the dialog works on: off means Form_Prg and the first
    // prefix, on means Form_Prg2 and the second. The two sets of names are stored side by side.
    for (Case c : {Case{false, "zakladka"}, Case{true, "2akladka"}}) {
        Form_Main->CB_FF2.Checked(c.ff2);
        host().expectModal<TForm_Zakladki>([](TForm_Zakladki& z) {
            // The fields start with the present captions; emptied ones go back to the default.
            EXPECT_EQ(z.EditAt(3).Text(), Form_Main->CB_FF2.Checked() ? "Раздел №3" : "Раздел № 3");
            // Emptied names are not stored. Nine fields are cleared and two filled again, so
            // exactly two rows are expected, for tabs 1 and 9.
            for (int k = 1; k <= 9; ++k) z.EditAt(k).Text("");
            z.EditAt(1).Text("Супы");
            z.EditAt(9).Text("Десерты");
            z.BitBtn1.Click();
        });
        Form_Zakladki->ShowModal();
        auto caption = [&](int k) { return c.ff2 ? Form_Prg2->Tab(k).Caption() : Form_Prg->Tab(k).Caption(); };
        EXPECT_EQ(caption(1), "Супы");
        EXPECT_EQ(caption(3), "Раздел № 3");
        EXPECT_EQ(caption(9), "Десерты");
        EXPECT_EQ(rows("SELECT NAME_PARAM, STRING_PARAM FROM MY_PARAM WHERE NAME_PARAM STARTING WITH '" +
                       std::string(c.prefix) + "' ORDER BY NAME_PARAM"),
                  (Rows{{std::string(c.prefix) + "1", "Супы"}, {std::string(c.prefix) + "9", "Десерты"}}));
        // The dialog shows the present names next time.
        host().expectModal<TForm_Zakladki>([](TForm_Zakladki& z) {
            EXPECT_EQ(z.EditAt(1).Text(), "Супы");
            EXPECT_EQ(z.EditAt(3).Text(), "Раздел № 3");
            z.BitBtn2.Click();
        });
        Form_Zakladki->ShowModal();
    }
    // The main form is shared, so the checkbox goes back to the first panel for the tests that
    // follow.
    Form_Main->CB_FF2.Checked(false);
}

}  // namespace
}  // namespace test
