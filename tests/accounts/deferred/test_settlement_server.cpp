// Two workstations settle the same deferred order at the same moment, each
// on its own attachment to the Firebird server and its own register driver
// (one simulator journal): the order is settled once and one receipt is
// closed, whichever of the two gets the order's row first. A settlement
// meets a shift close on another workstation: closed before it, or closing
// while it waits for the shift's row, the shift takes no settlement, no
// receipt is registered and no mark is left.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "accounts/Settlement.h"
#include "core/FiscalRegister.h"
#include "core/RecordWriter.h"
#include "platform/automation/object.h"
#include "platform/fiscal_sim/fiscal_sim.h"
#include "printing/FiscalReceipt.h"
#include "tests/support/fiscal_journal.h"
#include "tests/support/temp_database.h"
#include "tests/support/test_tmp.h"

namespace {

namespace fs = std::filesystem;

struct Workstation {
    std::unique_ptr<db::Database> db;
    db::Transaction read, write;
    automation::ObjectPtr driver;
    accounts::Settlement result;

    explicit Workstation(const test::TempDatabase& t) : db(t.attach()) {
        read.Params = {"read_committed", "rec_version", "nowait"};
        write.Params = core::writer::WriteTransactionParams();
        read.SetDatabase(*db);
        write.SetDatabase(*db);
        read.StartTransaction();
    }
    // On the workstation's own thread, where its driver object lives.
    void Settle(std::int64_t order, std::int64_t shift, bool onRegister = true) {
        driver = automation::create_object("AddIn.FiscalPrinter");
        db::Query q(*db, write), lines(*db, read);
        db::StoredProc proc(*db, write);
        printing::receipt::ReceiptOptions options;
        options.password = "1";
        result = accounts::SettleDeferred(
            write, q, proc, order, shift, onRegister, 0,
            [&](std::string& failure) {
                return printing::receipt::RegisterReceipt(*driver, order, printing::receipt::ReceiptVariant::Settlement, options, lines,
                                               failure);
            },
            [&] { write.Commit(); });
        if (result.failure.empty()) core::fiscal::Confirmed(order);
        driver.reset();
    }
};

// A program folder and a register journal of the test's own, an open shift
// and a deferred order of 240 on an account, on the Firebird server.
struct World {
    std::random_device rd;
    const test::RemovedAtEnd folder{test::TestTmp() / ("vorlanto-settle-" + std::to_string(rd()))};
    std::string journal;
    std::unique_ptr<test::TempDatabase> db;
    std::int64_t shift = 0, order = 0;
    std::string ls;

    World() {
        const fs::path& home = folder.path();
        fs::create_directories(home);
        ::setenv("VORLANTO_HOME", (home.string() + "/").c_str(), 1);
        journal = (home / "journal.txt").string();
        ::setenv("VORLANTO_FISCAL_JOURNAL", journal.c_str(), 1);
        fiscal_sim::register_builtin();
        db = std::make_unique<test::TempDatabase>(test::TempDatabaseOptions::Server());
        test::TempDatabase& t = *db;
        t.exec("INSERT INTO PERSON (FIO, LOGIN, STATUS_PERSON) VALUES ('Кассир', 'Кассир', 2)");
        t.exec("INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, KOD_PERSON, SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV,"
               " TAKE_FROM_LS, SEND_TO_LS) VALUES (GEN_ID(MY_GEN, 1), 1, CURRENT_DATE, '09:00:00', 0, 0, 0, 0, 0)");
        shift = std::stoll(t.rows("SELECT MAX(KOD) FROM SMENA").at(0).at(0));
        t.exec("INSERT INTO LS (KOD, FIO, SUMMA, STATUS, PERCENT, TIP) VALUES (GEN_ID(MY_GEN, 1), 'Иванов', 0, '1', 0, 1)");
        ls = t.rows("SELECT MAX(KOD) FROM LS").at(0).at(0);
        t.exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, STATUS, NUMBER_ZAKAZ, KOD_LS, DATE_OPEN, TIME_OPEN, SUMMA, NEW_SUMMA)"
               " VALUES (GEN_ID(MY_GEN, 1), 1, 2, 1, " + ls + ", CURRENT_DATE, '12:00:00', 240, 240)");
        order = std::stoll(t.rows("SELECT MAX(KOD) FROM ZAKAZ").at(0).at(0));
        t.exec("INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, NAME_BLUDO, CENA, KOLVO, PERCENT, ENABLE_PERCENT) VALUES (" +
               std::to_string(order) + ", 'Борщ', 120, 2, 0, 1)");
    }
    ~World() {
        db.reset();
        fiscal_sim::unregister_builtin();
        ::unsetenv("VORLANTO_FISCAL_JOURNAL");
        ::unsetenv("VORLANTO_HOME");
    }
};

