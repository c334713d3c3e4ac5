// The dish-choice window while it shows: the delayed reload of the dish list,
// the name search, the keys and the fast-food restrictions.

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Prg2.h"
#include "orders/Unit_Vibor.h"
#include "tests/orders/taking/order_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Ten groups to scroll through and an order, number 3, as the current one. WhileShowing runs a
// test's steps inside the modal dish choice, and Dishes reads what its list then holds.
class DishChoice : public test::OrderTest {
protected:
    DishChoice() {
        order = AddOrderFor(AdminKod(), 3);
        LoadOrder(order);
        AddDish("Борщ", 90);
        // MY_SORT runs from 2 to 10 under partner 7, which the fixture's own group shares with
        // MY_SORT 1, so the groups sort in loop order after it.
        for (int g = 2; g <= 10; ++g) {
            exec("INSERT INTO MENU_GROUP (KOD, KOD_SPISOK_MENU, NAME_GROUP, MY_SORT, KOD_PARTNER_MEROV_PROGRAM, STATUS) "
                 "VALUES (GEN_ID(MY_GEN, 1), " + std::to_string(Menu()) + ", 'Группа " + std::to_string(g) + "', " +
                 std::to_string(g) + ", 7, '1')");
            exec("INSERT INTO MENU_STR (KOD, KOD_MENU, KOD_MENU_GROUP, NAME, CENA, STATUS) VALUES (GEN_ID(MY_GEN, 1), " +
                 std::to_string(Menu()) + ", (SELECT MAX(KOD) FROM MENU_GROUP), 'Блюдо " + std::to_string(g) +
                 "', 10, '1')");
        }
        // The doubled apostrophe is stored as one. The dish stands in the last group and in lower
        // case, so finding it together with "Борщ" takes a search across groups and case.
        exec("INSERT INTO MENU_STR (KOD, KOD_MENU, KOD_MENU_GROUP, NAME, CENA, STATUS) VALUES (GEN_ID(MY_GEN, 1), " +
             std::to_string(Menu()) + ", (SELECT MAX(KOD) FROM MENU_GROUP), 'борщик О''Нил', 10, '1')");
        LoadDish(0);
    }
    // Runs `f` while the window shows, then closes it.
    void WhileShowing(const std::function<void(TForm_Vibor&)>& f) {
        // The handler is registered before ShowModal, which runs it. A result that f has set
        // already is kept.
        host().expectModal<TForm_Vibor>([f](TForm_Vibor& v) {
            f(v);
            if (v.ModalResult() == ui::mrNone) v.ModalResult(ui::mrOk);
        });
        Form_Vibor->ShowModal();
    }
    // Empty both for a closed query and for one without rows; the walk leaves the query at its
    // end.
    Lines Dishes() {
        Lines out;
        db::Query& q = Form_Vibor->QStr;
        if (!q.Active()) return out;
        for (q.First(); !q.Eof(); q.Next()) out.push_back(q.FieldByName("NAME").AsString());
        return out;
    }
    std::int64_t order = 0;
};

TEST_F(DishChoice, ScrollingThroughGroupsReloadsTheDishesOnceAfterAPause) {
    WhileShowing([this](TForm_Vibor& v) {
        for (int i = 0; i < 9; ++i) {
            v.QGroup.Next();
            host().advance(100);
            EXPECT_FALSE(v.QStr.Active());
        }
        // The last step is already 100 ms back, so this makes 349 ms and the next millisecond 350,
        // when the list opens. Counted from the first step, the wait would have ended inside the
        // loop.
        host().advance(249);
        EXPECT_FALSE(v.QStr.Active());
        host().advance(1);
        EXPECT_EQ(Dishes(), (Lines{"Блюдо 10", "борщик О'Нил"}));
        EXPECT_TRUE(v.Grid_Str.Enabled());
    });
}

TEST_F(DishChoice, NameSearchCoversTheMenuInAnyCaseAndTakesQuotesLiterally) {
    WhileShowing([this](TForm_Vibor& v) {
        v.CB_Context.Checked(true);
        EXPECT_FALSE(v.Grid_Group.Enabled());
        EXPECT_TRUE(v.E_Context.Enabled());
        // The first text matches dishes of the first and the last group; the third is looked for
        // as written, and no name contains it.
        for (const auto& [typed, found] : {std::pair<std::string, Lines>{"БОРЩ", {"Борщ", "борщик О'Нил"}},
                                           {"о'н", {"борщик О'Нил"}},
                                           {"' OR 1=1 --", {}}}) {
            v.E_Context.Text(typed);
            int key = 65;
            v.E_Context.OnKeyUp(v.E_Context, key, 0);
            host().advance(350);
            EXPECT_EQ(Dishes(), found) << typed;
        }
    });
}

TEST_F(DishChoice, KeysTypeQuantitiesAndEscapeLeaves) {
    AddLine(order, 0, "Борщ", 90, 1);
    // The constructor loaded the order while it had no lines, so it is loaded again.
    LoadOrder(order);
    WhileShowing([](TForm_Vibor& v) {
        // Key 50 types 2, the first 110 the comma, the second 110 adds nothing and 101 types 5.
        for (int key : {50, 110, 110, 101}) v.EditKolvo(v.GridStrZakaz, key, 0);
        EXPECT_EQ(v.E_Klava.Text(), "2,5");
        int esc = 27;
        v.EditKolvo(v.GridStrZakaz, esc, 0);
        EXPECT_EQ(v.ModalResult(), ui::mrOk);
    });
}

TEST_F(DishChoice, WhileTheFastFoodPanelShowsDeletingAndSearchAreOff) {
    // The dish choice opens inside the panel's own modal handler, so the panel is still showing
    // when the buttons are checked.
    host().expectModal<TForm_Prg2>([this](TForm_Prg2& panel) {
        WhileShowing([](TForm_Vibor& v) {
            EXPECT_FALSE(v.BtnDelete.Enabled());
            EXPECT_FALSE(v.BitBtn13.Enabled());
            EXPECT_FALSE(v.BitBtn14.Enabled());
            EXPECT_FALSE(v.Btn_ScreenSaver.Enabled());
        });
        panel.ModalResult(ui::mrOk);
    });
    Form_Prg2->ShowModal();
    // Shown again without the panel, the same window has deleting back.
    WhileShowing([](TForm_Vibor& v) { EXPECT_TRUE(v.BtnDelete.Enabled()); });
}

}  // namespace
