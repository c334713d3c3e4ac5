// The chief's shift list: deleting shifts, marking them as sent, replacing
// the open shift's menu, the sort order and the row colours; and the period
// dialog it borrows.

#include "accounts/Unit_Itogi.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_NewSmena.h"
#include "core/Unit_Period.h"
#include "tests/support/program_test.h"

namespace {

using test::Rows;

// Asked only when a single shift is deleted; the period path has questions of its own, worded with
// the dates.
const char* const kDeleteOne = "Вы действительно желаете удалить выбраную смену ?";

// The tests add rows with SQL, refresh the list through ShowInList, script the coming dialogs and
// message boxes, and only then click. The scripting has to come first because the dialog runs
// inside the click.
class ShiftList : public test::ProgramTest {
protected:
    ShiftList() : ProgramTest(Start::Sheets) {}
    // Reopens both shift queries, so that rows just written by SQL are read, and then puts the
    // list's cursor on the shift, since the list's buttons act on the current row. QSmenaOpen is
    // reopened but not positioned. A failed ASSERT here leaves only this helper; the calling test
    // goes on.
    void ShowInList(std::int64_t kod) {
        for (db::Query* q : {&Form_Base->QSmena, &Form_Base->QSmenaOpen}) {
            q->Close();
            q->Open();
        }
        ASSERT_TRUE(Form_Base->QSmena.Locate("KOD", db::Value(static_cast<long long>(kod))));
    }
    // Queues the answer to the period dialog, so it must be called before the click that opens it.
    // The lambda copies its arguments because it runs after this function has returned. Item 0 is
    // the selected shift and item 1 the period; the dates are set only for the period.
    void ChoosePeriod(bool period, text::DateTime start = {}, text::DateTime end = {}) {
        host().expectModal<TForm_Period>([=](TForm_Period& f) {
            f.RadioGroup1.ItemIndex(period ? 1 : 0);
            if (period) {
                f.DateStart.DateTime(start);
                f.DateEnd.DateTime(end);
            }
            f.BitBtn1.Click();
        });
    }
    // Asks the table, not the list, so the answer does not depend on whether the program has
    // refreshed its queries.
    bool Exists(std::int64_t kod) { return one("SELECT COUNT(*) FROM SMENA WHERE KOD = " + std::to_string(kod)) == "1"; }
    // DataReady is down only while the box is being set, and is true afterwards whatever it was
    // before.
    void AllowDeletingUnsent(bool on) {
        DataReady = false;
        Form_Main->CB_DelSmena2.Checked(on);
        DataReady = true;
    }
};

// Each refusal must leave the shift and the log untouched; each permitted deletion must remove the
// row and log its sums.
TEST_F(ShiftList, DeletingOneShiftFollowsItsStatusAndTheUsersRights) {
    struct Case {
        int userStatus, shiftStatus;
        bool allowUnsent;
        const char* refusal;  // null: deleted after the question
    };
    // Each refused row isolates one rule. The first has a sent shift and the setting on, so only
    // the user's status can refuse it. The second shows that the setting does not open the way to
    // an open shift. The two rows with status 11 differ in the setting alone, and the last shows
    // that a sent shift does not need it.
    const std::vector<Case> cases = {
        {1, 21, true, "Удаление смен доступно только пользователям со статусом \"Администратор\" !"},
        {0, 1, true, "Открытую смену нельзя удалить !"},
        {0, 11, false, "Cмену c непереданными итогами нельзя удалить !"},
        {0, 11, true, nullptr},
        {0, 21, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("user " + std::to_string(c.userStatus) + ", shift " + std::to_string(c.shiftStatus) +
                     (c.allowUnsent ? ", DELSMENA_2" : ""));
        // Leaves one shift per case, so a row kept by a refused case cannot affect the next.
        exec("DELETE FROM SMENA");
        const std::int64_t kod = AddShift(c.shiftStatus);
        // The two sums differ so that the log line can tell them apart: 200 before discounts less
        // 180 after them gives the discount of 20, and 180 is what it reports as "Касса".
        exec("UPDATE SMENA SET SUMMA_ZAKAZOV = 200, NEW_SUMMA_ZAKAZOV = 180 WHERE KOD = " + std::to_string(kod));
        ShowInList(kod);
        AllowDeletingUnsent(c.allowUnsent);
        LogInAs(AdminKod(), c.userStatus, "Администратор");
        host().clearMessageBoxes();
        // Drops a dialog answer the previous case may have left unused, so that it cannot answer
        // for this one.
        host().clearModalScripts();
        // The user without the right gets no dialog answer, because that refusal is expected
        // before any choice of period.
        if (c.userStatus == 0) ChoosePeriod(false);
        if (!c.refusal) host().answerMessageBox(ui::IDOK, kDeleteOne);
        // The log is not emptied between cases, so a refusal is checked by the number of lines
        // staying the same.
        const std::size_t before = NewLogLines().size();

        Form_Main->BtnDelS.Click();

        if (c.refusal) {
            EXPECT_EQ(Messages(), (std::vector<std::string>{c.refusal}));
            EXPECT_TRUE(Exists(kod));
            EXPECT_EQ(NewLogLines().size(), before);
        } else {
            EXPECT_FALSE(Exists(kod));
            // "Касса" is the sum after discounts.
            EXPECT_EQ(NewLogLines().back(), "Начальник смены|Удалена смена. Н/Смены: Администратор, Открыта: "
                                            "10.03.2024, Сумма: 200, Скидка: 20, Касса: 180");
        }
    }
}

// Four shifts cover the outcomes: an open one, an unsent one and a sent one inside March, and a
// sent one on 20 February. The last could be deleted by its status, so only the date range keeps
// it.
TEST_F(ShiftList, DeletingAPeriodKeepsOpenShiftsAndUnsentOnesUnlessAllowed) {
    for (bool allowUnsent : {false, true}) {
        SCOPED_TRACE(allowUnsent ? "DELSMENA_2 on" : "DELSMENA_2 off");
        exec("DELETE FROM SMENA");
        const std::int64_t open = AddShift(1, "2024-03-12");
        const std::int64_t unsent = AddShift(11, "2024-03-05");
        const std::int64_t sent = AddShift(21, "2024-03-06");
        const std::int64_t outside = AddShift(21, "2024-02-20");
        // The cursor stands on a shift inside the period, but the period chosen in the dialog
        // decides what goes.
        ShowInList(sent);
        AllowDeletingUnsent(allowUnsent);
        host().clearMessageBoxes();
        ChoosePeriod(true, text::encode_date(2024, 3, 1), text::encode_date(2024, 3, 31));
        std::vector<std::string> questions = {
            "Вы действительно желаете удалить смены за период с 01.03.2024 по 31.03.2024 ?",
            "В указанном периоде обнаружена открытая смена, она удаляться не будет ! Все остальные смены будут "
            "удалены. Продолжить удаление или отменить ?"};
        // The unsent shift is asked about only when it will be kept, so there are three questions
        // with the setting off and two with it on.
        if (!allowUnsent)
            questions.push_back(
                "В указанном периоде обнаружены закрытые смены, с непереданными в \"Merovik\" итогами, они удаляться "
                "не будут ! Все остальные смены будут удалены. Продолжить удаление или отменить ?");
        for (const std::string& q : questions) host().answerMessageBox(ui::IDOK, q);

        Form_Main->BtnDelS.Click();

        // Compares the texts and their order, which also shows that no further question was asked.
        EXPECT_EQ(Messages(), questions);
        EXPECT_TRUE(Exists(open));
        EXPECT_EQ(Exists(unsent), !allowUnsent);
        EXPECT_FALSE(Exists(sent));
        EXPECT_TRUE(Exists(outside));
        EXPECT_EQ(NewLogLines().back(), "Начальник смены|Удалены смены за период с 01.03.2024 по 31.03.2024");
    }
}

// Adding ten keeps the last digit: 12 becomes 22, not 21. An open shift and those already at 21 or
// 22 are refused and keep their status.
TEST_F(ShiftList, MarkingAsSentAddsTenToAClosedShiftOnly) {
    struct Case {
        int status;
        const char* refusal;
    };
    for (const Case& c : std::vector<Case>{{1, "Эту смена надо сначала закрыть !"},
                                           {21, "Эту смена уже имеет статус \"Отправлена\" !"},
                                           {22, "Эту смена уже имеет статус \"Отправлена\" !"},
                                           {12, nullptr}}) {
        SCOPED_TRACE(c.status);
        exec("DELETE FROM SMENA");
        const std::int64_t kod = AddShift(c.status);
        ShowInList(kod);
        host().clearMessageBoxes();
        // Only the closed shift is asked for confirmation; for the others the refusal must be the
        // only message.
        if (!c.refusal)
            host().answerMessageBox(ui::IDOK,
                                    "Подтвердите смену статуса смены с \"Закрытая\" на \"Отправленая\" без реальной "
                                    "отправки итогов в \"Merovik !");
        Form_Main->M_OtmSmena.Click();
        const std::string status = one("SELECT STATUS FROM SMENA WHERE KOD = " + std::to_string(kod));
        if (c.refusal) {
            EXPECT_EQ(Messages(), (std::vector<std::string>{c.refusal}));
            EXPECT_EQ(status, std::to_string(c.status));
        } else {
            EXPECT_EQ(status, "22");
            EXPECT_EQ(NewLogLines().back(), "Начальник смены|Статус смены изменён на \"Отправлена\" без отправки "
                                            "Администратор, Сумма 0, Скидка 0, С Л/счетов 0, На Л/Счета 0, Касса 0");
        }
    }
}

// The replacement must reach the shift's row and its orders of status 0 and 1, but not an order of
// another shift that used the same menu.
TEST_F(ShiftList, ReplacingTheMenuMovesEveryOrderOfTheShiftToTheNewList) {
    const std::int64_t first = AddMenuList("Обед", 1, "2024-03-01", 77);
    const std::int64_t second = AddMenuList("Новое", 2, "2024-03-09", 88);
    const std::int64_t kod = AddShift(1, "2024-03-10", first);
    const std::int64_t basket = AddOrder(kod, 0, 0);
    const std::int64_t order = AddOrder(kod, 1, 1);
    const std::int64_t elsewhere = AddOrder(AddShift(11, "2024-03-01", first), 3, 1);
    // Gives all three orders the old menu, so that any difference afterwards comes from the
    // replacement.
    exec("UPDATE ZAKAZ SET KOD_MENU = " + std::to_string(first));
    ShowInList(kod);
    // Raised beforehand so that the checks below can see the replacement lower them; both panels
    // were loaded for the old menu.
    QuickPanelLoaded = TouchPanelLoaded = true;
    // The new shift dialog is borrowed here for its menu list alone: the grid and the date are
    // locked, the date is the shift's own, and the current menu is marked. The choice is made by
    // moving the cursor of QMenuSpisok before the button is clicked.
    host().expectModal<TForm_NewSmena>([&](TForm_NewSmena& f) {
        EXPECT_TRUE(f.MenuPickOnly);
        EXPECT_FALSE(f.JvDBGrid1.Enabled());
        EXPECT_FALSE(f.DateTimePicker1.Enabled());
        EXPECT_EQ(f.DateTimePicker1.Date(), text::encode_date(2024, 3, 10));
        EXPECT_EQ(f.MarkedMenuKod, first);
        ASSERT_TRUE(Form_Base->QMenuSpisok.Locate("KOD", db::Value(static_cast<long long>(second))));
        f.BitBtn1.Click();
    });

    Form_Main->M_ChangeMenu.Click();

    // The shift stays open, and its KOD_MENU_MEROV follows the new list, from 77 to 88.
    EXPECT_EQ(rows("SELECT STATUS, KOD_MENU, KOD_MENU_MEROV FROM SMENA WHERE KOD = " + std::to_string(kod)),
              (Rows{{"1", std::to_string(second), "88"}}));
    for (std::int64_t z : {basket, order})
        EXPECT_EQ(one("SELECT KOD_MENU FROM ZAKAZ WHERE KOD = " + std::to_string(z)), std::to_string(second));
    EXPECT_EQ(one("SELECT KOD_MENU FROM ZAKAZ WHERE KOD = " + std::to_string(elsewhere)), std::to_string(first));
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"Начальник смены|Замена меню в открытой смене. Смена "
                                                       "\"10.03.2024\", нач.смены - \"Администратор\""}));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Меню в смене заменено !"}));
    EXPECT_FALSE(QuickPanelLoaded);
    EXPECT_FALSE(TouchPanelLoaded);
    // The dialog object is shared, so the restricted mode must be undone after use, or the next
    // opening of a shift would find its grid locked.
    EXPECT_FALSE(Form_NewSmena->MenuPickOnly);
    EXPECT_TRUE(Form_NewSmena->JvDBGrid1.Enabled());
    EXPECT_EQ(Form_Base->QSmena.FieldByName("KOD").AsInt64(), kod);
}