TEST(SettlementServer, TwoWorkstationsSettlingOneOrderAtOnceCloseOneReceipt) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    World w;
    {
        test::TempDatabase& t = *w.db;
        const std::int64_t shift = w.shift, order = w.order;
        const std::string& journal = w.journal;
        const std::string& ls = w.ls;

        Workstation a(t), b(t);
        std::thread ta([&] { a.Settle(order, shift); }), tb([&] { b.Settle(order, shift); });
        ta.join();
        tb.join();
        EXPECT_EQ(a.result.failure + b.result.failure, "");
        EXPECT_NE(a.result.settled, b.result.settled) << "exactly one settles";
        EXPECT_NE(a.result.gone, b.result.gone) << "the other finds it settled";
        EXPECT_EQ(test::ClosedReceipts(journal), 1);
        EXPECT_EQ(t.rows("SELECT STATUS, KOD_SMENA_CLOSE FROM ZAKAZ WHERE KOD = " + std::to_string(order)),
                  (test::Rows{{"4", std::to_string(shift)}}));
        EXPECT_EQ(t.rows("SELECT SUMMA FROM LS WHERE KOD = " + ls), (test::Rows{{"240"}}));
        a.read.Commit();
        b.read.Commit();
    }
}

// The shift a settlement goes into is closed on another workstation: before
// the settlement begins, or while the settlement waits for the shift's row
// that the close holds (its CLOSE_SMENA run, not yet committed). Either way
// the settlement is refused as the shift closed, with and without this
// workstation's register: the order stays deferred, nothing is registered
// and no mark is left, so the closed shift's day takes no receipt.
TEST(SettlementServer, AShiftClosedElsewhereTakesNoSettlementNorItsReceipt) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    for (bool onRegister : {true, false})
        for (bool whileWaiting : {false, true}) {
            SCOPED_TRACE(std::string(onRegister ? "on the register" : "without a register") +
                         (whileWaiting ? ", closed while it waits" : ", closed before it"));
            World w;
            test::TempDatabase& t = *w.db;
            Workstation a(t);
            auto closer = t.attach();
            db::Transaction close(*closer);
            close.Params = core::writer::WriteTransactionParams();
            close.StartTransaction();
            db::Query run(*closer, close);
            run.SQL = {"EXECUTE PROCEDURE CLOSE_SMENA " + std::to_string(w.shift)};
            run.ExecSQL();
            if (!whileWaiting) {
                close.Commit();
                a.Settle(w.order, w.shift, onRegister);
            } else {
                const std::string mine = test::TempDatabase::rows(*a.db, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE")
                                             .at(0).at(0);
                std::thread settle([&] { a.Settle(w.order, w.shift, onRegister); });
                // The close commits once the settlement waits for the shift's row.
                bool waits = false;
                for (int i = 0; i < 500 && !waits; ++i) {
                    waits = t.rows("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = " + mine +
                                   " AND MON$STATE = 1 AND MON$SQL_TEXT CONTAINING 'SMENA'")
                                .at(0).at(0) != "0";
                    if (!waits) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                EXPECT_TRUE(waits) << "the settlement never waited for the shift's row";
                close.Commit();
                settle.join();
            }
            EXPECT_TRUE(a.result.shiftClosed);
            EXPECT_FALSE(a.result.settled);
            EXPECT_EQ(a.result.failure, "");
            EXPECT_EQ(test::ClosedReceipts(w.journal), 0);
            EXPECT_EQ(t.rows("SELECT STATUS, KOD_SMENA_CLOSE FROM ZAKAZ WHERE KOD = " + std::to_string(w.order)),
                      (test::Rows{{"2", "<NULL>"}}));
            EXPECT_EQ(t.rows("SELECT COUNT(*) FROM RECEIPT_MARK"), (test::Rows{{"0"}}));
            a.read.Commit();
        }
}

}  // namespace
