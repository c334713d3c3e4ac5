// A new order from the shift sheet: its number within the shift, its row, the
// waiter's markup, its audit line; the dialog's choices and refusals.

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_Prg.h"
#include "orders/Unit_Zakaz.h"
#include "tests/orders/taking/order_fixture.h"

namespace {

using test::Rows;

// Presses the new-order button of the main window and checks the order row, the shift's counter
// and the audit line that follow. The press runs the whole path inside one Click(): the new-order
// dialog, the writing, then the order window. The tests therefore register a handler for each
// window they expect before pressing. The handlers play the user, and the order window's handler
// also keeps what it saw in the shown fields for checks after the click.
class NewOrder : public test::OrderTest {
protected:
    // The order window just closes; what it saw is kept.
    void ExpectOrderWindow() {
        host().expectModal<TForm_Zakaz>([this](TForm_Zakaz& z) {
            shownKod = Form_Base->QZakaz.FieldByName("KOD").AsString();
            shownCanEdit = z.CanEdit;
            shownJustOpened = z.JustOpened;
            z.ModalResult(ui::mrOk);
        });
    }
    void ExpectDialog(const std::string& table, int answer = ui::mrOk) {
        // The table name is captured by value because the handler runs after this method has
        // returned, when a reference to a temporary argument would be dead.
        host().expectModal<TForm_NewZakaz>([=](TForm_NewZakaz& d) {
            d.CB_Names.Text(table);
            if (answer == ui::mrOk)
                d.BitBtn1.Click();
            else
                d.BitBtn2.Click();
        });
    }
    std::string shownKod;
    bool shownCanEdit = false, shownJustOpened = false;
};

TEST_F(NewOrder, NumbersOrdersWithinTheShiftAndOpensTheWindow) {
    // A shift whose counter is still NULL must count as 0, so the first order gets number 1.
    exec("UPDATE SMENA SET NUMBER_ZAKAZ = NULL");
    for (const char* table : {"Стол 3", "Стол 4"}) {
        ExpectDialog(table);
        ExpectOrderWindow();
        Form_Main->Btn_NewZak.Click();
    }
    const std::string admin = std::to_string(AdminKod());
    // The number filter leaves out the order row that stands in the table from the start.
    EXPECT_EQ(rows("SELECT KOD_SMENA, KOD_MENU, KOD_PERSON, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN, TIME_OPEN, STATUS, "
                   "PERCENT_NACENKA, NAME_NACENKA FROM ZAKAZ WHERE NUMBER_ZAKAZ > 0 ORDER BY NUMBER_ZAKAZ"),
              (Rows{{std::to_string(Shift()), std::to_string(Menu()), admin, "1", "Стол 3", "15.03.2024", "10:30:00",
                     "1", "0", test::kNull},
                    {std::to_string(Shift()), std::to_string(Menu()), admin, "2", "Стол 4", "15.03.2024", "10:30:00",
                     "1", "0", test::kNull}}));
    EXPECT_EQ(one("SELECT NUMBER_ZAKAZ FROM SMENA"), "2");
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"Смена|Новый заказ,  № 1, обслуживает < Администратор >",
                                                       "Смена|Новый заказ,  № 2, обслуживает < Администратор >"}));
    // The window was shown twice and the second time overwrote the kept key, so this is order 2.
    EXPECT_EQ(shownKod, one("SELECT KOD FROM ZAKAZ WHERE NUMBER_ZAKAZ = 2"));
    EXPECT_TRUE(shownCanEdit);
    // Set by the opener, used and cleared by the window's FormShow.
    EXPECT_FALSE(shownJustOpened);
    // The totals of the new, empty order were stored when its window closed.
    EXPECT_EQ(one("SELECT SUMMA FROM ZAKAZ WHERE NUMBER_ZAKAZ = 2"), "0");
}

TEST_F(NewOrder, TheWaitersOwnMarkupGoesIntoTheOrder) {
    const std::int64_t waiter = AddPerson("Петров", kStatusStaff);
    exec("UPDATE PERSON SET NACENKA_ENABLED = 1, NACENKA_PERCENT = 10, NACENKA_NAME = 'Обслуживание' WHERE KOD = " +
         std::to_string(waiter));
    host().expectModal<TForm_NewZakaz>([&](TForm_NewZakaz& d) {
        // The dialog takes the waiter from the current row of QPerson, so moving the cursor
        // chooses him.
        ASSERT_TRUE(Form_Base->QPerson.Locate("KOD", db::Value(static_cast<long long>(waiter))));
        d.BitBtn1.Click();
    });
    ExpectOrderWindow();
    Form_Main->Btn_NewZak.Click();
    // The markup's percent and name are copied from the waiter into the order.
    EXPECT_EQ(rows("SELECT KOD_PERSON, PERCENT_NACENKA, NAME_NACENKA FROM ZAKAZ WHERE NUMBER_ZAKAZ = 1"),
              (Rows{{std::to_string(waiter), "10", "Обслуживание"}}));
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"Смена|Новый заказ,  № 1, обслуживает < Петров >"}));
}

