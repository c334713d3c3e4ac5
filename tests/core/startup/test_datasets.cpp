// The shared datasets of the data module: the debounced master-detail
// refresh on the virtual clock, the calculated debt of a shift, the row
// height of newly opened lists and the row-change handlers of the sheets.

#include <gtest/gtest.h>

#include <string>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "printing/Unit_Print.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace {

// Sets up a scratch database with ten shifts, a program home pointing at it and a headless
// program, then drives the shared datasets through that program and checks what the forms show. A
// test first adds the rows it needs, then starts the program, moves or reopens a dataset, and
// advances the virtual clock where a delayed refresh matters. The forms and DataReady are globals,
// so they are touched only after the start. The members are destroyed in reverse order, so the
// program goes before its home and database.
struct DatasetsTest : ::testing::Test {
    test::TempDatabase t;
    test::ProgramHome home;
    test::HeadlessProgram p;

    // Runs before each test body but does not start the program, so a test can still insert rows
    // of its own ahead of Start.
    DatasetsTest() {
        home.WriteNetFile(t.path());
        // Ten closed shifts, one day apart, each with a menu list of its own.
        for (int i = 1; i <= 10; ++i) {
            // The keys are tied by offset: shift i uses menu 100 + i, whose group is 200 + i.
            // Shift 10 therefore leads to menu 110 and group 210, which the scrolling test looks
            // for.
            const std::string n = std::to_string(i);
            t.exec("INSERT INTO SPISOK_MENU (KOD, NAME_MENU, STATUS) VALUES (" + std::to_string(100 + i) +
                   ", 'Меню " + n + "', 1)");
            t.exec("INSERT INTO MENU_GROUP (KOD, KOD_SPISOK_MENU, NAME_GROUP) VALUES (" + std::to_string(200 + i) +
                   ", " + std::to_string(100 + i) + ", 'Группа " + n + "')");
            // Orders of 1000 against 950 counted are the figures behind the debt of 50 checked for
            // each shift.
            t.exec("INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, KOD_MENU, NEW_SUMMA_ZAKAZOV, "
                   "TAKE_FROM_LS, SEND_TO_LS, NACENKA, REAL_KASSA) VALUES (" +
                   n + ", 11, DATEADD(" + n + " DAY TO DATE '2024-01-01'), '10:00', " + std::to_string(100 + i) +
                   ", 1000, 0, 0, 0, 950)");
        }
    }

    // Counts the openings of a dataset, keeping its own handler.
    int* CountOpenings(db::Query& q) {
        // The count is owned both by the handler and by counters_, so the returned pointer stays
        // valid for the whole test, and an opening during teardown still writes to a live int.
        auto n = std::make_shared<int>(0);
        counters_.push_back(n);
        // Copied before the assignment below replaces it; without the chained call the dataset
        // would lose the program's own reaction to opening.
        auto old = q.AfterOpen;
        q.AfterOpen = [n, old](db::Query& x) {
            ++*n;
            if (old) old(x);
        };
        return n.get();
    }

    // The sheet comes as a pointer to member because Form_Main can be used only once Start has
    // run. The return type is void because gtest's ASSERT macros need it.
    void StartOnSheet(ui::TabSheet TForm_Main::*sheet) {
        ASSERT_EQ(p.Start(), core::startup::Start::Started);
        ASSERT_TRUE(DataReady);
        Form_Main->Show();
        ASSERT_TRUE(Form_Main->Active());
        Form_Main->ShowSheets({&(Form_Main->*sheet)}, Form_Main->*sheet);
    }

private:
    std::vector<std::shared_ptr<int>> counters_;
};

TEST_F(DatasetsTest, ScrollingTheShiftsReopensTheMenuOnceAfterTheLastMove) {
    StartOnSheet(&TForm_Main::Sheet_Boss);
    db::Query& shifts = Form_Base->QSmena;
    // Attached after the start, so openings made by the start-up itself are not counted.
    int* lists = CountOpenings(Form_Base->QMenuSpisok);
    int* groups = CountOpenings(Form_Base->QMenuGroup);
    shifts.First();

    for (int move = 0; move < 9; ++move) {
        shifts.Next();
        // While the list moves, the menu stays closed and its grids grey.
        EXPECT_FALSE(Form_Base->QMenuSpisok.Active());
        EXPECT_EQ(Form_Main->Grid_GroupMenu.Color(), ui::clBtnFace);
        EXPECT_EQ(Form_Main->Grid_StrMenu.Color(), ui::clBtnFace);
        // 100 ms is shorter than the 380 ms wait, so each move comes before the previous wait can
        // end.
        p.host.advance(100);
    }
    // Nine moves from row 1 have already reached row 10, so this one stays on the last row. It
    // still restarts the wait: otherwise the menu would open 380 ms after the ninth move, within
    // the 100 + 379 ms that pass before the check for zero.
    shifts.Next();  // the tenth row
    EXPECT_EQ(shifts.RecNo(), 10);
    p.host.advance(379);
    EXPECT_EQ(*lists, 0);
    p.host.advance(1);
    EXPECT_EQ(*lists, 1);
    EXPECT_EQ(*groups, 1);

    // The menu of the selected shift alone, and its groups.
    ASSERT_EQ(Form_Base->QMenuSpisok.RecordCount(), 1);
    EXPECT_EQ(Form_Base->QMenuSpisok.FieldByName("KOD").AsInt64(), 110);
    EXPECT_EQ(Form_Base->QMenuGroup.FieldByName("KOD").AsInt64(), 210);
    EXPECT_EQ(Form_Main->Grid_GroupMenu.Color(), ui::clWindow);
    EXPECT_EQ(Form_Main->Grid_StrMenu.Color(), ui::clWindow);

    // Much longer than one wait, to show that the timer fires once and does not repeat.
    p.host.advance(5000);
    EXPECT_EQ(*lists, 1);
}

