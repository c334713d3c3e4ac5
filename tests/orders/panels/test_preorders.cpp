// The pre-order sheet and the new-order alert: creating, editing, listing by
// period, colouring, informing and accepting pre-orders, and announcing the ones
// outside clients entered.

#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Period.h"
#include "orders/Unit_Beep.h"
#include "orders/Unit_Info.h"
#include "orders/Unit_PZ.h"
#include "platform/text/format.h"
#include "tests/orders/panels/panel_fixture.h"

namespace test {
namespace {

// Drives the pre-order sheet and the alert form against the test database: rows are prepared by
// SQL, the sheet is shown, a button is clicked, and then the stored rows, log lines and messages
// are compared. A pre-order carries 1 or 2 in KOD_SMENA, and accepting it overwrites that mark
// with the key of the open shift. Answers to dialogs and message boxes are set up before the click
// that opens them, because the click returns only once they are closed. Timers are moved on with
// host().advance.
class PreOrders : public PanelTest {
public:
    // A pre-order with that mark, planned for the date.
    std::int64_t AddPreOrder(int mark, const std::string& date, const std::string& info) {
        // The mark goes into KOD_SMENA, the column that holds a shift's key once the order is
        // accepted. NUMBER_ZAKAZ starts at 0 because the number is given on acceptance. Info and
        // date are pasted between quotes, so they must contain no apostrophe.
        exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN,"
             " TIME_OPEN) VALUES (GEN_ID(MY_GEN, 1), " +
             std::to_string(mark) + ", " + std::to_string(menu) + ", " + std::to_string(AdminKod()) + ", 1, 0, '" +
             info + "', '" + date + "', '18:30:00')");
        // The new key is read back as the highest KOD, which holds because the generator hands out
        // rising values and nothing else inserts in between.
        return std::stoll(one("SELECT MAX(KOD) FROM ZAKAZ"));
    }
    // The page is made active before its show handler is called by hand, so the handler runs with
    // this sheet already current.
    void ShowSheet() {
        Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Zakaz);
        Form_Main->Sheet_ZakazShow(Form_Main->Sheet_Zakaz);
    }
    // Walks the form's own query, so the result reflects the sheet's sorting and period filter.
    // The cursor is left at the end; a test that then acts on the current pre-order has to
    // position it again.
    std::vector<std::string> Listed() {
        std::vector<std::string> out;
        db::Query& q = Form_Base->QZakaz;
        for (q.First(); !q.Eof(); q.Next()) out.push_back(q.FieldByName("INFO_ZAKAZ").AsString());
        return out;
    }
    // Dates relative to today keep the colour test valid on whatever day it runs. The offset is
    // added to a day count, so month ends need no special handling.
    static std::string Day(int offset) {
        return text::format_datetime("yyyy-mm-dd", text::DateTime{text::today().days + offset});
    }
};

TEST_F(PreOrders, ANewPreOrderNeedsAnOpenShiftAndGetsMarkTwoAndNoNumber) {
    // Date and time come from two pickers: DATE_OPEN takes the day of the first, TIME_OPEN the
    // 19:00 of the second, whose own date does not reach the row.
    host().onModal<TForm_PZ>([](TForm_PZ& d) {
        d.Edit1.Text("Банкет");
        d.DateTimePicker1.DateTime(text::encode(text::DateParts{2024, 3, 20, 0, 0, 0}));
        d.DateTimePicker2.DateTime(text::encode(text::DateParts{1899, 12, 30, 19, 0, 0}));
        d.BitBtn1.Click();
    });
    exec("UPDATE SMENA SET STATUS = 11");
    // The status was changed behind the query's back, so QSmenaOpen is reopened to pick it up;
    // otherwise it would still hold the shift as open.
    Form_Base->QSmenaOpen.Close();
    Form_Base->QSmenaOpen.Open();
    ShowSheet();
    Form_Main->NewPZ.Click();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Необходимо сначала открыть смену !!!"});
    EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ"), "0");

    exec("UPDATE SMENA SET STATUS = 1");
    Form_Base->QSmenaOpen.Close();
    Form_Base->QSmenaOpen.Open();
    // The order form opens by itself after the pre-order is saved. Cancelling it must not undo the
    // row, which the next check finds in place.
    host().onModal("TForm_Zakaz", [](ui::Form& z) { z.ModalResult(ui::mrCancel); });
    Form_Main->NewPZ.Click();
    EXPECT_EQ(rows("SELECT KOD_SMENA, KOD_MENU, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN, TIME_OPEN FROM ZAKAZ"),
              (Rows{{"2", std::to_string(menu), "0", "Банкет", "20.03.2024", "19:00:00"}}));
    EXPECT_EQ(NewLogLines(), std::vector<std::string>{"Начальник смены|Предварительный заказ на " +
                                                      text::date_to_str(text::encode(text::DateParts{2024, 3, 20, 0, 0, 0})) +
                                                      " / 19:00:00, заказ создал < Администратор >"});
    EXPECT_EQ(host().modalLog().back(), "TForm_Zakaz") << "the new pre-order opens for its dishes";
}

