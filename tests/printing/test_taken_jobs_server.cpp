// The record of a job a print server has taken, between its server and a
// person at the queue viewer, on two attachments of the Firebird server: a
// job its server holds (carries out now) cannot be settled and is found gone
// once finished; a server taking its job up again and a person settling it
// at the same moment, and a server finishing its job while a person settles
// it, end with exactly one of the two, every time.

#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/RecordWriter.h"
#include "core/WorkstationRun.h"
#include "platform/db/db.h"
#include "printing/PrintServer.h"
#include "tests/support/temp_database.h"
#include "tests/support/write_context.h"

namespace {

namespace ps = printing::printserver;
using Clock = std::chrono::steady_clock;

class TakenJobsOnServer : public ::testing::Test {
protected:
    void SetUp() override {
        VORLANTO_SKIP_WITHOUT_SERVER();
        db = std::make_unique<test::TempDatabase>(test::TempDatabaseOptions::Server());
    }
    void Take(std::int64_t kod) {
        t().exec("INSERT INTO ACTIONS_TAKEN (KOD, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON, PRINT_SERVER, SERVER_NAME, TAKEN_TIME) "
               "VALUES (" + std::to_string(kod) + ", 20, 5, 1, 'ab /opt/v/', 'касса /opt/v/', CURRENT_TIMESTAMP)");
    }
    int Rows(const std::string& sql) { return std::stoi(t().rows(sql).at(0).at(0)); }
    int Settled(std::int64_t kod) {
        return Rows("SELECT COUNT(*) FROM MY_LOG WHERE TEXT = '" + Text(kod) + "'");
    }
    static std::string Text(std::int64_t kod) { return "снято " + std::to_string(kod); }

