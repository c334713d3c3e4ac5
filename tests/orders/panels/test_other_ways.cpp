// Other ways into a button's action (a double click on a list, a panel's
// button that clicks another window's button): for each user status they are
// refused exactly where the button is disabled.

#include <gtest/gtest.h>

#include <string>

#include "core/CreateForms.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Nacenka.h"
#include "orders/Unit_Prg2.h"
#include "orders/Unit_Zakaz.h"
#include "tests/orders/panels/panel_fixture.h"

namespace test {
namespace {

// Counts how often the order window and the markup dialog open. Both are cancelled at once, so a
// test learns whether an action got through without having anything written by the window itself.
class OtherWays : public PanelTest {
public:
    OtherWays() {
        host().onModal("TForm_Zakaz", [this](ui::Form& f) {
            ++orderWindows;
            f.ModalResult(ui::mrCancel);
        });
        host().onModal("TForm_Nacenka", [this](ui::Form& f) {
            ++markupDialogs;
            f.ModalResult(ui::mrCancel);
        });
    }
    int orderWindows = 0, markupDialogs = 0;
};

struct StatusCase {
    const char* who;
    int status;
    bool allowed;
};

TEST_F(OtherWays, ADoubleClickOnThePreOrderListOpensOnlyWhereOpenIsEnabled) {
    exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN,"
         " TIME_OPEN) VALUES (GEN_ID(MY_GEN, 1), 2, " + std::to_string(menu) + ", " + std::to_string(AdminKod()) +
         ", 1, 0, 'Банкет', '2024-03-20', '18:30:00')");
    for (const StatusCase c : {StatusCase{"administrator", kStatusAdmin, true}, StatusCase{"shift chief", kStatusChief, true},
                               StatusCase{"cashier", kStatusCashier, true}, StatusCase{"waiter", kStatusStaff, false}}) {
        SCOPED_TRACE(c.who);
        // The same person logs in with a different status each time, so the status alone decides
        // the outcome. The sheet is then shown again, because that is where the button gets its
        // state.
        LogInAs(AdminKod(), c.status, "Администратор");
        Form_Main->ShowSheets({&Form_Main->Sheet_Zakaz}, Form_Main->Sheet_Zakaz);  // as the login does
        Form_Main->Sheet_ZakazShow(Form_Main->Sheet_Zakaz);
        // The double click is compared with the button, so the button's own state is settled
        // first. Without this a count of 0 could come from a sheet that was set up wrongly.
        ASSERT_EQ(Form_Main->Spis_PZ.Enabled(), c.allowed);
        // The fixture lives through the whole loop, so the counter starts again for each status.
        orderWindows = 0;
        Form_Main->GridPZ.OnDblClick(Form_Main->GridPZ);
        EXPECT_EQ(orderWindows, c.allowed ? 1 : 0);
    }
}

TEST_F(OtherWays, ADoubleClickOnTheShiftsOrdersOpensOnlyWhereOpenIsEnabled) {
    exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN,"
         " TIME_OPEN) VALUES (GEN_ID(MY_GEN, 1), " + std::to_string(shift) + ", " + std::to_string(menu) + ", " +
         std::to_string(AdminKod()) + ", 1, 1, 'Стол 1', '2024-03-15', '12:00:00')");
    // The query is reopened after the insert; otherwise the grid would have no current order to
    // open and the enabled case would count 0.
    OpenShiftOrders();
    Form_Main->ShowSheets({&Form_Main->Sheet_Smena}, Form_Main->Sheet_Smena);
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "one order selected" : "several orders selected: Открыть disabled");
        // The state is set directly, since the test is about the double click following the button
        // and not about how a selection of several orders disables it.
        Form_Main->Btn_OpenZakaz.Enabled(enabled);
        orderWindows = 0;
        Form_Main->Grid_ZakazySmeny.OnDblClick(Form_Main->Grid_ZakazySmeny);
        EXPECT_EQ(orderWindows, enabled ? 1 : 0);
    }
}