TEST_F(PreOrders, AcceptingGivesTheNextNumberTheShiftAndTheWaiterAndKeepsThePlan) {
    // With the shift's counter at 17, the accepted order must take 18 and the counter must move to
    // 18 with it.
    exec("UPDATE SMENA SET NUMBER_ZAKAZ = 17");
    const std::int64_t kod = AddPreOrder(2, "2024-03-20", "Свадьба");
    // The pre-order was entered under the administrator's key. Logging in as someone else shows
    // that accepting hands it to the current user.
    const std::int64_t cashier = AddPerson("Кассир Петрова", kStatusCashier);
    LogInAs(cashier, kStatusCashier, "Кассир Петрова");
    ShowSheet();
    // Refusing the question comes first: the mark must still be 2 afterwards, which also leaves
    // the pre-order available for the second click.
    host().answerMessageBox(ui::IDCANCEL, "Перевести выбранный Вами предварительный заказ в смену?");
    Form_Main->Accept_PZ.Click();
    EXPECT_EQ(one("SELECT KOD_SMENA FROM ZAKAZ WHERE KOD = " + std::to_string(kod)), "2");
    host().answerMessageBox(ui::IDOK);
    Form_Main->Accept_PZ.Click();
    EXPECT_EQ(rows("SELECT KOD_SMENA, KOD_MENU, KOD_PERSON, NUMBER_ZAKAZ, DATE_OPEN, TIME_OPEN, STATUS FROM ZAKAZ"),
              (Rows{{std::to_string(shift), std::to_string(menu), std::to_string(cashier), "18", "20.03.2024",
                     "18:30:00", "1"}}));
    EXPECT_EQ(one("SELECT NUMBER_ZAKAZ FROM SMENA WHERE KOD = " + std::to_string(shift)), "18");
    EXPECT_EQ(NewLogLines(),
              std::vector<std::string>{"Смена|Исполнение предварительного заказа,  № 18, обслуживает < Кассир Петрова >"});
    EXPECT_TRUE(Listed().empty()) << "the accepted order leaves the pre-order list";
    EXPECT_EQ(host().messageBoxes().at(0).caption, "Предварительный заказ");
}

