// Two workstations settle the same deferred order at the same moment, each
// on its own attachment to the Firebird server and its own register driver
// (one simulator journal): the order is settled once and one receipt is
// closed, whichever of the two gets the order's row first.

#include <gtest/gtest.h>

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
    void Settle(std::int64_t order, std::int64_t shift) {
        driver = automation::create_object("AddIn.FiscalPrinter");
        db::Query q(*db, write), lines(*db, read);
        db::StoredProc proc(*db, write);
        printing::receipt::ReceiptOptions options;
        options.password = "1";
        result = accounts::SettleDeferred(
            write, q, proc, order, shift, true, 0,
            [&](std::string& failure) {
                return printing::receipt::RegisterReceipt(*driver, order, printing::receipt::ReceiptVariant::Settlement, options, lines,
                                               failure);
            },
            [&] { write.Commit(); });
        if (result.failure.empty()) core::fiscal::Confirmed(order);
        driver.reset();
    }
};

TEST(SettlementServer, TwoWorkstationsSettlingOneOrderAtOnceCloseOneReceipt) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    std::random_device rd;
    const test::RemovedAtEnd folder(test::TestTmp() / ("vorlanto-settle-" + std::to_string(rd())));
    const fs::path& home = folder.path();
    fs::create_directories(home);
    ::setenv("VORLANTO_HOME", (home.string() + "/").c_str(), 1);
    const std::string journal = (home / "journal.txt").string();
    ::setenv("VORLANTO_FISCAL_JOURNAL", journal.c_str(), 1);
    fiscal_sim::register_builtin();
    {
        test::TempDatabase t(test::TempDatabaseOptions::Server());
        t.exec("INSERT INTO PERSON (FIO, LOGIN, STATUS_PERSON) VALUES ('Кассир', 'Кассир', 2)");
        t.exec("INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, KOD_PERSON, SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV,"
               " TAKE_FROM_LS, SEND_TO_LS) VALUES (GEN_ID(MY_GEN, 1), 1, CURRENT_DATE, '09:00:00', 0, 0, 0, 0, 0)");
        const std::int64_t shift = std::stoll(t.rows("SELECT MAX(KOD) FROM SMENA").at(0).at(0));
        t.exec("INSERT INTO LS (KOD, FIO, SUMMA, STATUS, PERCENT, TIP) VALUES (GEN_ID(MY_GEN, 1), 'Иванов', 0, '1', 0, 1)");
        const std::string ls = t.rows("SELECT MAX(KOD) FROM LS").at(0).at(0);
        t.exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, STATUS, NUMBER_ZAKAZ, KOD_LS, DATE_OPEN, TIME_OPEN, SUMMA, NEW_SUMMA)"
               " VALUES (GEN_ID(MY_GEN, 1), 1, 2, 1, " + ls + ", CURRENT_DATE, '12:00:00', 240, 240)");
        const std::int64_t order = std::stoll(t.rows("SELECT MAX(KOD) FROM ZAKAZ").at(0).at(0));
        t.exec("INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, NAME_BLUDO, CENA, KOLVO, PERCENT, ENABLE_PERCENT) VALUES (" +
               std::to_string(order) + ", 'Борщ', 120, 2, 0, 1)");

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
    fiscal_sim::unregister_builtin();
    ::unsetenv("VORLANTO_FISCAL_JOURNAL");
    ::unsetenv("VORLANTO_HOME");
}

}  // namespace
