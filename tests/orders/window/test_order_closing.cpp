// Closing an order (the file for outside programs, the receipt, the queue
// job, the close itself and its audit line) and deferral.

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include <algorithm>
#include <memory>

#include "core/FiscalRegister.h"
#include "platform/print/recording.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Zakaz.h"
#include "platform/automation/object.h"
#include "platform/fiscal_sim/fiscal_sim.h"
#include "orders/OrderData.h"
#include "platform/text/codepage.h"
#include "printing/FiscalReceipt.h"
#include "printing/Labels.h"
#include "printing/Printing_Services.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Section.h"
#include "printing/Unit_VariantsPrint.h"
#include "printing/Unit_White.h"
#include "tests/orders/window/window_fixture.h"
#include "tests/support/simulated_register.h"

namespace {

// Closes and defers orders through the order window's buttons, then compares the database, the
// audit log, the print requests, the print server's queue and a simulated fiscal register with
// what should be left. OrderClosing holds the shared helpers, LocalReceipt adds the register and
// prints receipts at this workstation, and RegisterClose adds injected failures and interrupted
// receipts. A close runs inside Click, so answers to its questions and handlers for its windows
// must be set on host() beforehand. Settings are made on global forms, and some tests switch them
// back themselves.
const char* const kCloseQuestion = "После закрытия заказа корректировки в нём будут недоступны. Продолжить?";

class OrderClosing : public test::OrderWindowTest {
protected:
    // The request list is global, so requests left by an earlier test would otherwise be compared
    // with this one's.
    OrderClosing() { printing::ServiceRequests().clear(); }
    // The register in use as start-up loads it: the switch's own handler,
    // which stores the setting, stays out of it.
    static void RegisterInUse() {
        DataReady = false;
        Form_MyPrint->RG_FR.ItemIndex(1);
        DataReady = true;
    }
    TForm_Zakaz& w = *Form_Zakaz;
    std::string PrtZakaz() {
        // VORLANTO_HOME must be set and end with a separator, since the file name is appended
        // directly. Binary mode keeps the \r\n line ends that the test compares.
        std::ifstream f(std::string(std::getenv("VORLANTO_HOME")) + "PrtZakaz.txt", std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return text::from_cp1251(s.str());
    }
    // Gives each queue row as status, action, order and person, in the order of KOD. The generated
    // keys of this order and of the administrator become words, so a receipt job reads "10 20
    // order user; " in any database. An empty queue gives an empty string.
    std::string Queue() {
        std::string out;
        for (const auto& r : rows("SELECT STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON FROM ACTIONS_TURN ORDER BY KOD"))
            out += r[0] + " " + r[1] + " " + (r[2] == std::to_string(Order()) ? "order" : r[2]) + " " +
                   (r[3] == std::to_string(AdminKod()) ? "user" : r[3]) + "; ";
        return out;
    }
};

TEST_F(OrderClosing, CloseWritesTheFileClosesAndLogs) {
    // This name has 18 characters and the file's name column 16, so the last two are cut off,
    // while the shorter name is filled up with dots. The amounts are right-aligned in ten places,
    // and 240,00 and 30,00 make the 270,00 of the header.
    exec("UPDATE ZAKAZ_STR SET NAME_BLUDO = 'Суп дня с гренками' WHERE NAME_BLUDO = 'Чай'");
    Load();
    host().answerMessageBox(ui::IDOK, kCloseQuestion);
    w.BtnClose.Click();

    EXPECT_EQ(OrderColumn("STATUS"), "3");
    EXPECT_NE(OrderColumn("KOD_SMENA_CLOSE"), test::kNull);
    EXPECT_EQ(PrtZakaz(), "7, Администратор, 270,00\r\n"
                          "Борщ............    240,00\r\n"
                          "Суп дня с гренка     30,00\r\n");
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"Заказ|Закрыт заказ № 7, Обслуживает: Администратор, Сумма: "
                                                       "270,00, Скидка: -0,00, Касса: 270,00"}));
    // Shown read-only; the register is not in use: no receipt, no job.
    EXPECT_FALSE(w.CanEdit);
    EXPECT_FALSE(w.BtnClose.Enabled());
    EXPECT_EQ(Queue(), "");
}

