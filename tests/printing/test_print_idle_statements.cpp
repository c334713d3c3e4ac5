// The print server's worker keeps its connection and its statements for the
// next job; idle, it holds up an administrator's DROP INDEX of an index its
// job read no longer than the life of its kept statements (a short life set
// on the program's attachment, which the workers' connections take, and
// which only tests change). Embedded: the administrator works on an
// attachment of this process (tests/support/index_drop.h).

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "printing/PrintWorker.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/orders/window/window_fixture.h"
#include "tests/support/index_drop.h"
#include "tests/support/simulated_register.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds kLife{2};
constexpr int kLockTimeoutSeconds = 5;

// This workstation the print server (mode 2) with the register in use; the
// fixture's order is closed.
class IdlePrintServer : public test::OrderWindowTest, protected test::SimulatedRegister {
protected:
    IdlePrintServer() {
        DataReady = false;
        Form_MyPrint->RG_FR.ItemIndex(1);
        Form_VariantsPrint->RG_KS.ItemIndex(2);
        DataReady = true;
        Set("STATUS", "3");
        Form_Base->MyDB.KeptStatementLife = kLife;
        Form_Base->ArmPrintServer(true);
    }
    ~IdlePrintServer() override { WaitForPrintWorkers(); }
};

TEST_F(IdlePrintServer, AKeptWorkerConnectionHoldsUpADropIndexNoLongerThanItsStatementsLive) {
    exec("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (10, 20, " +
         std::to_string(Order()) + ", " + std::to_string(AdminKod()) + ")");
    host().advance(2000);
    WaitForPrintWorkers();
    const Clock::time_point jobEnded = Clock::now();
    host().advance(0);
    ASSERT_EQ(Closed(), 1);
    // Nothing more for the server: it goes idle, its worker's connection kept.
    Form_Base->ArmPrintServer(false);
    test::IndexDrop drop(
        [this] { return test::IndexDrop::OnAnAttachment(t, "ZAKAZ_STR_KOD_ZAKAZ", kLockTimeoutSeconds); });
    drop.IdleUntilDone(host(), std::chrono::seconds(kLockTimeoutSeconds + 5));
    EXPECT_EQ(drop.Said(), "");
    EXPECT_LE(drop.At() - jobEnded, kLife + std::chrono::seconds(1))
        << std::chrono::duration_cast<std::chrono::milliseconds>(drop.At() - jobEnded).count() << " ms";
    // The next job runs on the kept connection, without the index.
    exec("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (10, 20, " +
         std::to_string(Order()) + ", " + std::to_string(AdminKod()) + ")");
    Form_Base->ArmPrintServer(true);
    host().advance(2000);
    WaitForPrintWorkers();
    host().advance(0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ACTIONS_TURN"), (test::Rows{{"0"}}));
}

}  // namespace
