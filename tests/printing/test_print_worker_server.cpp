// The print server's workers on the Firebird server keep their connection
// from job to job: the next receipt job runs on the attachment the last one
// ended with, joined to the program's run, and one that an administrator
// deleted meanwhile is made again for the next job, which still registers
// its receipt once.

#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <string>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/WorkstationRun.h"
#include "printing/PrintWorker.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/orders/window/window_fixture.h"
#include "tests/support/simulated_register.h"

namespace {

std::string S(std::int64_t v) { return std::to_string(v); }

class KeptWorkerConnection : public test::OrderWindowTest, protected test::SimulatedRegister {
protected:
    KeptWorkerConnection() : OrderWindowTest({}, test::TempDatabaseOptions::Server()) {
        DataReady = false;
        Form_MyPrint->RG_FR.ItemIndex(1);
        Form_VariantsPrint->RG_KS.ItemIndex(2);
        DataReady = true;
        Set("STATUS", "3");
        Form_Base->ArmPrintServer(true);
    }
    ~KeptWorkerConnection() override { WaitForPrintWorkers(); }

    // A receipt job of a new order, queued and carried out by one tick.
    void ReceiptJob(int number) {
        const std::int64_t order = AddOrder(Shift(), 3, number);
        AddLine(order, Dish(1), "Чай", 30, 1);
        exec("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (10, 20, " + S(order) + ", " +
             S(AdminKod()) + ")");
        host().advance(2000);
        WaitForPrintWorkers();
        host().advance(0);
    }
    // The attachments of this process other than the one that asks.
    std::set<std::string> Attachments() {
        std::set<std::string> out;
        for (const auto& r : rows("SELECT MON$ATTACHMENT_ID FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = " +
                                  S(::getpid()) + " AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION"))
            out.insert(r.at(0));
        return out;
    }
    static std::set<std::string> Minus(std::set<std::string> a, const std::set<std::string>& b) {
        for (const std::string& x : b) a.erase(x);
        return a;
    }
    // The run the attachment was joined to ("" when none).
    std::string RunOf(const std::string& attachment) {
        const test::Rows r = rows("SELECT MON$VARIABLE_VALUE FROM MON$CONTEXT_VARIABLES WHERE MON$ATTACHMENT_ID = " +
                                  attachment + " AND MON$VARIABLE_NAME = 'VORLANTO_RUN'");
        return r.empty() ? std::string() : r.at(0).at(0);
    }
    int Queued() { return std::stoi(rows("SELECT COUNT(*) FROM ACTIONS_TURN").at(0).at(0)); }
    int Taken() { return std::stoi(rows("SELECT COUNT(*) FROM ACTIONS_TAKEN").at(0).at(0)); }
};

TEST_F(KeptWorkerConnection, TheNextJobRunsOnTheKeptAttachmentAndOneDeletedMeanwhileIsMadeAgain) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    ASSERT_NE(core::run::Current(), 0);
    const std::set<std::string> before = Attachments();

    ReceiptJob(21);
    ASSERT_EQ(Closed(), 1);
    const std::set<std::string> worker = Minus(Attachments(), before);
    ASSERT_EQ(worker.size(), 1u) << "the first job's attachment is kept";
    EXPECT_EQ(RunOf(*worker.begin()), S(core::run::Current()));

    ReceiptJob(22);
    EXPECT_EQ(Closed(), 2);
    EXPECT_EQ(Minus(Attachments(), before), worker) << "the second job attached nothing of its own";

    // An administrator ends the kept attachment while no job runs.
    exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + *worker.begin());
    ASSERT_EQ(Minus(Attachments(), before), std::set<std::string>{});

    ReceiptJob(23);
    EXPECT_EQ(Closed(), 3);
    const std::set<std::string> again = Minus(Attachments(), before);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(again, worker);
    EXPECT_EQ(RunOf(*again.begin()), S(core::run::Current())) << "the attachment made again joins the run";
    EXPECT_EQ(Queued(), 0);
    EXPECT_EQ(Taken(), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM MY_LOG WHERE TEXT STARTING WITH 'Зарегистрирован чек заказа № 2'").at(0).at(0),
              "3");

    // A new start of the program ends the kept attachment with its run.
    ClosePrintWorkerConnections();
    EXPECT_EQ(Minus(Attachments(), before), std::set<std::string>{});
}

}  // namespace
