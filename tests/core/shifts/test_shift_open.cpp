// Opening a shift from the chief's sheet: the shift row, its basket order and
// audit line; the refusals; the print queue; and two workstations opening a
// shift at the same moment.

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "core/Globals.h"
#include "core/ShiftRules.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_NewSmena.h"
#include "tests/support/program_test.h"

namespace {

using test::Rows;

// The expected question is compared as a whole, so it ties the tests to a date of 10 March 2024,
// the administrator as user and the list "Обед" dated 1 March. A test that adds that list without
// a date relies on the helper's default giving the same day. The audit line is cut from this text:
// the first 29 characters run through the first blank after "смены:", the last 13 are "Вы согласны
// ?".
const char* const kConfirmation =
    "Параметры открываемой смены:  1) Дата открытия - 10.03.2024.  2) Начальник смены \"Администратор\".  "
    "3) Использовать меню  \"Обед\" от 01.03.2024.  Вы согласны ?";
const char* const kNoMenuText =
    "Для открытия смены нет меню! Если у вас в настройках разрешено использовать меню только которые получены из "
    "\"Merovik\" то меню набранные вручную или скопированые для открытия смены не могут быть использованы !";
const char* const kAlreadyOpenText = "У Вас уже открыта смена !";

// Sets a settings control as the start-up load does: no handler writes.
void Silently(const std::function<void()>& f) {
    // The flag has to be down before f changes the control and up again before the test presses a
    // button, or the later clicks would run as if the load were still going on. It ends as true
    // whatever it was before.
    DataReady = false;
    f();
    DataReady = true;
}

// Drives the opening through the main window's button. A modal dialog runs inside Click(), so its
// script and the answers to its message boxes are registered before the click, and the results are
// read after it returns.
class ShiftOpening : public test::ProgramTest {
protected:
    ShiftOpening() : ProgramTest(Start::Sheets) {}
    // The dialog picks the 10th of March and confirms with OK.
    void ScriptOpening() {
        // The script only runs once the dialog opens. Its OK click brings up the confirmation
        // question, so a test that uses this also has to queue an answer for kConfirmation.
        host().expectModal<TForm_NewSmena>([](TForm_NewSmena& f) {
            f.DateTimePicker1.DateTime(text::encode_date(2024, 3, 10));
            f.BitBtn1.Click();
        });
    }
    // A status below 3 counts as open: the tests use 1 and 2 for open shifts and 11 for a closed
    // one.
    int OpenShifts() { return std::stoi(one("SELECT COUNT(*) FROM SMENA WHERE STATUS < 3")); }
};

TEST_F(ShiftOpening, WritesTheShiftItsBasketOrderAndTheAuditLine) {
    // The two lists differ in name, kind, date and received code, so a shift written from the
    // wrong row would show in KOD_MENU and in KOD_MENU_MEROV, where 77 is expected and not 78.
    const std::int64_t list = AddMenuList("Обед", 1, "2024-03-01", 77);
    AddMenuList("Ужин", 2, "2024-03-02", 78);
    // Both flags are raised first, so that finding them false at the end proves the opening reset
    // them.
    QuickPanelLoaded = TouchPanelLoaded = true;
    host().expectModal<TForm_NewSmena>([&](TForm_NewSmena& f) {
        // The newest list comes first; the dialog's choice is the older one.
        ASSERT_TRUE(Form_Base->QMenuSpisok.Locate("KOD", db::Value(static_cast<long long>(list))));
        f.DateTimePicker1.DateTime(text::encode_date(2024, 3, 10));
        f.BitBtn1.Click();
    });
    host().answerMessageBox(ui::IDOK, kConfirmation);

    Form_Main->BtnNewS.Click();

    // The key is given out during the write, so it is read back. With one shift in the table the
    // query needs no condition.
    const std::string kod = one("SELECT KOD FROM SMENA");
    const std::string admin = std::to_string(AdminKod()), menu = std::to_string(list);
    EXPECT_EQ(rows("SELECT STATUS, DATE_OPEN, TIME_OPEN, KOD_PERSON, KOD_MENU, KOD_MENU_MEROV, KOLVO_ZAKAZOV, "
                   "SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV, TAKE_FROM_LS, SEND_TO_LS, NUMBER_ZAKAZ, DATE_CLOSE FROM SMENA"),
              (Rows{{"1", "10.03.2024", "10:30:00", admin, menu, "77", "0", "0", "0", "0", "0", "0", test::kNull}}));
    // A past date goes into the basket too, with today's time.
    EXPECT_EQ(rows("SELECT KOD_SMENA, KOD_MENU, KOD_PERSON, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN, TIME_OPEN, STATUS "
                   "FROM ZAKAZ"),
              (Rows{{kod, menu, admin, "0", "Корзина", "10.03.2024", "10:30:00", "0"}}));
    // The question without its first 29 and last 13 characters.
    EXPECT_EQ(NewLogLines(),
              (std::vector<std::string>{"Новая смена| 1) Дата открытия - 10.03.2024.  2) Начальник смены "
                                        "\"Администратор\".  3) Использовать меню  \"Обед\" от 01.03.2024.  "}));
    // Both datasets must stand on the new shift without the test moving them.
    EXPECT_EQ(Form_Base->QSmena.FieldByName("KOD").AsString(), kod);
    EXPECT_EQ(Form_Base->QSmenaOpen.FieldByName("KOD").AsString(), kod);
    EXPECT_FALSE(QuickPanelLoaded);
    EXPECT_FALSE(TouchPanelLoaded);
}

// Each case prepares the database so that one rule refuses the click before the dialog is created.
TEST_F(ShiftOpening, RefusalsWriteNothingAndShowNoDialog) {
    struct Case {
        const char* name;
        std::function<void(ShiftOpening&)> setup;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no menu list", [](ShiftOpening&) {}, kNoMenuText},
        {"only received lists allowed, only hand-made ones",
         [](ShiftOpening& t) {
             t.AddMenuList("Обед", 1);
             // The hand-made list stays in the table. The setting alone leaves nothing to choose
             // from, which gives the same message as an empty table.
             Silently([] { Form_Main->CB_OnlyMerov.Checked(true); });
         },
         kNoMenuText},
        {"a shift is open",
         [](ShiftOpening& t) {
             // The menu list is there so that the refusal can only come from the open shift.
             // Status 2 is used, to show that 1 is not the only status that blocks an opening.
             t.AddMenuList("Обед", 1);
             t.AddShift(2);
         },
         kAlreadyOpenText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one database and one main window, so the rows and the setting left by
        // the case before are undone first.
        exec("DELETE FROM SMENA");
        exec("DELETE FROM SPISOK_MENU");
        Silently([] { Form_Main->CB_OnlyMerov.Checked(false); });
        c.setup(*this);
        // Counted after the setup because the last case brings a shift of its own: there the
        // number must stay 1, not 0.
        const std::string shifts = one("SELECT COUNT(*) FROM SMENA");
        host().clearMessageBoxes();
        Form_Main->BtnNewS.Click();
        EXPECT_EQ(Messages(), (std::vector<std::string>{c.message}));
        EXPECT_EQ(one("SELECT COUNT(*) FROM SMENA"), shifts);
        EXPECT_TRUE(host().modalLog().empty());
        EXPECT_TRUE(NewLogLines().empty());
    }
}

TEST_F(ShiftOpening, ReceivedListsOnlyWhileOnlyMerovIsOn) {
    AddMenuList("Обед", 1);
    const std::int64_t received = AddMenuList("Из Merovik", 2);
    AddMenuList("Ужин", 1);
    Silently([] { Form_Main->CB_OnlyMerov.Checked(true); });
    host().expectModal<TForm_NewSmena>([&](TForm_NewSmena& f) {
        // Checked while the dialog is open, on the dataset it offers its choice from. Of the three
        // lists only the one of kind 2 may be left.
        EXPECT_EQ(Form_Base->QMenuSpisok.RecordCount(), 1);
        EXPECT_EQ(Form_Base->QMenuSpisok.FieldByName("KOD").AsInt64(), received);
        f.BitBtn2.Click();
    });
    Form_Main->BtnNewS.Click();
    // Shows that the dialog did open. Without this the checks inside the script could be skipped
    // unnoticed.
    EXPECT_EQ(host().modalLog(), (std::vector<std::string>{"TForm_NewSmena"}));
}

TEST_F(ShiftOpening, CancellingTheConfirmationKeepsTheDialogWithItsChoices) {
    AddMenuList("Обед", 1);
    host().expectModal<TForm_NewSmena>([&](TForm_NewSmena& f) {
        f.DateTimePicker1.DateTime(text::encode_date(2024, 3, 10));
        host().answerMessageBox(ui::IDCANCEL, kConfirmation);
        f.BitBtn1.Click();
        // mrNone means the dialog has not been closed by the OK click, so the user can correct the
        // choices.
        EXPECT_EQ(f.ModalResult(), ui::mrNone);
        EXPECT_EQ(f.DateTimePicker1.Date(), text::encode_date(2024, 3, 10));
        // The dialog is still running here and has to be closed, or the click on the main window
        // would not return.
        f.BitBtn2.Click();
    });
    Form_Main->BtnNewS.Click();
    EXPECT_EQ(OpenShifts(), 0);
    EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(ShiftOpening, EveryUseOfTheDialogEmptiesThePrintQueueAndNamesUnprintedReceipts) {
    AddMenuList("Обед", 1);
    // Status 11 is a closed shift, so the opening is not refused and the dialog is reached.
    const std::int64_t oldShift = AddShift(11);
    const std::int64_t order = AddOrder(oldShift, 3, 7);
    const std::int64_t other = AddOrder(oldShift, 3, 8);
    const std::string admin = std::to_string(AdminKod());
    // A receipt, a bill, and a receipt already taken by the print server.
    exec("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (10, 20, " +
         std::to_string(order) + ", " + admin + ")");
    exec("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (10, 10, " +
         std::to_string(other) + ", " + admin + ")");
    exec("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (0, 20, " +
         std::to_string(other) + ", " + admin + ")");
    QuickPanelLoaded = TouchPanelLoaded = true;
    // The dialog is cancelled, and the queue is emptied all the same: no shift is written, yet the
    // checks below find no rows left.
    host().expectModal<TForm_NewSmena>([](TForm_NewSmena& f) { f.BitBtn2.Click(); });

    Form_Main->BtnNewS.Click();

    EXPECT_EQ(one("SELECT COUNT(*) FROM ACTIONS_TURN"), "0");
    // One line for three dropped rows: the bill has action 10, not 20, and the other receipt has
    // status 0, so order 8 is not named.
    EXPECT_EQ(NewLogLines(),
              (std::vector<std::string>{"Новая смена|Из очереди печати удалён не выданный фискальный чек заказа № 7 "
                                        "(код заказа " + std::to_string(order) + "). Зарегистрируйте чек вручную"}));
    EXPECT_FALSE(QuickPanelLoaded);
    EXPECT_FALSE(TouchPanelLoaded);
    EXPECT_EQ(OpenShifts(), 0);
}

TEST_F(ShiftOpening, AShiftOpenedElsewhereDuringTheQuestionIsSeenByTheWrite) {
    AddMenuList("Обед", 1);
    ScriptOpening();
    host().answerMessageBox(ui::IDOK, kConfirmation);
    // Runs while the question is on the screen, after the button's own check found no open shift
    // and before the write. Only a second check at the write can notice the new row.
    host().onMessageBox = [this](const std::string& text) {
        if (text == kConfirmation) AddShift(1, "2024-03-15");
    };

    Form_Main->BtnNewS.Click();

    EXPECT_EQ(OpenShifts(), 1);
    // The refused write leaves no basket order behind, and the one open shift counted above is the
    // other workstation's.
    EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ"), "0");
    EXPECT_EQ(Messages(), (std::vector<std::string>{kConfirmation, kAlreadyOpenText}));
    EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(ShiftOpening, TwoWorkstationsOpeningAtOnceLeaveOneOpenShift) {
    AddMenuList("Обед", 1);
    ScriptOpening();
    host().answerMessageBox(ui::IDOK, kConfirmation);
    // Declared outside the callback, because the thread goes on after the callback returns and is
    // joined at the end of the test.
    std::thread other;
    std::promise<void> locked;
    // The other workstation is in the middle of its own opening when the
    // user confirms: it holds the opening lock, has written its shift, and
    // commits a moment later.
    host().onMessageBox = [&](const std::string& text) {
        // The callback also runs for the refusal that follows. Without this test it would assign
        // to a thread that is still joinable, which ends the program.
        if (text != kConfirmation) return;
        other = std::thread([&] {
            // A separate attachment makes this a second client to the database, with its own
            // transaction and locks.
            std::unique_ptr<db::Database> db = database().attach();
            db::Transaction tr(*db);
            tr.Params = {"write", "consistency"};
            tr.StartTransaction();
            db::Query q(*db, tr);
            // The lock comes before the check. In the other order both sides could find no open
            // shift and both write one.
            core::shift_rules::LockShiftOpening(q);
            const bool open = core::shift_rules::ShiftOpen(q);
            q.SQL = {"INSERT INTO SMENA (STATUS, DATE_OPEN, TIME_OPEN, NUMBER_ZAKAZ) VALUES (1, CURRENT_DATE, "
                     "CURRENT_TIME, 0)"};
            if (!open) q.ExecSQL();
            // Signalled only after the insert, so the user's OK always falls into the time when
            // the lock is held and the row is not yet committed.
            locked.set_value();
            // Keeps the transaction open long enough for the main thread to run into the lock.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            tr.Commit();
        });
        locked.get_future().wait();
    };

    Form_Main->BtnNewS.Click();
    other.join();

    EXPECT_EQ(OpenShifts(), 1);
    EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ"), "0");
    EXPECT_EQ(Messages(), (std::vector<std::string>{kConfirmation, kAlreadyOpenText}));
}

// After an opening the chief's sheet stands on the new shift, also once it
// is shown again, so that its close button closes that shift; the shifts
// closed before it stay listed. The opening from the chief's sheet and the
// close-and-open of the orders sheet's shift button.
TEST_F(ShiftOpening, TheNewShiftIsTheChiefsCurrentRow) {
    AddMenuList("Обед", 1);
    AddShift(11, "2024-03-08");
    const char* const kCloseQuestion = "Подтвердите закрытие смены !";
    struct Case {
        const char* name;
        std::function<void()> open;
    } cases[] = {
        {"chief's sheet", [] { Form_Main->BtnNewS.Click(); }},
        {"orders sheet's shift button", [] { Form_Main->Btn_OpenCloseSmena.Click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called directly, as the window does when the sheet is shown, so that the datasets are
        // loaded before the click.
        Form_Main->Sheet_BossShow(*Form_Main);
        // The shift button first closes the shift that is open.
        if (OpenShifts() > 0) host().answerMessageBox(ui::IDOK, kCloseQuestion);
        ScriptOpening();
        host().answerMessageBox(ui::IDOK, kConfirmation);
        c.open();
        const std::string kod = one("SELECT KOD FROM SMENA WHERE STATUS < 3");
        ASSERT_FALSE(kod.empty());
        EXPECT_EQ(Form_Base->QSmena.FieldByName("KOD").AsString(), kod);
        Form_Main->Sheet_BossShow(*Form_Main);
        EXPECT_EQ(Form_Base->QSmena.FieldByName("KOD").AsString(), kod);
        // Drops the messages of the opening, so that the check below sees only those of the close
        // button.
        TakeMessages();
        // Declined on purpose: the shift stays open for the next case, whose button has to close
        // it first.
        host().answerMessageBox(ui::IDCANCEL, kCloseQuestion);
        Form_Main->BtnCloseS.Click();
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{kCloseQuestion});
    }
    // The closed shift from the setup and one new shift for each of the two cases.
    EXPECT_EQ(one("SELECT COUNT(*) FROM SMENA"), "3");
}

}  // namespace