    std::unique_ptr<test::TempDatabase> db;
    test::TempDatabase& t() { return *db; }
};

TEST_F(TakenJobsOnServer, AJobItsServerHoldsIsRefusedAtOnceAndFoundGoneOnceFinished) {
    // The server's hold on the test's attachment, the person's on another.
    test::WriteObjects server(t());
    std::unique_ptr<db::Database> viewer = t().attach();
    Take(1);
    ASSERT_TRUE(ps::HoldTaken(server.write, server.q, 1));
    const auto start = Clock::now();
    EXPECT_EQ(ps::SettleTaken(*viewer, 1, Text(1)), ps::Settle::Running);
    // No wait for the lock: the answer is the server's being in it.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ACTIONS_TAKEN"), 1);
    EXPECT_TRUE(ps::ReleaseTaken(server.ctx, 1, {}, false));
    EXPECT_EQ(ps::SettleTaken(*viewer, 1, Text(1)), ps::Settle::Gone);
    EXPECT_EQ(Settled(1), 0);
    // A job no server holds (its server gone) is settled, with its line.
    Take(2);
    EXPECT_EQ(ps::SettleTaken(*viewer, 2, Text(2)), ps::Settle::Settled);
    EXPECT_EQ(Settled(2), 1);
    EXPECT_FALSE(ps::HoldTaken(server.write, server.q, 2));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ACTIONS_TAKEN"), 0);
}

// A server whose attachment the database server dropped (a restart, an
// administrator) lost its lock on the job, but may run on in it: its lease
// tells. While it is fresh, and while the viewer's own clock has not yet seen
// it unrenewed for a receipt's time (whatever the server's clock says), a
// person is refused; then the server's attachments are ended first and the
// job is settled.
TEST_F(TakenJobsOnServer, AJobIsSettledByItsServersLeaseNotOnlyByItsLock) {
    // The viewer's program judges by the database's intervals: stopped 2.5 s
    // after the last renewal, settled 1.5 s (a receipt) after that.
    t().exec("INSERT INTO WORKSTATION_LEASE (RENEW_MS, FRESH_MS, FENCE_MS, RECEIPT_MS) VALUES (250, 2500, 2000, 1500)");
    std::unique_ptr<db::Database> server = t().attach(), viewer = t().attach();
    core::run::Begin(*viewer, "viewer /opt/v/", "просмотр");
    struct EndRun {
        ~EndRun() { core::run::End(); }
    } endRun;
    test::TempDatabase::rows(*server, "SELECT RDB$SET_CONTEXT('USER_SESSION', 'VORLANTO_RUN', '77') FROM RDB$DATABASE");
    const std::string attachment =
        test::TempDatabase::rows(*server, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE").at(0).at(0);
    t().exec("INSERT INTO WORKSTATION_RUNS (RUN_ID, WORKSTATION_ID, WORKSTATION_NAME, ATTACHMENT_ID, STARTED, RENEWED) "
             "VALUES (77, 'ab /opt/v/', 'касса /opt/v/', " + attachment + ", CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)");
    Take(3);
    auto attached = [&] { return Rows("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + attachment); };
    // Renewed now, and a server clock saying it has been silent for 90 s:
    // refused either way, its attachment left.
    for (const int silentSeconds : {0, 90}) {
        t().exec("UPDATE WORKSTATION_RUNS SET RENEWED = DATEADD(" + std::to_string(-silentSeconds) +
                 " SECOND TO CURRENT_TIMESTAMP)");
        EXPECT_EQ(ps::SettleTaken(*viewer, 3, Text(3)), ps::Settle::Running) << silentSeconds << " s";
        EXPECT_EQ(attached(), 1) << silentSeconds << " s";
    }
    // No renewal seen for fresh + receipt on the viewer's clock: settled.
    const auto start = Clock::now();
    ps::Settle said = ps::Settle::Running;
    while (said == ps::Settle::Running && Clock::now() - start < std::chrono::seconds(20)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        said = ps::SettleTaken(*viewer, 3, Text(3));
    }
    EXPECT_EQ(said, ps::Settle::Settled);
    EXPECT_EQ(attached(), 0);
    EXPECT_EQ(Settled(3), 1);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ACTIONS_TAKEN"), 0);
}

// Each round a job, a server and a person released together: the server
// either takes the job up (holds it, carries it out, finishes it) or finds it
// settled; the person either settles it or is refused or finds it gone. One
// side's start is moved against the other's by a little more each round, in
// turn ahead and behind, and the rounds go on until each outcome of the race
// has come (a bounded number of them), so both ends of it are tested.
TEST_F(TakenJobsOnServer, ServerAndPersonAtTheSameMomentEndWithExactlyOneOutcome) {
    enum class Start { TakesItUp, FinishesIt };
    for (const Start how : {Start::TakesItUp, Start::FinishesIt}) {
        SCOPED_TRACE(how == Start::TakesItUp ? "the server takes its job up again" : "the server finishes its job");
        // The outcomes: who won, and what the loser met.
        const std::vector<std::string> outcomes =
            how == Start::TakesItUp ? std::vector<std::string>{"carried out, the person finds it gone or running",
                                                               "settled, the server finds it gone"}
                                    : std::vector<std::string>{"finished, the person finds it gone",
                                                               "finishing, the person is refused"};
        std::map<std::string, int> seen;
        test::WriteObjects server(t());
        std::unique_ptr<db::Database> viewer = t().attach();
        constexpr int kMinRounds = 150, kMaxRounds = 3000;
        int round = 1;
        for (; round <= kMaxRounds && (round <= kMinRounds || seen.size() < outcomes.size()); ++round) {
            SCOPED_TRACE(round);
            const std::int64_t kod = round + (how == Start::TakesItUp ? 0 : 10000);
            Take(kod);
            if (how == Start::FinishesIt) {
                ASSERT_TRUE(ps::HoldTaken(server.write, server.q, kod));
            }
            // 0, then 0.1 ms, 0.2 ms, ... up to 6 ms and again, the person
            // later in odd rounds and the server in even ones.
            const auto lead = std::chrono::microseconds(100 * ((round / 2) % 61));
            const bool personLater = round % 2 == 1;
            std::barrier go(2);
            bool held = how == Start::FinishesIt, removed = false;
            std::string failure;
            std::thread side([&] {
                go.arrive_and_wait();
                if (!personLater) std::this_thread::sleep_for(lead);
                try {
                    if (how == Start::TakesItUp) held = ps::HoldTaken(server.write, server.q, kod);
                    if (held) removed = ps::ReleaseTaken(server.ctx, kod, {}, false);
                } catch (const std::exception& e) {
                    failure = e.what();
                }
            });
            go.arrive_and_wait();
            if (personLater) std::this_thread::sleep_for(lead);
            ps::Settle s = ps::Settle::Gone;
            std::string refused;
            try {
                s = ps::SettleTaken(*viewer, kod, Text(kod));
            } catch (const std::exception& e) {
                refused = e.what();
            }
            side.join();
            ASSERT_EQ(failure, "");
            ASSERT_EQ(refused, "");
            EXPECT_NE(held, s == ps::Settle::Settled);
            EXPECT_EQ(removed, held);
            EXPECT_EQ(Settled(kod), s == ps::Settle::Settled ? 1 : 0);
            EXPECT_EQ(Rows("SELECT COUNT(*) FROM ACTIONS_TAKEN WHERE KOD = " + std::to_string(kod)), 0);
            if (how == Start::TakesItUp) {
                ++seen[outcomes[s == ps::Settle::Settled ? 1 : 0]];
            } else {
                EXPECT_NE(s, ps::Settle::Settled);
                ++seen[outcomes[s == ps::Settle::Running ? 1 : 0]];
            }
        }
        for (const std::string& outcome : outcomes)
            EXPECT_GT(seen[outcome], 0) << "never in " << round - 1 << " rounds: " << outcome;
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM ACTIONS_TAKEN"), 0);
        for (const auto& [outcome, times] : seen) std::cout << outcome << ": " << times << "\n";
    }
}

}  // namespace