TEST_F(PreOrders, ThePeriodFilterIncludesBothBoundsAndItsDialogIsRelabelledAfter) {
    // Inserted out of date order and with both marks, so the first listing proves sorting by date
    // as well as the choice of marks. The bounds 1 and 3 March then fall exactly on two of the
    // rows, and 4 March drops out.
    AddPreOrder(2, "2024-03-03", "третье");
    AddPreOrder(1, "2024-03-04", "четвёртое");
    AddPreOrder(2, "2024-03-01", "первое");
    ShowSheet();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"первое", "третье", "четвёртое"})) << "marks 1 and 2 alike";
    host().expectModal<TForm_Period>([](TForm_Period& d) {
        EXPECT_EQ(d.Caption(), "Период выборки");
        EXPECT_EQ(d.RadioGroup1.Items()[0], "Все даты");
        d.RadioGroup1.ItemIndex(1);
        d.DateStart.DateTime(text::encode(text::DateParts{2024, 3, 1, 0, 0, 0}));
        d.DateEnd.DateTime(text::encode(text::DateParts{2024, 3, 3, 0, 0, 0}));
        d.ModalResult(ui::mrOk);
    });
    Form_Main->Period_PZ.Click();
    EXPECT_TRUE(PreOrderPeriodOn);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"первое", "третье"}));
    // The second showing picks "all dates" but cancels, so the choice must be ignored and the
    // filter stay on.
    host().expectModal<TForm_Period>([](TForm_Period& d) {
        d.RadioGroup1.ItemIndex(0);
        d.ModalResult(ui::mrCancel);
    });
    Form_Main->Period_PZ.Click();
    EXPECT_TRUE(PreOrderPeriodOn) << "a cancelled dialog leaves the filter";
    // The same dialog also serves the deletion of shifts. Its caption and items have to be put
    // back after use here, even after a cancel, or that other use would show the pre-order
    // wording.
    EXPECT_EQ(Form_Period->Caption(), "Удаление смен");
    EXPECT_EQ(Form_Period->RadioGroup1.Items()[0], "Выбранная смена");
    EXPECT_EQ(Form_Period->RadioGroup1.Items()[1], "За период");
    // The flag is global, so it is switched off by hand to keep the filter from reaching later
    // tests.
    PreOrderPeriodOn = false;
}

TEST_F(PreOrders, OverdueAreRedFutureGreenTodayBold) {
    AddPreOrder(2, Day(-1), "вчера");
    AddPreOrder(2, Day(0), "сегодня");
    AddPreOrder(2, Day(1), "завтра");
    ShowSheet();
    struct Look {
        ui::FontStyles style;
        ui::Color colour;
    };
    const ui::Color plain = Form_Main->GridPZ.Font().Color();
    // Indexed by grid row, which works because the sheet sorts by date: row 0 is yesterday, row 1
    // today, row 2 tomorrow. Style 0 means no bold, and today keeps the grid's own colour.
    const Look expected[] = {{0, ui::clRed}, {ui::fsBold, plain}, {0, ui::clGreen}};
    for (int row = 0; row < 3; ++row) {
        ui::CellParams p;
        p.Row = row;
        p.Font.Assign(Form_Main->GridPZ.Font());
        Form_Main->GridPZGetCellParams(Form_Main->GridPZ, p);
        EXPECT_EQ(p.Font.Style(), expected[row].style) << row;
        EXPECT_EQ(p.Font.Color(), expected[row].colour) << row;
    }
}

TEST_F(PreOrders, InformationIsSavedOnlyAfterTheQuestion) {
    const std::int64_t kod = AddPreOrder(2, "2024-03-20", "Юбилей");
    ShowSheet();
    host().expectModal<TForm_Info>([&](TForm_Info& d) {
        d.Memo1.Text("торт\r\nцветы");
        // Declining the question must neither save nor close, so ModalResult stays 0 and the same
        // button can be clicked again with the other answer.
        host().answerMessageBox(ui::IDCANCEL, "Сохранить измёнённые данные ?");
        d.BitBtn3.Click();
        EXPECT_EQ(d.ModalResult(), 0) << "the dialog stays open";
        host().answerMessageBox(ui::IDOK, "Сохранить измёнённые данные ?");
        d.BitBtn3.Click();
    });
    Form_Main->BitBtn6.Click();
    EXPECT_EQ(one("SELECT MY_INFO FROM ZAKAZ WHERE KOD = " + std::to_string(kod)), "торт\r\nцветы");
    EXPECT_EQ(NewLogLines(), std::vector<std::string>{"Предварительный заказ|Изменения в информации предв. заказа № 0, "
                                                      "Юбилей, " +
                                                      text::date_to_str(text::encode(text::DateParts{2024, 3, 20, 0, 0, 0}))});
    // Opening the dialog again proves that the text is read back from the database with its line
    // break intact.
    host().expectModal<TForm_Info>([](TForm_Info& d) {
        EXPECT_EQ(d.Memo1.Text(), "торт\r\nцветы");
        d.BitBtn2.Click();
    });
    Form_Main->BitBtn6.Click();
}

