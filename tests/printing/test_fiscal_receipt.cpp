// The order's receipt in each of its variants (order close, settlement of a
// deferred payment, the print server's job) on the register simulator: the
// discount registered, the lines, and the one-receipt rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/FiscalRegister.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "orders/Unit_Zakaz.h"
#include "platform/automation/object.h"
#include "platform/fiscal_sim/fiscal_sim.h"
#include "printing/FiscalReceipt.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/orders/window/window_fixture.h"
#include "tests/support/simulated_register.h"

namespace {

using printing::receipt::ReceiptVariant;

// Register() scripts its OK answer for this exact wording, so the text here has to stay the same
// as the question the order window asks on closing.
const char* const kCloseQuestion = "После закрытия заказа корректировки в нём будут недоступны. Продолжить?";

// The fixture's order: "Борщ" 120 x 2 and "Чай" 30 x 1, on the simulator.
class Receipts : public test::OrderWindowTest, protected test::SimulatedRegister {
protected:
    // While DataReady is false, choosing the register item neither stores the setting nor creates
    // a driver, so the order tests run on the simulator's own driver_. RG_KS goes to 0 because
    // modes 1 and 2 put a bill in the action queue instead of handling it at this workstation.
    Receipts() {
        DataReady = false;
        Form_MyPrint->RG_FR.ItemIndex(1);
        DataReady = true;
        Form_VariantsPrint->RG_KS.ItemIndex(0);
    }
    std::vector<std::string> Lines() { return Items(); }
    // The receipt of the fixture's order in `variant`, the way its caller
    // registers it (the print server with the options of its snapshot).
    bool Register(ReceiptVariant v, std::string& failure) {
        // A close reports its failure only on screen. The boxes are cleared first, so box 0 is the
        // closing question and a second box, if there is one, carries the failure text. With one
        // box the text stays empty and the result is true.
        if (v == ReceiptVariant::OrderClose) {
            Load();
            host().clearMessageBoxes();
            host().answerMessageBox(ui::IDOK, kCloseQuestion);
            Form_Zakaz->BtnClose.Click();
            failure = host().messageBoxes().size() > 1 ? host().messageBoxes()[1].text : "";
            return failure.empty();
        }
        if (v == ReceiptVariant::Settlement) return printing::receipt::RegisterReceipt(Order(), v, failure);
        // The print server variant takes its driver, options and query from the caller, while the
        // settlement call above passes only the order and the variant. The options are therefore
        // filled in by hand here.
        printing::receipt::ReceiptOptions o;
        o.queryStatus = true;
        o.password = "1";
        db::Query q(Form_Base->MyDB, Form_Base->TransactionRead);
        return printing::receipt::RegisterReceipt(*driver_, Order(), v, o, q, failure);
    }
};

const char* Name(ReceiptVariant v) {
    switch (v) {
    case ReceiptVariant::OrderClose: return "order close";
    case ReceiptVariant::Settlement: return "settlement";
    case ReceiptVariant::PrintServer: return "print server";
    }
    return "";
}

const ReceiptVariant kVariants[] = {ReceiptVariant::OrderClose, ReceiptVariant::Settlement,
                                    ReceiptVariant::PrintServer};

// Runs three variants over four cases on one and the same order, so each round first has to undo
// the last one. The item lines keep their full prices, 240.00 and 30.00, in every case; line
// percent and sum discount come together in one discount line, as in 3.00 + 20.00 = 23.00.
TEST_F(Receipts, TheDiscountRegisteredIsTheWholeAdjustmentInEveryVariant) {
    struct Case {
        const char* name;
        int linePercent;  // on "Чай": 3.00 of discount per 10 %
        double sumDiscount;
        std::vector<std::string> discountLines;
    };
    const std::vector<Case> cases = {
        {"none", 0, 0, {}},
        {"line percent", 10, 0, {"СКИДКА НА ЧЕК 3.00"}},
        // A sum discount alone: the receipt's total is still the cash taken.
        {"sum discount", 0, 20, {"СКИДКА НА ЧЕК 20.00"}},
        {"both", 10, 20, {"СКИДКА НА ЧЕК 23.00"}},
    };
    for (ReceiptVariant v : kVariants) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(Name(v)) + ", " + c.name);
            // Status 1 opens the order again after the previous round. The sum discount goes in
            // before Load(), which works out the totals from it.
            exec("UPDATE ZAKAZ SET STATUS = 1, KASSA_SUMMA = " + std::to_string(c.sumDiscount) +
                 " WHERE KOD = " + std::to_string(Order()));
            exec("UPDATE ZAKAZ_STR SET PERCENT = " + std::to_string(c.linePercent) +
                 ", ENABLE_PERCENT = 1 WHERE NAME_BLUDO = 'Чай'");
            Load();  // the window's totals written back to the order
            // Set after Load(), so the totals are worked out while the order still has status 1
            // and only then does it become a deferred payment.
            if (v == ReceiptVariant::Settlement) Set("STATUS", "2");
            ::remove(journal_.c_str());
            std::string failure;
            EXPECT_TRUE(Register(v, failure)) << failure;
            // Drops the note that this order has its receipt. If it stayed, the next round would
            // be taken for a repeat and register nothing.
            core::fiscal::Confirmed(Order());
            std::vector<std::string> expected = {"ПОЗИЦИЯ \"Борщ\" 120.00 x 2.000 = 240.00 ОТДЕЛ 0",
                                                 "ПОЗИЦИЯ \"Чай\" 30.00 x 1.000 = 30.00 ОТДЕЛ 0"};
            expected.insert(expected.end(), c.discountLines.begin(), c.discountLines.end());
            EXPECT_EQ(Lines(), expected);
            // One in every round, since the journal is removed before each registration and
            // earlier receipts no longer count.
            EXPECT_EQ(Closed(), 1);
            // With both discounts: 270 - 3.0 * 10 / 10 - 20 = 247. With the line percent alone it
            // is 267, with the sum discount alone 250.
            EXPECT_EQ(std::stod(OrderColumn("KASSA")),
                      270 - 3.0 * c.linePercent / 10 - c.sumDiscount);  // what the receipt's total comes to
        }
    }
}