TEST_F(OrderClosing, RefusedClosesChangeNothing) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::string> messages;
    };
    // The cases share one order and their sequence matters: the last one leaves STATUS at 2, which
    // nothing resets, so a case added after it would start with a deferred order.
    const std::vector<Case> cases = {
        {"sum discount above the total", [&] { Set("KASSA_SUMMA", "500"); },
         {"Сумма заказа отрицательная, уменьшите или удалите скидку суммой !!!"}},
        {"question cancelled", [&] { host().answerMessageBox(ui::IDCANCEL, kCloseQuestion); }, {kCloseQuestion}},
        {"deferred meanwhile at another workstation", [&] { Set("STATUS", "2"); },
         {"Заказ закрыт другим пользователем. Редактирование запрещено!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host().clearMessageBoxes();
        c.arrange();
        w.BtnClose.Click();
        // The lists are compared whole. The first and last cases do not contain the question, so
        // those closes must stop before asking it.
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_NE(OrderColumn("STATUS"), "3");
        EXPECT_TRUE(NewLogLines().empty());
        // Removes the 500 of the first case; against a total of 270 it would make the following
        // closes fail for the wrong reason.
        Set("KASSA_SUMMA", "0");
    }
}

TEST_F(OrderClosing, TheCloseRereadsItsOrderAndShiftRowsAndLeavesTheRestToTheNextShow) {
    const std::int64_t other = AddOrder(Shift(), 1, 8);
    Load();
    db::Query& list = Form_Base->QZakaz;
    db::Query& shifts = Form_Base->QSmena;
    orders::Reopen(shifts);
    // The counts are taken before the close to show later that rereading single rows neither drops
    // nor doubles a row in either list.
    const int listed = list.RecordCount(), shiftsListed = shifts.RecordCount();
    ASSERT_TRUE(orders::LocateKod(list, Order()));
    // Another workstation renames the other order meanwhile.
    exec("UPDATE ZAKAZ SET INFO_ZAKAZ = 'Стол 9' WHERE KOD = " + std::to_string(other));
    host().answerMessageBox(ui::IDOK, kCloseQuestion);
    w.BtnClose.Click();
    ASSERT_EQ(OrderColumn("STATUS"), "3");

    // The closed order's row and its shift's totals as the database has them now.
    ASSERT_TRUE(orders::LocateKod(list, Order()));
    EXPECT_EQ(list.FieldByName("STATUS").AsString(), "3");
    EXPECT_EQ(list.FieldByName("DATE_CLOSE").AsString(), OrderColumn("DATE_CLOSE"));
    EXPECT_EQ(list.FieldByName("KASSA").AsFloat(), std::stod(OrderColumn("KASSA")));
    ASSERT_TRUE(orders::LocateKod(shifts, Shift()));
    // Read by a separate query, so that the open shift list is compared with the database and not
    // with itself.
    const test::Rows totals =
        rows("SELECT KOLVO_ZAKAZOV, SUMMA_ZAKAZOV, KASSA FROM SMENA WHERE KOD = " + std::to_string(Shift()));
    EXPECT_EQ((test::Rows{{shifts.FieldByName("KOLVO_ZAKAZOV").AsString(), shifts.FieldByName("SUMMA_ZAKAZOV").AsString(),
                           shifts.FieldByName("KASSA").AsString()}}),
              totals);
    // Guards the comparison above: two sums of zero would match even if the close had never
    // updated the shift.
    EXPECT_NE(totals[0][1], "0");
    EXPECT_EQ(list.RecordCount(), listed);
    EXPECT_EQ(shifts.RecordCount(), shiftsListed);
    // The other rows are not read again by the close, but when the sheet is shown.
    ASSERT_TRUE(orders::LocateKod(list, other));
    // The old text is expected here. The new one was already in the database before the close, so
    // a full reread of the list would show up as a failure.
    EXPECT_EQ(list.FieldByName("INFO_ZAKAZ").AsString(), "Стол 1");
    Form_Main->Sheet_SmenaShow(Form_Main->Sheet_Smena);
    ASSERT_TRUE(orders::LocateKod(list, other));
    EXPECT_EQ(list.FieldByName("INFO_ZAKAZ").AsString(), "Стол 9");
}

TEST_F(OrderClosing, FastFoodClosesWithoutAskingAndLeavesTheWindow) {
    Form_Main->CB_FastFood.Checked(true);
    // Cleared first, so that the mrOk checked below can only come from this close. No answer is
    // prepared either, as this mode must not ask.
    w.ModalResult(ui::mrNone);
    w.BtnClose.Click();
    EXPECT_EQ(OrderColumn("STATUS"), "3");
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(w.ModalResult(), ui::mrOk);
}

TEST_F(OrderClosing, ClientModeQueuesTheReceiptForThePrintServer) {
    RegisterInUse();
    // With the switch at 1 the close leaves the receipt to the print server: it adds a queue row
    // with action 20 and shows one notice, and still closes the order itself.
    Form_VariantsPrint->RG_KS.ItemIndex(1);
    int notices = 0;
    host().onModal<TForm_White>([&](TForm_White& f) {
        ++notices;
        EXPECT_EQ(f.Tag(), 555);
        f.ModalResult(ui::mrOk);
    });
    host().answerMessageBox(ui::IDOK, kCloseQuestion);
    w.BtnClose.Click();
    EXPECT_EQ(Queue(), "10 20 order user; ");
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(OrderColumn("STATUS"), "3");
}

TEST_F(OrderClosing, AClientCloseLostToAnotherWorkstationQueuesNoReceipt) {
    RegisterInUse();
    Form_VariantsPrint->RG_KS.ItemIndex(1);
    // Another workstation closes the order while this user answers the question.
    Form_Section->CB_AutoPrint.Checked(true);
    // The callback runs while the question is on screen, after the close has made its first
    // checks. The status change must therefore be noticed after the user's answer and before the
    // job is queued.
    host().onMessageBox = [&](const std::string& text) {
        if (text == kCloseQuestion) Set("STATUS", "3");
    };
    host().onModal<TForm_White>([](TForm_White& f) { f.ModalResult(ui::mrOk); });
    host().answerMessageBox(ui::IDOK, kCloseQuestion);
    w.BtnClose.Click();
    // The callback refers to this test object, so it is removed before the test ends.
    host().onMessageBox = nullptr;
    Form_Section->CB_AutoPrint.Checked(false);
    EXPECT_EQ(Queue(), "");
}

TEST_F(OrderClosing, AutomaticKitchenLabelsAndBill) {
    // Labels print on section 5's printer (the order's dishes have no label files).
    Form_MyPrint->RGS(5).ItemIndex(0);
    Form_MyPrint->PS(5).Caption("Этикетки");
    Form_Section->CB_AutoPrintLabel.Checked(true);
    Form_VariantsPrint->CB_AutoPrint.Checked(true);
    host().answerMessageBox(ui::IDOK, kCloseQuestion);
    w.BtnClose.Click();
    const std::string kod = std::to_string(Order());
    // The labels are requested before the bill. The list is checked before waiting for the
    // workers, so both requests have to be recorded during the click itself.
    EXPECT_EQ(printing::ServiceRequests(), (std::vector<std::string>{"Labels " + kod, "Bill " + kod}));
    // Label printing goes on in the background; waiting here keeps it from running into the next
    // test.
    printing::labels::WaitForWorkers();
}

TEST_F(OrderClosing, BillIsQueuedForThePrintServerOrPrintedHere) {
    // Position 2 sends the bill to the print server, with action 10 where a receipt has 20.
    Form_VariantsPrint->RG_KS.ItemIndex(2);
    host().onModal<TForm_White>([](TForm_White& f) { f.ModalResult(ui::mrOk); });
    w.BtnPrint.Click();
    EXPECT_EQ(Queue(), "10 10 order user; ");

    // Printed here, directly on the printer.
    auto recorder = std::make_unique<print::RecordingPrinter>();
    // set_printer takes over the recorder, so this reference is valid only until the printer is
    // replaced at the end of the test.
    const print::RecordingPrinter& printed = *recorder;
    print::set_printer(std::move(recorder));
    Form_VariantsPrint->RadioGroup1.ItemIndex(1);
    Form_VariantsPrint->RG_KS.ItemIndex(0);
    w.BtnPrint.Click();
    // One entry after two clicks: the bill that went to the queue was not counted as printed here.
    EXPECT_EQ(printing::ServiceRequests(), (std::vector<std::string>{"Bill " + std::to_string(Order())}));
    const std::vector<std::string> texts = printed.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Борщ"), texts.end());

    // Deleted at another workstation meanwhile: nothing printed, the window goes.
    exec("DELETE FROM ZAKAZ_STR");
    exec("DELETE FROM ZAKAZ WHERE KOD = " + std::to_string(Order()));
    w.ModalResult(ui::mrNone);
    w.BtnPrint.Click();
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "Заказ удалён другим пользователем. Окно редактирование заказа будет закрыто."}));
    EXPECT_EQ(w.OrderGone, 1);
    EXPECT_EQ(w.ModalResult(), ui::mrOk);
    // Still the one request from the earlier print; the click on the deleted order added none.
    EXPECT_EQ(printing::ServiceRequests().size(), 1u);
    print::set_printer(nullptr);
}