TEST_F(DatasetsTest, ScrollingOnAnotherSheetLeavesTheMenuAlone) {
    StartOnSheet(&TForm_Main::Sheet_Smena);
    db::Query& shifts = Form_Base->QSmena;
    int* lists = CountOpenings(Form_Base->QMenuSpisok);
    ASSERT_TRUE(Form_Base->QMenuSpisok.Active());
    shifts.First();
    for (int move = 0; move < 9; ++move) {
        shifts.Next();
        p.host.advance(50);
    }
    // Well past the 380 ms wait, so a refresh started by any of the moves would have shown up in
    // the count.
    p.host.advance(2000);
    EXPECT_EQ(*lists, 0);
    EXPECT_TRUE(Form_Base->QMenuSpisok.Active());
    EXPECT_FALSE(Form_Main->Timer_Open_Menu.Enabled());
}

TEST_F(DatasetsTest, WhileNotReadyScrollingDoesNothing) {
    StartOnSheet(&TForm_Main::Sheet_Boss);
    // Cleared only now, because StartOnSheet requires it to be true.
    DataReady = false;
    int* lists = CountOpenings(Form_Base->QMenuSpisok);
    Form_Base->QSmena.First();
    Form_Base->QSmena.Next();
    p.host.advance(1000);
    EXPECT_EQ(*lists, 0);
    // On this sheet a move normally closes the menu at once; here it must stay open as well as not
    // be reopened.
    EXPECT_TRUE(Form_Base->QMenuSpisok.Active());
}

TEST_F(DatasetsTest, AMoveFromAFreshlyOpenedListKeepsThePendingWait) {
    StartOnSheet(&TForm_Main::Sheet_Boss);
    db::Query& shifts = Form_Base->QSmena;
    int* lists = CountOpenings(Form_Base->QMenuSpisok);
    shifts.First();
    shifts.Next();  // the wait starts: due in 380 ms
    p.host.advance(200);
    shifts.Close();
    shifts.Open();  // at its beginning again
    shifts.Next();  // does not stop the pending wait, nor restart it
    // 200 + 180 = 380 ms since the first move. Had the second move restarted the wait, it would be
    // due at 580 ms and the count would still be 0.
    p.host.advance(180);
    EXPECT_EQ(*lists, 1);
}

TEST_F(DatasetsTest, ShiftDebtIsTheCashLessTheCashCounted) {
    ASSERT_EQ(p.Start(), core::startup::Start::Started);
    db::Query& shifts = Form_Base->QSmena;
    ASSERT_EQ(shifts.RecordCount(), 10);
    for (int row = 0; row < shifts.RecordCount(); ++row) {
        EXPECT_DOUBLE_EQ(shifts.FieldByName("KASSA").AsFloatAt(row), 1000.0);
        // 1000 - 950 = 50, read by row index without moving the cursor.
        EXPECT_DOUBLE_EQ(shifts.FieldByName("Dolg").AsFloatAt(row), 50.0);
    }
}

// The order list opened after start-up, with or without the setting (0:
// the height the window has, scaled to the screen).
void ExpectOrderListRowHeight(test::HeadlessProgram& p, int height) {
    ASSERT_EQ(p.Start(), core::startup::Start::Started);
    // Read before the list opens, since the opening is what may change the height.
    const int design = Form_Main->Grid_ZakazySmeny.RowHeight();
    // A planted text, so that the empty caption checked below proves that the opening cleared it.
    Form_Main->L_SelectCount.Caption("3");
    Form_Base->QZakaz.Open();
    EXPECT_EQ(Form_Main->Grid_ZakazySmeny.RowHeight(), height ? height : design);
    EXPECT_EQ(Form_Main->L_SelectCount.Caption(), "");
}

TEST_F(DatasetsTest, OwnRowHeightReachesEveryNewlyOpenedOrderList) {
    t.exec("INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('rowheight', 30)");
    ExpectOrderListRowHeight(p, 30);
}

TEST_F(DatasetsTest, WithoutOwnRowHeightTheDesignHeightStays) { ExpectOrderListRowHeight(p, 0); }

