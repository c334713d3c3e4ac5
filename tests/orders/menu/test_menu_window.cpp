// The menu window: guards of received lists and lists in use, the writes
// with their audit lines, opening and closing dishes and groups, the
// context search and the debounce of the detail lists.

#include "accounts/Unit_SetupObmen.h"
#include "core/Unit_Main.h"
#include "core/Unit_Name.h"
#include "orders/MenuRules.h"
#include "orders/Unit_ShtrihKod.h"
#include "tests/orders/menu/menu_fixture.h"

namespace {

using test::MenuTest;

// The fixture holds one list with four dishes in two groups. hot_ is open, with the open soup_ and
// the closed steak_; cold_ is closed, with the closed salad_ and one more dish on the default
// status. A test can therefore meet an open or closed dish in an open or closed group without
// building rows of its own. The totals 2 and 4 are repeated as literals in the tests, so a row
// added here changes their expected counts.
class MenuWindow : public MenuTest {
protected:
    MenuWindow() {
        list_ = AddMenuList("Основное", 1, "2024-03-01", 0);
        hot_ = AddGroup(list_, "Горячее", 1);
        cold_ = AddGroup(list_, "Холодное", 2, "0");
        soup_ = AddDish(list_, hot_, "Борщ", 120);
        steak_ = AddDish(list_, hot_, "Стейк", 450, "0");
        salad_ = AddDish(list_, cold_, "Салат борщевой", 90, "0");
        AddDish(list_, cold_, "Сельдь", 80);
    }
    std::int64_t list_, hot_, cold_, soup_, steak_, salad_;
};

TEST_F(MenuWindow, ReceivedAndInUseListsRefuseStructureChanges) {
    struct Case {
        int status;
        bool inUse;
        const char* message;
    };
    // Statuses 2 and 12 both count as received and are refused with no shift around, while status
    // 1 is refused only because a shift uses the list. Keeping the two causes in separate rows
    // shows which message belongs to which guard.
    const Case cases[] = {
        {2, false, orders::menu::kReceivedText},
        {12, false, orders::menu::kReceivedText},
        {1, true, orders::menu::kInUseText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        exec("UPDATE SPISOK_MENU SET STATUS = " + std::to_string(c.status) + " WHERE KOD = " + std::to_string(list_));
        // Only the last case adds a shift. Clearing the table first keeps the cases independent of
        // their order.
        exec("DELETE FROM SMENA");
        if (c.inUse) AddShift(1, "2024-03-10", list_);
        // The check below compares the whole list of messages with exactly five, so boxes from the
        // previous case must be gone.
        host().clearMessageBoxes();
        InMenu([&](TForm_Menu& m) {
            Select(m, list_, hot_);
            m.BtnNewGR.Click();
            m.M_EditGr.Click();
            m.BtnDelGR.Click();
            m.BtnNewBL.Click();
            // The dish cursor is placed first, so that the refusal of BtnDelBL concerns a real
            // dish and not an empty selection.
            GoTo(Dishes(), soup_);
            m.BtnDelBL.Click();
        });
        // Five clicks give five equal messages. A button that skipped the guard would shorten the
        // list or bring up another text, and the row counts below would catch a write that went
        // through anyway.
        EXPECT_EQ(Messages(), std::vector<std::string>(5, c.message));
        EXPECT_EQ(one("SELECT COUNT(*) FROM MENU_GROUP"), "2");
        EXPECT_EQ(one("SELECT COUNT(*) FROM MENU_STR"), "4");
    }
    EXPECT_TRUE(NewLogLines().empty());
}

// A shift that uses the list blocks its deletion, yet the daily work on dishes goes on: steak_
// goes from 0 to 1 and its limit can be removed.
TEST_F(MenuWindow, ListInUseCannotBeDeletedButDishesStillOpenAndClose) {
    AddShift(1, "2024-03-10", list_);
    InMenu([&](TForm_Menu& m) {
        Select(m, list_, hot_);
        m.BtnDelete.Click();
        GoTo(Dishes(), steak_);
        m.BtnOpenBludo.Click();
        // The cursor has to stay on steak_ after opening, because BtnDelL acts on the current dish
        // and the audit line below names it.
        EXPECT_EQ(Dishes().FieldByName("KOD").AsInt64(), steak_);
        m.BtnDelL.Click();
    });
    EXPECT_EQ(Messages(), std::vector<std::string>{orders::menu::kInUseDeleteText});
    EXPECT_EQ(one("SELECT STATUS FROM MENU_STR WHERE KOD = " + std::to_string(steak_)), "1");
    // Opening the dish leaves no audit line; only the limit removal does. The stored date
    // 2024-03-01 appears there as 01.03.2024.
    EXPECT_EQ(NewLogLines(), std::vector<std::string>{"Меню|Убран лимит с блюда < Стейк > в меню < Основное > от 01.03.2024"});
}

TEST_F(MenuWindow, NewListGroupsAndDeletionWriteTheirAuditLines) {
    // The dialog steps and message answers are queued before the window opens and are used up in
    // order: the list's name, the new group, the group's edit, then the two confirmations.
    // Reordering the clicks below means reordering these blocks too.
    host().expectModal<TForm_Name>([](TForm_Name& d) {
        EXPECT_EQ(d.Caption(), "Введите название и дату меню");
        EXPECT_FALSE(d.Panel2.Visible());
        d.Edit1.Text("Летнее");
        d.DateTimePicker1.Date(text::encode_date(2024, 6, 1));
        d.BitBtn1.Click();
    });
    host().expectModal<TForm_Name>([](TForm_Name& d) {
        EXPECT_EQ(d.Caption(), "Введите название группы и порядок");
        // The same dialog has just taken the list's name, so the empty field shows that nothing of
        // it carries over to a new group.
        EXPECT_EQ(d.Edit1.Text(), "");
        d.Edit1.Text("Напитки");
        d.Edit2.Text("3");
        d.BitBtn1.Click();
    });
    host().expectModal<TForm_Name>([](TForm_Name& d) {
        EXPECT_EQ(d.Edit1.Text(), "Напитки");
        EXPECT_EQ(d.Edit2.Text(), "3");
        d.Edit1.Text("Соки");
        d.BitBtn1.Click();
    });
    host().answerMessageBox(ui::IDOK, "Вы действительно хотите удалить эту группу блюд ?");
    host().answerMessageBox(ui::IDOK, "Вы действительно желаете удалить меню <<Летнее>> от 01.06.2024 ?");
    std::int64_t created = 0;
    InMenu([&](TForm_Menu& m) {
        m.BtnNew.Click();
        // The key is read from the current row, which relies on the cursor standing on the new
        // list after BtnNew; the next line confirms it by name.
        created = Lists().FieldByName("KOD").AsInt64();
        EXPECT_EQ(Lists().FieldByName("NAME_MENU").AsString(), "Летнее");
        // Calling the timer handler directly loads the new list's groups at once, without waiting
        // for the delay. BtnNewGR then works on this list.
        m.Timer_Open_GroupTimer(m);
        m.BtnNewGR.Click();
        // This is an assertion because the following lines read and edit the current group, which
        // must exist.
        ASSERT_EQ(Groups().RecordCount(), 1);
        EXPECT_EQ(Groups().FieldByName("STATUS").AsString(), "1");
        m.M_EditGr.Click();
        EXPECT_EQ(Groups().FieldByName("NAME_GROUP").AsString(), "Соки");
        m.BtnDelGR.Click();
        EXPECT_TRUE(Groups().IsEmpty());
        m.BtnDelete.Click();
        // With the new list deleted, the cursor lands on the one that remains.
        EXPECT_EQ(Lists().FieldByName("KOD").AsInt64(), list_);
    });
    EXPECT_EQ(one("SELECT COUNT(*) FROM SPISOK_MENU WHERE KOD = " + std::to_string(created)), "0");
    // The lines are compared as whole strings in the order of the clicks, so a change in wording
    // or spacing shows up here. The rename line carries both the old and the new name.
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{
                                 "Меню|Создано в ручную меню  < Летнее >",
                                 "Меню|Создана группа < Напитки > в меню  < Летнее > от 01.06.2024",
                                 "Меню|Изменено имя группы < Напитки на имя < Соки > в меню < Летнее > от 01.06.2024",
                                 "Меню|Удалена группа < Соки > в меню  < Летнее > от 01.06.2024",
                                 "Меню|Удалено меню  < Летнее > от 01.06.2024",
                             }));
    // The queued answers match the text of a box only, so the captions are checked separately,
    // group first and list second.
    EXPECT_EQ(host().messageBoxes()[0].caption, "Удаление группы блюд");
    EXPECT_EQ(host().messageBoxes()[1].caption, "Удаление меню");
}