TEST_F(OrderClosing, DeferralClosesWithoutShiftAndLogs) {
    const std::int64_t ls = AddAccount("Петров");
    // Deferral needs a personal account on the order. The window learns of it through Load, after
    // which the button is enabled.
    Set("KOD_LS", std::to_string(ls));
    Load();
    ASSERT_TRUE(w.BtnOtlog.Enabled());
    host().answerMessageBox(
        ui::IDOK, "После закрытия заказа на отложеный платёж корректировки в нём будут недоступны. Продолжить?");
    w.BtnOtlog.Click();
    EXPECT_EQ(OrderColumn("STATUS"), "2");
    // A deferred order gets status 2 and no closing shift, whereas a normal close gives status 3
    // and fills this column.
    EXPECT_EQ(OrderColumn("KOD_SMENA_CLOSE"), test::kNull);
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"Заказ|Отложенный платёж заказа № 7, Обслуживает: "
                                                       "Администратор, Л/Сч Петров, Сумма: 270,00, Скидка: -0,00, "
                                                       "Касса: 270,00"}));
    EXPECT_FALSE(w.BtnOtlog.Enabled());
    EXPECT_FALSE(w.Btn_Add.Enabled());
}

// Both bases are built before the constructor body runs, so the simulated register exists by the
// time the settings switch it on. Position 0 of RG_KS keeps the receipt at this workstation.
class LocalReceipt : public OrderClosing, protected test::SimulatedRegister {
protected:
    LocalReceipt() {
        RegisterInUse();
        Form_VariantsPrint->RG_KS.ItemIndex(0);
    }
    // The receipt's item and discount lines.
    std::vector<std::string> Receipt() { return Items(); }
};