TEST_F(NewOrder, CancelledDialogWritesNothingAndTakesNoNumber) {
    ExpectDialog("Стол 9", ui::mrCancel);
    Form_Main->Btn_NewZak.Click();
    // The one row is the one there before the press; the counter is untouched too, so a cancelled
    // dialog leaves no gap in the numbers.
    EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ"), "1");
    EXPECT_EQ(one("SELECT NUMBER_ZAKAZ FROM SMENA"), "0");
    EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(NewOrder, WithoutAnOpenShiftNothingIsWritten) {
    exec("UPDATE SMENA SET STATUS = 3");
    // No dialog handler is registered, since the refusal comes before the dialog opens.
    Form_Main->Btn_NewZak.Click();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Необходимо сначала открыть смену !!!"}));
    EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ"), "1");
}

TEST_F(NewOrder, AShiftClosedWhileTheDialogIsOpenGetsNoOrder) {
    // Another workstation closes the shift, and perhaps opens the next one,
    // between the dialog's reading of it and its OK.
    const std::string closeIt = "UPDATE SMENA SET STATUS = 11 WHERE KOD = " + std::to_string(Shift());
    // In the second case an open shift exists again at OK, but it is not the one the dialog was
    // opened for. Finding some open shift is therefore not enough; the order must still be
    // refused.
    const std::vector<std::vector<std::string>> cases = {
        {closeIt},
        {closeIt, "INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, NUMBER_ZAKAZ) VALUES (GEN_ID(MY_GEN, 1), 1, "
                  "'2024-03-15', 0)"}};
    for (const auto& elsewhere : cases) {
        SCOPED_TRACE(elsewhere.back());
        // Undoes the previous case: the extra shift goes and the fixture's shift is open again.
        exec("DELETE FROM SMENA WHERE KOD <> " + std::to_string(Shift()));
        exec("UPDATE SMENA SET STATUS = 1 WHERE KOD = " + std::to_string(Shift()));
        host().expectModal<TForm_NewZakaz>([&](TForm_NewZakaz& d) {
            // Runs while the dialog is up, so the shift changes after it was read and before OK is
            // handled.
            for (const std::string& sql : elsewhere) exec(sql);
            d.BitBtn1.Click();
        });
        Form_Main->Btn_NewZak.Click();
        // The messages of both cases pile up, so the last one is checked.
        EXPECT_EQ(Messages().back(), "Необходимо сначала открыть смену !!!");
        EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ"), "1");
        // The maximum covers the old and the new shift, so neither has given out a number.
        EXPECT_EQ(one("SELECT MAX(NUMBER_ZAKAZ) FROM SMENA"), "0");
        EXPECT_TRUE(NewLogLines().empty());
    }
}

TEST_F(NewOrder, FastFoodModeSkipsTheDialogAndServesTheLoggedInUser) {
    const std::int64_t cashier = AddPerson("Кассир", kStatusCashier);
    LogInAs(cashier, kStatusCashier, "Кассир");
    Silently(Form_Main->CB_FastFood, true);
    // The clock moves to the next day to show that the order takes its opening date and time from
    // it, 16.03.2024 and 08:05:00.
    host().setNow(text::encode(text::DateParts{2024, 3, 16, 8, 5, 0}));
    ExpectOrderWindow();
    // The window opens the quick panel for a cashier's new, empty order as it shows
    // (the log names a window once its modal loop has run).
    host().expectModal<TForm_Prg>([](TForm_Prg& p) { p.ModalResult(ui::mrCancel); });
    Form_Main->Btn_NewZak.Click();
    EXPECT_EQ(rows("SELECT KOD_PERSON, INFO_ZAKAZ, DATE_OPEN, TIME_OPEN FROM ZAKAZ WHERE NUMBER_ZAKAZ = 1"),
              (Rows{{std::to_string(cashier), "", "16.03.2024", "08:05:00"}}));
    EXPECT_EQ(host().modalLog(), (std::vector<std::string>{"TForm_Prg", "TForm_Zakaz"}));
}

TEST_F(NewOrder, DialogOffersServingStaffAndKeepsOrdersOnTheUserWhenTold) {
    const std::int64_t other = AddPerson("Борисов", kStatusStaff);
    AddPerson("Клиент", kStatusCustomer);
    Silently(Form_Main->CB_SimplyZak, true);
    Silently(Form_Main->CB_NameClient, true);
    host().expectModal<TForm_NewZakaz>([&](TForm_NewZakaz& d) {
        EXPECT_FALSE(d.GridPerson.Enabled());
        EXPECT_TRUE(d.CB_Names.Enabled());
        EXPECT_EQ(Form_Base->QPerson.RecordCount(), 2);  // the customer is not offered
        EXPECT_EQ(Form_Base->QPerson.FieldByName("KOD").AsInt64(), AdminKod());
        // The cursor is moved to another waiter on purpose: with CB_SimplyZak ticked the order
        // must still go to the logged-in user, as the check after the click shows.
        Form_Base->QPerson.Locate("KOD", db::Value(static_cast<long long>(other)));
        // An empty name asks; Cancel keeps the dialog open, OK goes on.
        host().answerMessageBox(ui::IDCANCEL, "Вы не заполнили поле \"Чей заказ\", продолжить ?");
        d.BitBtn1.Click();
        // No modal result yet means the dialog stays open, so the same button can be pressed
        // again.
        EXPECT_EQ(d.ModalResult(), ui::mrNone);
        host().answerMessageBox(ui::IDOK, "Вы не заполнили поле \"Чей заказ\", продолжить ?");
        d.BitBtn1.Click();
    });
    ExpectOrderWindow();
    Form_Main->Btn_NewZak.Click();
    EXPECT_EQ(one("SELECT KOD_PERSON FROM ZAKAZ WHERE NUMBER_ZAKAZ = 1"), std::to_string(AdminKod()));
    // After the dialog every user is listed again.
    EXPECT_EQ(Form_Base->QPerson.SQL.Text(), "SELECT * FROM PERSON ORDER BY FIO");
}

}  // namespace