TEST_F(MenuWindow, DishToggleFollowsTheGroup) {
    InMenu([&](TForm_Menu& m) {
        Select(m, list_, cold_);
        // Closed group: an open dish stays, a closed one is refused with the message.
        GoTo(Dishes(), salad_);
        // salad_ is closed and so is its group, so the double click must be refused and the status
        // stay 0.
        m.GridStr.OnDblClick(m.GridStr);
        GoTo(Groups(), hot_);
        // Moving the group cursor alone does not bring in the dishes at once. The detail timer is
        // run by hand, otherwise soup_ would be looked for among the dishes of cold_.
        m.Timer_Open_VarTimer(m);
        GoTo(Dishes(), soup_);
        int space = ui::vk::Space;
        // Space does the same as a double click: soup_ goes from 1 to 0 in the open group, and the
        // cursor stays on it.
        m.GridStr.OnKeyDown(m.GridStr, space, 0);
        EXPECT_EQ(Dishes().FieldByName("KOD").AsInt64(), soup_);
        EXPECT_EQ(Dishes().FieldByName("STATUS").AsString(), "0");
    });
    EXPECT_EQ(Messages(), std::vector<std::string>{orders::menu::kClosedGroupText});
    EXPECT_EQ(one("SELECT STATUS FROM MENU_STR WHERE KOD = " + std::to_string(salad_)), "0");
    EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(MenuWindow, GroupAndListOpenCloseKeepTheCursor) {
    InMenu([&](TForm_Menu& m) {
        Select(m, list_, cold_);
        // cold_ starts closed, so this first click is refused with a message. BtnOpenGroup then
        // opens the group and the second click passes silently, which is why exactly one message
        // is expected at the end.
        m.BtnOpenThisGroup.Click();
        m.BtnOpenGroup.Click();
        EXPECT_EQ(Groups().FieldByName("KOD").AsInt64(), cold_);
        m.BtnOpenThisGroup.Click();
        m.BtnCloseAll.Click();
        EXPECT_EQ(Groups().FieldByName("KOD").AsInt64(), cold_);
    });
    EXPECT_EQ(Messages(), std::vector<std::string>{"Нельзя открывать блюда в закрытом разделе меню !!!"});
    // LIST(DISTINCT ...) joins the different values found, so a single "0" means that no row kept
    // another status after BtnCloseAll.
    EXPECT_EQ(one("SELECT LIST(DISTINCT STATUS) FROM MENU_STR"), "0");
    EXPECT_EQ(one("SELECT LIST(DISTINCT STATUS) FROM MENU_GROUP"), "0");
}

TEST_F(MenuWindow, ContextSearchIgnoresCaseAndSpansGroups) {
    // The apostrophe is doubled because the name is pasted into SQL text; the stored name has one.
    AddDish(list_, hot_, "Чай с д''Артаньяном", 10);
    // The second list holds a dish that also matches the search. It must neither be found nor be
    // closed, which the last check of the test confirms.
    const std::int64_t other = AddMenuList("Другое", 1, "2024-03-02", 0);
    AddDish(other, AddGroup(other, "Г"), "Борщ зелёный", 10);
    InMenu([&](TForm_Menu& m) {
        Select(m, list_, hot_);
        m.CB_Context.Checked(true);
        EXPECT_FALSE(m.BtnNewGR.Enabled());
        EXPECT_TRUE(m.E_Context.Enabled());
        m.E_Context.Text("БОРЩ");
        int k = 0;
        m.E_Context.OnKeyUp(m.E_Context, k, 0);
        // The search waits 400 after the last key. At 399 the grid still shows the three dishes of
        // hot_; one more step runs the search, which finds two dishes from two different groups.
        host().advance(399);
        EXPECT_EQ(Dishes().RecordCount(), 3);  // still the group
        host().advance(1);
        ASSERT_EQ(Dishes().RecordCount(), 2);
        // N2 acts on the search result. Of the closed dishes expected at the end only Борщ changed
        // here, since the salad and the steak were closed from the start.
        m.N2.Click();
        // An apostrophe typed by the user must reach the query as data, and the upper-case letters
        // must still match the stored lower-case ones.
        m.E_Context.Text("Д'АР");
        m.E_Context.OnKeyUp(m.E_Context, k, 0);
        host().advance(400);
        EXPECT_EQ(Dishes().RecordCount(), 1);
    });
    // Leaving the window switches the search off and gives the group buttons back, so the next
    // opening starts in the normal mode.
    EXPECT_FALSE(Form_Menu->CB_Context.Checked());
    EXPECT_TRUE(Form_Menu->BtnNewGR.Enabled());
    EXPECT_EQ(one("SELECT LIST(NAME) FROM (SELECT NAME FROM MENU_STR WHERE STATUS = '0' ORDER BY NAME)"),
              "Борщ,Салат борщевой,Стейк");
    EXPECT_EQ(one("SELECT STATUS FROM MENU_STR WHERE NAME = 'Борщ зелёный'"), "1");
}

TEST_F(MenuWindow, ScrollingOpensTheDetailsOnceItStops) {
    const std::int64_t second = AddMenuList("Второе", 1, "2024-03-02", 0);
    AddGroup(second, "Десерты");
    InMenu([&](TForm_Menu& m) {
        GoTo(Lists(), list_);
        // The second move comes before the delay has run out and starts it again. The details open
        // 380 after the last move, not after the first: 200 + 379 have passed when the groups are
        // still closed.
        host().advance(200);
        GoTo(Lists(), second);
        host().advance(379);
        EXPECT_FALSE(Groups().Active());
        host().advance(1);
        ASSERT_TRUE(Groups().Active());
        // The group belongs to the second list, so the list passed on the way was not the one
        // opened.
        EXPECT_EQ(Groups().FieldByName("NAME_GROUP").AsString(), "Десерты");
    });
}

TEST_F(MenuWindow, BarcodeAndLimitsAreWrittenWithAuditLines) {
    // Each dish gets a limit first, so that the final count of 0 shows a removal across both
    // groups and not just in the selected one.
    exec("UPDATE MENU_STR SET LIMIT = 5");
    host().expectModal<TForm_ShtrihKod>([](TForm_ShtrihKod& d) {
        // soup_ has no barcode yet, which is why the audit line below has nothing between its two
        // prepositions.
        EXPECT_EQ(d.Edit1.Text(), "");
        d.Edit1.Text("460123");
        d.BitBtn1.Click();
    });
    host().answerMessageBox(ui::IDOK, "Вы действительно хотите убрать лимиты со всех блюд в этом меню ?");
    InMenu([&](TForm_Menu& m) {
        Select(m, list_, hot_);
        GoTo(Dishes(), soup_);
        m.N1.Click();
        EXPECT_EQ(Dishes().FieldByName("S_KOD").AsString(), "460123");
        m.BtnDelAllL.Click();
    });
    EXPECT_EQ(one("SELECT COUNT(*) FROM MENU_STR WHERE LIMIT IS NOT NULL"), "0");
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{
                                 "Меню|Продукт < Борщ > замена штрихкода с  на 460123",
                                 "Меню|Убраны лимиты со всех блюд в меню < Основное > от 01.03.2024",
                             }));
}