TEST_F(LocalReceipt, GroupedItemsMarkupAndDiscount) {
    // With the 2 portions already ordered this makes 3 x 120 = 360. Adding 30 for the tea gives
    // 390, and the 10% markup of 39 is taken from that full sum. The line discount is 10% of 30,
    // or 3, and does not lower the markup.
    AddLine(Order(), Dish(0), "Борщ", 120, 1);
    exec("UPDATE ZAKAZ_STR SET PERCENT = 10, ENABLE_PERCENT = 1 WHERE NAME_BLUDO = 'Чай'");
    Set("PERCENT_NACENKA", "10");
    // Set puts the value into the SQL as it stands, so a text has to bring its own quotes.
    Set("NAME_NACENKA", "'Банкет'");
    Form_VariantsPrint->CB_GroupStrings.Checked(true);
    Load();
    host().answerMessageBox(ui::IDOK, kCloseQuestion);
    w.BtnClose.Click();
    // Two lines of one dish at one price are one item; the markup is an item
    // of its own; the line discount goes as a discount on the receipt.
    EXPECT_EQ(Receipt(), (std::vector<std::string>{"ПОЗИЦИЯ \"Борщ\" 120.00 x 3.000 = 360.00 ОТДЕЛ 0",
                                                   "ПОЗИЦИЯ \"Чай\" 30.00 x 1.000 = 30.00 ОТДЕЛ 0",
                                                   "ПОЗИЦИЯ \"Банкет\" 39.00 x 1.000 = 39.00 ОТДЕЛ 0",
                                                   "СКИДКА НА ЧЕК 3.00"}));
    EXPECT_EQ(OrderColumn("STATUS"), "3");
}