TEST_F(PreOrders, ExportingAnEmptyPreOrderIsRefused) {
    AddPreOrder(2, "2024-03-20", "Пусто");
    ShowSheet();
    // The order's lines load 400 ms after the list comes to rest, so that time is let pass before
    // the export looks at them.
    host().advance(400);
    Form_Main->BtnExpZak.Click();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Заказ пустой !"});
}

TEST_F(PreOrders, ScrollingTheListReloadsTheLinesOnlyOnceItHasStoodStillFor400Ms) {
    AddPreOrder(2, "2024-03-20", "Первый");
    const std::int64_t second = AddPreOrder(2, "2024-03-21", "Второй");
    ShowSheet();
    host().advance(400);
    ASSERT_TRUE(Form_Main->GridPZS.Enabled());
    ASSERT_TRUE(Form_Base->QZakaz.Locate("KOD", db::Value(static_cast<long long>(second))));
    // Each step of the list restarts the wait; the lines come 400 ms after the last.
    for (const int wait : {250, 399}) {
        SCOPED_TRACE(wait);
        EXPECT_FALSE(Form_Main->GridPZS.Enabled());
        EXPECT_EQ(Form_Main->GridPZS.Color(), ui::clBtnFace);
        host().advance(wait);
        // Moving at 250 ms restarts the wait, so the lines are due at 250 + 400 = 650 ms. After
        // the 399 ms round the clock stands at 649 and the grid must still be off; one more
        // millisecond turns it on.
        if (wait == 250) Form_Base->QZakaz.First();
    }
    EXPECT_FALSE(Form_Main->GridPZS.Enabled());
    host().advance(1);
    EXPECT_TRUE(Form_Main->GridPZS.Enabled());
    EXPECT_EQ(Form_Main->GridPZS.Color(), ui::clWindow);
}

TEST_F(PreOrders, TheSheetsButtonsFollowTheUsersStatus) {
    struct Case {
        int status;
        bool edit, exportOn;
    };
    // The user's key stays the same and only the status changes, so the differences come from the
    // status alone. The sheet is shown again after each login to apply it.
    for (Case c : {Case{kStatusChief, true, true}, Case{kStatusCashier, true, false}, Case{kStatusStaff, false, false}}) {
        LogInAs(AdminKod(), c.status, "Администратор");
        ShowSheet();
        EXPECT_EQ(Form_Main->NewPZ.Enabled(), c.edit) << c.status;
        EXPECT_EQ(Form_Main->Spis_PZ.Enabled(), c.edit) << c.status;
        EXPECT_EQ(Form_Main->Del_PZ.Enabled(), c.edit) << c.status;
        EXPECT_EQ(Form_Main->BtnExpZak.Enabled(), c.exportOn) << c.status;
    }
}

TEST_F(PreOrders, OnePollAnnouncesNewPreOrdersOnceWithSixBeeps) {
    AddPreOrder(1, "2024-03-20", "с планшета");
    AddPreOrder(1, "2024-03-21", "с планшета 2");
    Form_Beep->Timer1.Enabled(true);
    // One poll interval. The poll turns mark 1 into 2 on both rows, which is what keeps the next
    // poll from announcing them again.
    host().advance(180000);
    EXPECT_TRUE(Form_Beep->Showing());
    EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ WHERE KOD_SMENA = 2"), "2");
    // Room for eight beeps at 300 ms each, so a seventh would be caught. Two pre-orders still give
    // six beeps, not twelve.
    host().advance(300 * 8);
    EXPECT_EQ(host().beeps(), (std::vector<std::pair<int, int>>(6, {800, 150})));
    Form_Beep->Panel1.Click();
    EXPECT_FALSE(Form_Beep->Showing());
    host().advance(180000 + 300 * 8);
    EXPECT_EQ(host().beeps().size(), 6u) << "the next poll finds nothing";
    EXPECT_TRUE(NewLogLines().empty());
    Form_Beep->Timer1.Enabled(false);
}

}  // namespace
}  // namespace test