TEST_F(OtherWays, TheTouchPanelsMarkupButtonFollowsTheOrderWindowsRule) {
    // Once an order has a markup, a cashier or a waiter may not change it.
    for (const StatusCase c : {StatusCase{"administrator", kStatusAdmin, true}, StatusCase{"shift chief", kStatusChief, true},
                               StatusCase{"cashier", kStatusCashier, false}, StatusCase{"waiter", kStatusStaff, false}}) {
        SCOPED_TRACE(c.who);
        const std::string fio = "Сотрудник " + std::to_string(c.status);
        // Each status gets a person and an order of their own, so a refusal cannot come from the
        // order belonging to somebody else.
        const std::int64_t person = AddPerson(fio, c.status);
        LogInAs(person, c.status, fio);
        exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN,"
             " TIME_OPEN) VALUES (GEN_ID(MY_GEN, 1), " + std::to_string(shift) + ", " + std::to_string(menu) + ", " +
             std::to_string(person) + ", 1, 1, 'Стол 1', '2024-03-15', '12:00:00')");
        const std::string kod = one("SELECT MAX(KOD) FROM ZAKAZ");
        // The steps are queued here and run inside ShowModal below, within the same pass of the
        // loop, so the captured references are still valid.
        host().expectModal<TForm_Prg2>([&](TForm_Prg2& p) {
            ASSERT_TRUE(OpenShiftOrders().Locate("KOD", db::Value(std::stoll(kod))));
            // Marking the order as open by hand and refreshing the buttons makes the "%" button
            // usable without going through the panel's own way of opening an order.
            p.OrderOpen = true;
            p.UpdateOrderButtons();
            markupDialogs = 0;
            p.Btn_Percent.Click();
            EXPECT_EQ(markupDialogs, 1) << "an order without a markup takes one from anybody";
            // The markup is written behind the window's back. A refusal on the next click
            // therefore shows that the rule looks at the stored value and not at the row as it was
            // loaded earlier.
            exec("UPDATE ZAKAZ SET PERCENT_NACENKA = 10, NAME_NACENKA = 'Вечер' WHERE KOD = " + kod);
            markupDialogs = 0;
            TakeMessages();
            p.Btn_Percent.Click();
            EXPECT_EQ(markupDialogs, c.allowed ? 1 : 0);
            // The 10 stays for everybody: those who are allowed get the dialog, which the fixture
            // cancels, and the others are stopped before it.
            EXPECT_EQ(one("SELECT PERCENT_NACENKA FROM ZAKAZ WHERE KOD = " + kod), "10");
            EXPECT_EQ(TakeMessages(), c.allowed ? std::vector<std::string>{}
                                                : std::vector<std::string>{
                                                      "Наценка заказа уже установлена: изменить её может только "
                                                      "начальник смены или администратор."});
            p.OrderOpen = false;
            p.UpdateOrderButtons();
            // The exit button is enabled by hand so that the window can close and let ShowModal
            // return, whatever state the order left it in.
            p.Btn_Exit.Enabled(true);
            p.Btn_Exit.Click();
        });
        Form_Prg2->ShowModal();
    }
}