TEST_F(LocalReceipt, ADriverErrorLeavesTheOrderOpen) {
    // A register of its own that runs out of paper at the receipt's start.
    const std::string failing = journal_ + ".failing";
    ::setenv("VORLANTO_FISCAL_JOURNAL", failing.c_str(), 1);
    ::setenv("VORLANTO_FISCAL_FAIL", "NewDocument:1:-3:Нет бумаги", 1);
    // The driver takes in the variables while it is created, so they are set before this line and
    // the failure rule can be removed right after it. The window works through FiscalDriver, which
    // must be pointed at the new object too.
    driver_ = automation::create_object("AddIn.FiscalPrinter");
    FiscalDriver = automation::Variant(driver_);
    ::unsetenv("VORLANTO_FISCAL_FAIL");
    host().answerMessageBox(ui::IDOK, kCloseQuestion);
    w.BtnClose.Click();
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              kCloseQuestion,
                              "Проблемы с фискальным регистратором. Драйвер ККМ Сообщает об ошибке: \"Нет бумаги\""}));
    EXPECT_EQ(OrderColumn("STATUS"), "1");
    EXPECT_TRUE(NewLogLines().empty());
}

// The register in use and its driver not loaded: the close is refused with
// the reason and the order stays open, with no mark and no audit line.
TEST_F(LocalReceipt, InUseWithoutItsDriverTheCloseIsRefused) {
    FiscalDriver = automation::Variant();
    host().answerMessageBox(ui::IDOK, kCloseQuestion);
    w.BtnClose.Click();
    // The missing driver is reported only after the question, which is why an answer is prepared
    // although the close cannot succeed.
    EXPECT_EQ(Messages(), (std::vector<std::string>{kCloseQuestion, printing::receipt::kNoDriverText}));
    EXPECT_EQ(OrderColumn("STATUS"), "1");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM RECEIPT_MARK"), (test::Rows{{"0"}}));
    EXPECT_TRUE(NewLogLines().empty());
    EXPECT_EQ(Items(), (std::vector<std::string>{}));
}

// The register and the close: a failure at any step of the receipt leaves no
// receipt open, an order without lines never reaches the register, and a
// close interrupted around its receipt never prints a second one.
class RegisterClose : public LocalReceipt {
protected:
    // The markup becomes an item and the line discount a SummDiscount call. Without them a failure
    // set on that call would never be met.
    RegisterClose() {
        // A markup and a line discount, so that every step of the receipt runs.
        exec("UPDATE ZAKAZ_STR SET PERCENT = 10, ENABLE_PERCENT = 1 WHERE NAME_BLUDO = 'Чай'");
        Set("PERCENT_NACENKA", "10");
        Set("NAME_NACENKA", "'Банкет'");
        Load();
    }
    // Clears the messages and prepares the answer afresh, so it can be called repeatedly in one
    // test. Afterwards the list holds the question alone, or the question and one error.
    void CloseOrder() {
        host().clearMessageBoxes();
        host().answerMessageBox(ui::IDOK, kCloseQuestion);
        Form_Zakaz->BtnClose.Click();
    }
    int ClosedReceipts() { return test::ClosedReceipts(journal_); }
    int ReceiptOpen() { return driver_->get("CheckState").to_int32(); }
    // What a receipt begun for the order and interrupted leaves on the register.
    void BeginReceipt() {
        // The device is enabled and the mode set before the document is started, and the item's
        // properties are put before Registration reads them. The receipt is left open on purpose.
        // A failed ASSERT_EQ returns only from this helper, not from the calling test.
        driver_->put("DeviceEnabled", true);
        driver_->put("Mode", 1);
        ASSERT_EQ(driver_->call("NewDocument").to_int32(), 0);
        driver_->put("Name", "Борщ");
        driver_->put("Price", 120.0);
        driver_->put("Quantity", 1.0);
        ASSERT_EQ(driver_->call("Registration").to_int32(), 0);
    }
};