TEST_F(MenuWindow, PopupItemsFollowTheListOrigin) {
    for (int status : {1, 2}) {
        exec("UPDATE SPISOK_MENU SET STATUS = " + std::to_string(status));
        InMenu([&](TForm_Menu& m) {
            Select(m, list_, hot_);
            // The items get their state when the popup opens, so the event is raised by hand
            // before they are read. With status 1 the structure items are enabled and with status
            // 2 they are not, while editing a dish stays possible in both.
            m.PopupGr.OnPopup(m.PopupGr);
            m.PopupStr.OnPopup(m.PopupStr);
            EXPECT_EQ(m.M_EditGr.Enabled(), status == 1);
            EXPECT_EQ(m.M_DelGr.Enabled(), status == 1);
            EXPECT_EQ(m.M_DelStr.Enabled(), status == 1);
            EXPECT_TRUE(m.M_EiditStr.Enabled());
        });
    }
}

TEST_F(MenuWindow, PopupItemsDoNothingWhileTheirButtonsAreDisabled) {
    // The context search disables the group buttons; the group popup's items
    // that click them do nothing then, and act again once it is off.
    InMenu([&](TForm_Menu& m) {
        Select(m, list_, hot_);
        m.CB_Context.Checked(true);
        m.M_CloseGr.Click();
        // No answer is queued for this click, and the empty message list at the end shows that the
        // question never came up.
        m.M_DelGr.Click();  // would ask before deleting
        EXPECT_EQ(one("SELECT STATUS FROM MENU_GROUP WHERE KOD = " + std::to_string(hot_)), "1");
        EXPECT_EQ(one("SELECT COUNT(*) FROM MENU_GROUP"), "2");
        m.CB_Context.Checked(false);
        // Switching the search off brings the group view back after a delay. The clock is run on
        // and the cursor set again before the same click is repeated, which now turns the status
        // from 1 to 0.
        host().advance(400);
        Select(m, list_, hot_);
        m.M_CloseGr.Click();
        EXPECT_EQ(one("SELECT STATUS FROM MENU_GROUP WHERE KOD = " + std::to_string(hot_)), "0");
    });
    EXPECT_EQ(Messages(), std::vector<std::string>{});
}