// An account that imposes its own markup keeps every other markup off its
// orders, whoever asks: the panel's "%" refuses where the order window
// disables its markup button, and writes nothing.
TEST_F(OtherWays, TheTouchPanelsMarkupButtonRefusesAnOrderOnAnAccountThatImposesItsOwn) {
    // The windows' own datasets read as the program's start binds them.
    BindFormDatasets(Form_Base->MyDB, Form_Base->TransactionRead);
    // This is the row the dialog handler below looks up by its 15, so it has to exist before the
    // dialog opens.
    exec("INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM, INTEGER_PARAM) VALUES ('nacenka', 'Банкет', 15)");
    // The dialog, when it opens, is answered with the 15 % row.
    host().onModal<TForm_Nacenka>([this](TForm_Nacenka& n) {
        // This handler takes the place of the cancelling one from the fixture, so an allowed click
        // really writes a markup here.
        ++markupDialogs;
        ASSERT_TRUE(n.Q.Locate("INTEGER_PARAM", db::Value(15)));
        n.ModalResult(ui::mrOk);
    });
    struct Case {
        const char* what;
        int status;
        const char* useNac;
        bool allowed;
    };
    // The outcome follows the account and not the person: even an administrator is refused with
    // "Y", and even a waiter is allowed with "N".
    const Case cases[] = {
        {"administrator, an account with its own markup", kStatusAdmin, "Y", false},
        {"cashier, an account with its own markup", kStatusCashier, "Y", false},
        {"administrator, an account without one", kStatusAdmin, "N", true},
        {"waiter, an account without one", kStatusStaff, "N", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string fio = "Сотрудник " + std::to_string(c.status);
        const std::int64_t person = AddPerson(fio, c.status);
        LogInAs(person, c.status, fio);
        exec(std::string("INSERT INTO LS (KOD, FIO, SUMMA, STATUS, PERCENT, TIP, USE_NAC, PERCENT_NAC) VALUES "
                         "(GEN_ID(MY_GEN, 1), 'Гость', 0, '1', 0, 1, '") + c.useNac + "', 12)");
        const std::string account = one("SELECT MAX(KOD) FROM LS");
        // An order on an account with its own markup starts with that account's 12 %, the others
        // with 0 and no name. The orders with 0 also keep the rule about an already set markup out
        // of the way, so the waiter can be allowed.
        exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN,"
             " TIME_OPEN, KOD_LS, PERCENT_NACENKA, NAME_NACENKA) VALUES (GEN_ID(MY_GEN, 1), " + std::to_string(shift) +
             ", " + std::to_string(menu) + ", " + std::to_string(person) + ", 1, 1, 'Стол 1', '2024-03-15', '12:00:00', " +
             account + ", " + (c.useNac == std::string("Y") ? "12, 'Наценка Л.счёта'" : "0, NULL") + ")");
        const std::string kod = one("SELECT MAX(KOD) FROM ZAKAZ");
        const std::string before = one("SELECT PERCENT_NACENKA FROM ZAKAZ WHERE KOD = " + kod);
        ASSERT_TRUE(OpenShiftOrders().Locate("KOD", db::Value(std::stoll(kod))));
        // The order window's own button, on the same order.
        Form_Zakaz->FormShow(*Form_Zakaz);
        // The order window and the panel are asked about the same order, so a difference between
        // their rules would show here.
        EXPECT_EQ(Form_Zakaz->Btn_Nacenka.Enabled(), c.allowed);
        host().expectModal<TForm_Prg2>([&](TForm_Prg2& p) {
            p.OrderOpen = true;
            p.UpdateOrderButtons();
            markupDialogs = 0;
            TakeMessages();
            p.Btn_Percent.Click();
            EXPECT_EQ(markupDialogs, c.allowed ? 1 : 0);
            // An allowed click turns 0 into 15; a refused one leaves the 12 that was read before
            // the window opened.
            EXPECT_EQ(one("SELECT PERCENT_NACENKA FROM ZAKAZ WHERE KOD = " + kod), c.allowed ? "15" : before);
            // A refusal says why: the panel's button is not disabled by the rule.
            EXPECT_EQ(TakeMessages(),
                      c.allowed ? std::vector<std::string>{}
                                : std::vector<std::string>{
                                      "Заказ на лицевом счёте со своей наценкой: наценка заказа не меняется."});
            p.OrderOpen = false;
            p.UpdateOrderButtons();
            p.Btn_Exit.Enabled(true);
            p.Btn_Exit.Click();
        });
        Form_Prg2->ShowModal();
    }
}

}  // namespace
}  // namespace test