TEST_F(RegisterClose, AFailureAtEachStepLeavesNoReceiptOpen) {
    struct Case {
        const char* rule;
        bool raise;
    };
    // Every driver call of the receipt, answered with an error code or raising.
    const std::vector<Case> cases = {
        {"DeviceEnabled", false}, {"GetStatus", false},    {"NewDocument", false}, {"Registration", false},
        {"SummDiscount", false},  {"CloseCheck", false},   {"Registration", true}, {"CloseCheck", true},
        {"TextWrap", true},       {"TypeClose", true},
    };
    // Stays 0 through the loop, because none of the ten attempts may close a receipt.
    int receipts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + (c.raise ? " raising" : ""));
        FiscalStatusPending = true;
        // An error reaches the close in two ways: as a code returned by the driver or as an
        // exception. Both must end in the same message and the same clean-up.
        driver_->call(c.raise ? "SimRaiseAt" : "SimFailAt", c.rule, 1, -3, "Нет бумаги");
        CloseOrder();
        // ASSERT and not EXPECT, because the next check reads the second box by its index.
        ASSERT_EQ(host().messageBoxes().size(), 2u);
        // rfind with position 0 tests only the beginning of the text, as the end of the message
        // may differ from step to step.
        EXPECT_EQ(host().messageBoxes()[1].text.rfind(
                      "Проблемы с фискальным регистратором. Драйвер ККМ Сообщает об ошибке: \"", 0),
                  0u);
        EXPECT_EQ(ReceiptOpen(), 0);
        EXPECT_EQ(OrderColumn("STATUS"), "1");
        EXPECT_EQ(ClosedReceipts(), receipts);
        EXPECT_TRUE(NewLogLines().empty());
        // Without this a rule left over from one case could break the next one, or the final
        // successful close.
        driver_->call("SimClearFailures");
    }
    // The cashier tries again: one receipt, the order closed.
    CloseOrder();
    EXPECT_EQ(OrderColumn("STATUS"), "3");
    EXPECT_EQ(ClosedReceipts(), receipts + 1);
    EXPECT_EQ(ReceiptOpen(), 0);
}

TEST_F(RegisterClose, KitchenTicketsAndLabelsWaitForTheReceiptThatPasses) {
    Form_MyPrint->RGS(5).ItemIndex(0);
    Form_MyPrint->PS(5).Caption("Этикетки");
    Form_Section->CB_AutoPrint.Checked(true);
    Form_Section->CB_AutoPrintLabel.Checked(true);
    const std::string kod = std::to_string(Order());
    // Counts the audit lines that begin with the kitchen sections' prefix; each comparison adds 1
    // or 0.
    auto kitchenLines = [&] {
        int n = 0;
        for (const std::string& l : NewLogLines()) n += l.rfind("Секции|", 0) == 0;
        return n;
    };
    // Receipts that fail at their start, among their items and at their close.
    for (const char* step : {"NewDocument", "Registration", "CloseCheck"}) {
        SCOPED_TRACE(step);
        printing::ServiceRequests().clear();
        driver_->call("SimFailAt", step, 1, -3, "Нет бумаги");
        CloseOrder();
        // Waiting comes before the checks, so that a label worker still running cannot make its
        // request after the list was found empty.
        printing::labels::WaitForWorkers();
        EXPECT_EQ(OrderColumn("STATUS"), "1");
        EXPECT_EQ(printing::ServiceRequests(), std::vector<std::string>{});
        EXPECT_EQ(kitchenLines(), 0);
        driver_->call("SimClearFailures");
    }
    // The fourth attempt meets no failure, so labels and kitchen tickets appear exactly once, not
    // once for each earlier try.
    CloseOrder();
    printing::labels::WaitForWorkers();
    EXPECT_EQ(OrderColumn("STATUS"), "3");
    EXPECT_EQ(ClosedReceipts(), 1);
    EXPECT_EQ(printing::ServiceRequests(), std::vector<std::string>{"Labels " + kod});
    EXPECT_EQ(kitchenLines(), 1);
    Form_Section->CB_AutoPrint.Checked(false);
    Form_Section->CB_AutoPrintLabel.Checked(false);
}