// The first click turns the order to descending, and each further click reverses it. The choice is
// kept as a row of MY_PARAM that exists only while the order is descending.
TEST_F(ShiftList, TheSortButtonAlternatesAndKeepsTheOrderForTheNextStart) {
    AddShift(11, "2024-03-01");
    AddShift(11, "2024-03-05");
    AddShift(1, "2024-03-10");
    for (bool descending : {true, false, true}) {
        Form_Main->Btn_Sort.Click();
        EXPECT_EQ(SortDescending, descending);
        EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'sorting_desc'"), descending ? "1" : "0");
        db::Query& q = Form_Base->QSmena;
        q.First();
        EXPECT_EQ(q.FieldByName("DATE_OPEN").AsString(), descending ? "10.03.2024" : "01.03.2024");
        // The totals form has its own shift query, which must take the same text but stay closed.
        EXPECT_EQ(Form_Itogi->QSmenaI.SQL.Text(), q.SQL.Text());
        EXPECT_FALSE(Form_Itogi->QSmenaI.Active());
    }
    EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(ShiftList, RowsOfClosedShiftsAreGreyAndSentOnesAlsoBold) {
    // The dates follow the statuses, 1 on 1 March, 11 on the 2nd, 21 on the 3rd and 31 on the 4th,
    // so in ascending order row n of the grid matches entry n of the expected looks.
    for (int s : {1, 11, 21, 31}) AddShift(s, "2024-03-0" + std::to_string(s / 10 + 1));
    ShowInList(std::stoll(one("SELECT MIN(KOD) FROM SMENA")));
    struct Look {
        ui::Color background;
        bool bold;
    };
    // Bold belongs to status 21 alone here: 31 is grey like the other closed shifts, but plain.
    const std::vector<Look> expected = {{ui::clWindow, false}, {ui::clBtnFace, false}, {ui::clBtnFace, true},
                                        {ui::clBtnFace, false}};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const ui::CellView cell = Form_Main->GridSmena.cellView(row, 0);
        EXPECT_EQ(cell.background, expected[row].background);
        EXPECT_EQ((cell.font.style & ui::fsBold) != 0, expected[row].bold);
    }
}