TEST_F(DatasetsTest, TheStaffListShowsTheStatusWithoutTheHiddenMark) {
    t.exec("INSERT INTO PERSON (KOD, FIO, LOGIN, STATUS_PERSON) VALUES (1, 'А', 'a', 0)");
    t.exec("INSERT INTO PERSON (KOD, FIO, LOGIN, STATUS_PERSON) VALUES (2, 'Б', 'b', 51)");
    ASSERT_EQ(p.Start(), core::startup::Start::Started);
    // Going to the last row first makes the box change from 1 back to 0, so the final 0 is not
    // just a starting value.
    Form_Base->QPerson.Last();
    EXPECT_EQ(Form_Main->C_Box_Status.ItemIndex(), 1);
    Form_Base->QPerson.First();
    EXPECT_EQ(Form_Main->C_Box_Status.ItemIndex(), 0);
}

TEST_F(DatasetsTest, AccountsSheetShowsTheKindsAndWaitsForTheOrders) {
    // The two accounts carry opposite codes, 1 and 2 against 2 and 1, so mixing up the two columns
    // would show the wrong texts.
    t.exec("INSERT INTO LS (KOD, FIO, TIP, TIP_SKIDKI) VALUES (1, 'Первый', 1, 2)");
    t.exec("INSERT INTO LS (KOD, FIO, TIP, TIP_SKIDKI) VALUES (2, 'Второй', 2, 1)");
    StartOnSheet(&TForm_Main::Sheet_LS);
    db::Query& ls = Form_Base->QLS;
    ls.First();
    ls.Next();  // "Первый" sorts after "Второй"
    EXPECT_EQ(Form_Main->E_TipLs.Text(), "Стандартный");
    EXPECT_EQ(Form_Main->E_TipSkidki.Text(), "Накопительная");
    EXPECT_EQ(Form_Main->GridLsZakaz.Color(), ui::clBtnFace);
    // The clock is not advanced in this test, so the wait for the orders is still pending here.
    EXPECT_TRUE(Form_Main->TimerOpenLsZakaz.Enabled());
    ls.Prior();
    EXPECT_EQ(Form_Main->E_TipLs.Text(), "Перекрывающий");
    EXPECT_EQ(Form_Main->E_TipSkidki.Text(), "Постоянная");
}

}  // namespace

namespace {

TEST_F(DatasetsTest, LeavingAnEditedTemplateAsksToSave) {
    t.exec("INSERT INTO PRINT_FORMS (KOD, OBRAZ, KOD_SPISKA, NAME_SHABLON, UNICNAME) VALUES (1, 0, 1, 'А', 1)");
    t.exec("INSERT INTO PRINT_FORMS (KOD, OBRAZ, KOD_SPISKA, NAME_SHABLON, UNICNAME) VALUES (2, 1, 1, 'Б', 2)");
    ASSERT_EQ(p.Start(), core::startup::Start::Started);
    Form_Print->Show();
    db::Query& forms = Form_Base->QPrintForms;
    forms.Open();
    forms.First();
    forms.Next();  // the second row leaves the beginning: a real move from now on
    // Set after the moves above, so that only the Prior below meets an edited template and exactly
    // one question is asked.
    Form_Print->Edited = true;
    // The answer has to be queued before the move, because the question comes up inside Prior.
    p.host.answerMessageBox(ui::IDCANCEL, "Сохранить изменения ?");
    forms.Prior();
    ASSERT_EQ(p.host.messageBoxes().size(), 1u);
    EXPECT_EQ(p.host.messageBoxes()[0].caption, "");
    EXPECT_EQ(p.host.messageBoxes()[0].flags & ui::MB_TYPEMASK, ui::MB_OKCANCEL);
    // Cancel drops the edits and the move goes on.
    EXPECT_FALSE(Form_Print->Edited);
    EXPECT_FALSE(Form_Base->SaveFromScroll);
    EXPECT_EQ(forms.RecNo(), 1);
    EXPECT_TRUE(Form_Print->Timer_Open_Var.Enabled());
    EXPECT_FALSE(Form_Print->GridVar.Enabled());
    // A template that is a sample is not edited.
    EXPECT_TRUE(Form_Print->GroupBox1.Enabled());
    // Back to the second row, the one stored with OBRAZ 1, where the editing group and the delete
    // button are disabled.
    forms.Next();
    EXPECT_FALSE(Form_Print->GroupBox1.Enabled());
    EXPECT_FALSE(Form_Print->BtnDelete.Enabled());
}

TEST_F(DatasetsTest, AReconnectRunsTheWholeStartUpAgain) {
    ASSERT_EQ(p.Start(), core::startup::Start::Started);
    // Called directly on the form that is already connected, as a second run of the same start-up.
    Form_Base->FormCreate(*Form_Base);
    EXPECT_TRUE(Form_Base->MyDB.Connected());
    EXPECT_TRUE(DataReady);
    // One entry from Start and one from the second run.
    EXPECT_EQ(t.rows("SELECT COUNT(*) FROM MY_LOG WHERE TEXT = 'Открытие программы \"Vorlanto\"'"), (test::Rows{{"2"}}));
    // The test inserts no staff, so this one person comes from the start-up, and the second run
    // must not add another.
    EXPECT_EQ(t.rows("SELECT COUNT(*) FROM PERSON"), (test::Rows{{"1"}}));
    EXPECT_EQ(Form_Base->QSmena.RecordCount(), 10);
}

}  // namespace