TEST_F(RegisterClose, ALineOfNoPortionsIsNoItem) {
    AddLine(Order(), Dish(0), "Борщ", 120, 0);
    Load();
    CloseOrder();
    EXPECT_EQ(OrderColumn("STATUS"), "3");
    EXPECT_EQ(ClosedReceipts(), 1);
    // Quantities are written with three decimals, as in x 3.000, so an item of no portions would
    // be found by this text.
    for (const std::string& item : Receipt()) EXPECT_EQ(item.find(" x 0.000"), std::string::npos) << item;
}

TEST_F(RegisterClose, AnOrderWithNothingSoldClosesWithoutTheRegister) {
    // A register that refuses everything proves it is never asked.
    driver_->call("SimFailAt", "DeviceEnabled", 0, -1, "");
    // Begins with a space because it is appended to both statements, limiting them to this order.
    const std::string order = " WHERE KOD_ZAKAZ = " + std::to_string(Order());
    for (const std::string& arrange : {"UPDATE ZAKAZ_STR SET KOLVO = 0" + order, "DELETE FROM ZAKAZ_STR" + order}) {
        SCOPED_TRACE(arrange);
        // The first pass closes the order, so it is opened again for the second, which removes the
        // lines altogether.
        Set("STATUS", "1");
        exec(arrange);
        Load();
        CloseOrder();
        // One box is the question itself; a second would be the register's refusal.
        EXPECT_EQ(host().messageBoxes().size(), 1u);
        EXPECT_EQ(OrderColumn("STATUS"), "3");
        EXPECT_EQ(ClosedReceipts(), 0);
        // The shift can be closed afterwards: no open order is left.
        EXPECT_EQ(rows("SELECT COUNT(*) FROM ZAKAZ WHERE STATUS = 1"), (test::Rows{{"0"}}));
    }
}

TEST_F(RegisterClose, AnInterruptedCloseIsFinishedWithOneReceipt) {
    struct Case {
        const char* name;
        std::function<void()> crash;
        int receiptsAfter;  // closed receipts once the close is done again
    };
    const std::int64_t kod = Order();
    const std::vector<Case> cases = {
        {"killed after CloseCheck, before the commit",
         [&] {
             BeginReceipt();
             // The note is made before CloseCheck. If the program dies between the register's
             // close and the commit, it is the only trace on this side that a receipt was being
             // closed.
             core::fiscal::NoteClosing(kod);
             driver_->put("TypeClose", 0);
             ASSERT_EQ(driver_->call("CloseCheck").to_int32(), 0);
         },
         1},
        {"killed during CloseCheck", [&] {
             BeginReceipt();
             core::fiscal::NoteClosing(kod);
         },
         1},
        {"killed while the items were registered", [&] { BeginReceipt(); }, 1},
    };
    // The total must be 1 in each case, reached in different ways. In the first the receipt was
    // already closed, so closing again must add none; in the other two nothing was closed, so the
    // count goes from 0 to 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::remove(journal_.c_str());
        ::remove((journal_ + ".state").c_str());
        // Created after the journal and state files are removed, so that the receipts of the
        // previous case are neither counted nor found open.
        driver_ = automation::create_object("AddIn.FiscalPrinter");
        FiscalDriver = automation::Variant(driver_);
        Set("STATUS", "1");
        Load();
        c.crash();
        CloseOrder();
        EXPECT_EQ(OrderColumn("STATUS"), "3");
        EXPECT_EQ(ClosedReceipts(), c.receiptsAfter);
        EXPECT_EQ(ReceiptOpen(), 0);
        // After the finished close the order no longer counts as having a registered receipt, so
        // nothing carries over to the next case.
        EXPECT_FALSE(core::fiscal::ReceiptRegistered(kod));
    }
}

}  // namespace