TEST_F(MenuWindow, ReceiveButtonNamesTheExchangeProgramAndPressesLikeAButton) {
    // Choosing the second option with a program name of its own must change the label as soon as
    // the dialog is accepted.
    host().expectModal<TForm_SetupObmen>([](TForm_SetupObmen& f) {
        f.RG1.ItemIndex(1);
        f.PrgName = "Склад+";
        f.ModalResult(ui::mrOk);
    });
    InMenu([&](TForm_Menu& m) {
        EXPECT_EQ(m.Label1.Caption(), "Принять меню из\r\"Merovik\"");
        m.Btn_Settings.Click();
        EXPECT_EQ(m.Label1.Caption(), "Принять меню из\r\"Склад+\"");
        // The position is remembered before the press, so the test checks the shift of 2 and the
        // return without depending on the layout.
        const int left = m.Label1.Left();
        m.Label1.OnMouseDown(m.Label1, ui::MouseButton::Left, 0, 1, 1);
        EXPECT_EQ(m.BtnPriem.BevelOuter(), ui::BevelCut::Lowered);
        EXPECT_EQ(m.Label1.Left(), left + 2);
        m.Label1.OnMouseUp(m.Label1, ui::MouseButton::Left, 0, 1, 1);
        EXPECT_EQ(m.BtnPriem.BevelOuter(), ui::BevelCut::Raised);
        EXPECT_EQ(m.Label1.Left(), left);
    });
    // The settings form outlives this test, so its choice is put back for the tests that follow.
    Form_SetupObmen->RG1.ItemIndex(0);
}

}  // namespace