// The order gets a second "Борщ" line and grouping is switched on, yet the settlement must still
// give three items in the order of the lines, 2.000 and 1.000 apart and not one item of 3.000.
TEST_F(Receipts, TheSettlementRegistersEveryLineAloneAndOnlyOnce) {
    AddLine(Order(), Dish(0), "Борщ", 120, 1);
    Form_VariantsPrint->CB_GroupStrings.Checked(true);
    Set("STATUS", "2");
    std::string failure;
    ASSERT_TRUE(printing::receipt::RegisterReceipt(Order(), ReceiptVariant::Settlement, failure)) << failure;
    EXPECT_EQ(Lines(), (std::vector<std::string>{"ПОЗИЦИЯ \"Борщ\" 120.00 x 2.000 = 240.00 ОТДЕЛ 0",
                                                 "ПОЗИЦИЯ \"Чай\" 30.00 x 1.000 = 30.00 ОТДЕЛ 0",
                                                 "ПОЗИЦИЯ \"Борщ\" 120.00 x 1.000 = 120.00 ОТДЕЛ 0"}));
    // The settlement's unit run again before its commit: no second receipt.
    ASSERT_TRUE(printing::receipt::RegisterReceipt(Order(), ReceiptVariant::Settlement, failure)) << failure;
    // The repeated call also returned true, so success alone does not tell a new receipt from a
    // skipped one; the count of closed receipts does. The note that causes the skip lasts until
    // Confirmed().
    EXPECT_EQ(Closed(), 1);
    core::fiscal::Confirmed(Order());
    EXPECT_FALSE(core::fiscal::ReceiptRegistered(Order()));
}

// The driver is made to fail in turn at three different calls of a receipt. After each failure the
// receipt state must be back at 0 and none may be closed, or the next registration would start on
// a half-made receipt.
TEST_F(Receipts, AFailedSettlementLeavesNoReceiptOpenAndTheNextOneWorks) {
    Set("STATUS", "2");
    for (const char* member : {"NewDocument", "Registration", "CloseCheck"}) {
        SCOPED_TRACE(member);
        driver_->call("SimFailAt", member, 1, -3, "Нет бумаги");
        std::string failure;
        EXPECT_FALSE(printing::receipt::RegisterReceipt(Order(), ReceiptVariant::Settlement, failure));
        EXPECT_EQ(failure, "Проблемы с фискальным регистратором. Драйвер ККМ Сообщает об ошибке: \"Нет бумаги\"");
        EXPECT_EQ(driver_->get("CheckState").to_int32(), 0);
        EXPECT_EQ(Closed(), 0);
        driver_->call("SimClearFailures");
    }
    // The same order is registered once more with the failures cleared. Had a failed attempt been
    // noted as registered, this call would still return true but close nothing, so the count of 1
    // is the real check.
    std::string failure;
    EXPECT_TRUE(printing::receipt::RegisterReceipt(Order(), ReceiptVariant::Settlement, failure));
    EXPECT_EQ(Closed(), 1);
}

// With every quantity at 0 there is nothing to register, and that counts as success: the caller
// gets true, no receipt is closed and none is left open.
TEST_F(Receipts, NothingSoldGivesNoReceiptInAnyVariant) {
    exec("UPDATE ZAKAZ_STR SET KOLVO = 0 WHERE KOD_ZAKAZ = " + std::to_string(Order()));
    for (ReceiptVariant v : {ReceiptVariant::Settlement, ReceiptVariant::PrintServer}) {
        SCOPED_TRACE(Name(v));
        std::string failure;
        EXPECT_TRUE(Register(v, failure)) << failure;
        EXPECT_EQ(Closed(), 0);
        EXPECT_EQ(driver_->get("CheckState").to_int32(), 0);
    }
}

// The markup is worked out on the whole order: 10 % of 270 gives an item of 27.00 under the name
// stored in NAME_NACENKA. A ticked CB_Nacenka means the markup is left out of the receipt, so
// `excluded` goes to it unchanged.
TEST_F(Receipts, TheMarkupIsAnItemOnlyWhenPositiveAndNotExcluded) {
    const struct {
        const char* name;
        int percent;
        bool excluded;
        bool item;
    } cases[] = {{"markup", 10, false, true}, {"excluded", 10, true, false}, {"none", 0, false, false}};
    Set("NAME_NACENKA", "'Банкет'");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Set("PERCENT_NACENKA", std::to_string(c.percent));
        // Set again for each case, so that every registration starts from a deferred payment
        // whatever the previous one did to the order.
        Set("STATUS", "2");
        Form_MyPrint->CB_Nacenka.Checked(c.excluded);
        ::remove(journal_.c_str());
        std::string failure;
        ASSERT_TRUE(printing::receipt::RegisterReceipt(Order(), ReceiptVariant::Settlement, failure)) << failure;
        core::fiscal::Confirmed(Order());
        const std::vector<std::string> lines = Lines();
        // Counting the exact line checks both ways: one match when the markup belongs on the
        // receipt, and zero, not just a different amount, when it does not.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "ПОЗИЦИЯ \"Банкет\" 27.00 x 1.000 = 27.00 ОТДЕЛ 0"),
                  c.item ? 1 : 0);
    }
}

}  // namespace