// Deleting and marking as sent stay enabled for both shifts, since those commands give their own
// refusal when clicked.
TEST_F(ShiftList, ThePopupOffersCloseAndMenuChangeForOpenShiftsOnly) {
    const std::int64_t open = AddShift(1);
    const std::int64_t closed = AddShift(11);
    for (auto [kod, enabled] : {std::pair{open, true}, std::pair{closed, false}}) {
        ShowInList(kod);
        // Calls the popup's handler directly, after the cursor has moved, because the handler sets
        // the items for the current shift.
        Form_Main->PopupSmenaPopup(Form_Main->PopupSmena);
        EXPECT_EQ(Form_Main->M_CloseSmena.Enabled(), enabled);
        EXPECT_EQ(Form_Main->M_ChangeMenu.Enabled(), enabled);
        EXPECT_TRUE(Form_Main->M_DelSmena.Enabled());
        EXPECT_TRUE(Form_Main->M_OtmSmena.Enabled());
    }
}

// The dialog opens on the selected shift with its dates hidden, and choosing the period shows them
// at once, before any button is clicked.
TEST_F(ShiftList, ThePeriodDialogShowsItsDatesForThePeriodOnly) {
    host().expectModal<TForm_Period>([](TForm_Period& f) {
        EXPECT_EQ(f.RadioGroup1.ItemIndex(), 0);
        EXPECT_EQ(f.RadioGroup1.Items()[0], "Выбраная смена");
        EXPECT_FALSE(f.DateStart.Visible());
        EXPECT_FALSE(f.Label2.Visible());
        f.RadioGroup1.ItemIndex(1);
        EXPECT_TRUE(f.DateStart.Visible());
        EXPECT_TRUE(f.DateEnd.Visible());
        EXPECT_TRUE(f.Label1.Visible());
        f.BitBtn2.Click();
    });
    // A sent shift is used because its status would not stop the deletion, so the empty log is
    // owed to leaving the dialog by its second button.
    ShowInList(AddShift(21));
    Form_Main->BtnDelS.Click();
    EXPECT_TRUE(NewLogLines().empty());
}

}  // namespace
