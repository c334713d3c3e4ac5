// Programs started at the same moment (terminals switched on together in
// the morning, or after a power cut) on a database with leases left by
// crashed runs: every one has its run for as long as it runs, whatever the
// others clear away meanwhile; one whose run cannot be made at its start
// is fenced, says so in its log, and runs once the run is made.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/WorkstationIdentity.h"
#include "orders/OrderData.h"
#include "platform/shell/lsan_suppressions.h"
#include "tests/orders/workstations/receipt_mark_world.h"
#include "tests/support/firebird_env.h"

namespace {

using namespace marktest;

// 2 000 leases of runs that crashed a day ago, and nothing else.
void DayOldLeases(World& w) {
    w.db.exec("DELETE FROM WORKSTATION_RUNS");
    w.db.exec("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 2000) DO BEGIN "
              "INSERT INTO WORKSTATION_RUNS (RUN_ID, WORKSTATION_ID, WORKSTATION_NAME, STARTED, RENEWED, RENEWALS) "
              "VALUES (:I, 'old', 'old', DATEADD(-25 HOUR TO CURRENT_TIMESTAMP), DATEADD(-25 HOUR TO CURRENT_TIMESTAMP), 7); "
              "I = I + 1; END END");
}

// Workstations whose runs renew.
int Renewing(World& w) {
    return std::stoi(w.db.rows("SELECT COUNT(DISTINCT WORKSTATION_ID) FROM WORKSTATION_RUNS WHERE WORKSTATION_ID <> 'old' "
                               "AND RENEWALS >= 2").at(0).at(0));
}

class ProgramsStartedTogether : public ::testing::TestWithParam<int> {};

TEST_P(ProgramsStartedTogether, EachHaveTheirRun) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    const int programs = GetParam();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        DayOldLeases(w);
        std::vector<load::Process> started;
        started.reserve(programs);
        for (int i = 0; i < programs; ++i) {
            load::StartOptions o{{}, Machine(w.root, "s" + std::to_string(i), "kassa-s" + std::to_string(i))};
            o.env.emplace_back("VORLANTO_WS_GO", w.root + "/never");
            started.push_back(w.Task("hold", i, w.waiter, 0, o));
        }
        const bool all = Eventually([&] { return Renewing(w) == programs; });
        for (load::Process& p : started) {
            ::kill(p.pid, SIGKILL);
            load::Wait(p);
        }
        ASSERT_TRUE(all) << Renewing(w) << " of " << programs << " programs have a run that renews";
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, ProgramsStartedTogether, ::testing::Values(2, 8),
                         [](const ::testing::TestParamInfo<int>& i) { return std::to_string(i.param) + "Programs"; });

// The program's own tables beyond the schema, as a database of an earlier
// program lacks them.
void WithoutServerTables(World& w) {
    for (const char* table : {"ACTIONS_TAKEN", "RECEIPT_MARK", "WORKSTATION_IDENTITY", "KITCHEN_DUE", "WORKSTATION_RUNS",
                              "WORKSTATION_LEASE", "NEW_ORDER_TURN"})
        w.db.exec(std::string("DROP TABLE ") + table);
}

// Eight programs started together on a database of an earlier program: each
// reaches its first window with its run renewing and nothing said to its
// user or written in the log but its opening, the tables made once with the
// one turn row, and then each takes a new order at its first try.
TEST(ProgramsStartedTogetherOnAnEarlierProgramsDatabase, EachHaveTheirRunAndTakeANewOrderAtOnce) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    constexpr int kPrograms = 8;
    {
        World w(false);
        ASSERT_FALSE(w.root.empty());
        WithoutServerTables(w);
        const std::string ready = w.root + "/ready", go = w.root + "/go";
        std::vector<load::Process> started;
        started.reserve(kPrograms);
        for (int i = 0; i < kPrograms; ++i) {
            load::StartOptions o{{}, Machine(w.root, "e" + std::to_string(i), "kassa-e" + std::to_string(i))};
            o.env.emplace_back("VORLANTO_WS_BEFORE", go);
            started.push_back(w.Task("new-order", i, w.waiter, 0, o));
        }
        std::vector<std::unique_ptr<Reaped>> reaped;
        for (load::Process& p : started) reaped.push_back(std::make_unique<Reaped>(p));
        ASSERT_TRUE(Eventually([&] {
            return std::all_of(started.begin(), started.end(), [](const load::Process& p) { return Saw(p, "ready"); });
        }));
        EXPECT_TRUE(Eventually([&] { return Renewing(w) == kPrograms; })) << Renewing(w) << " of " << kPrograms;
        EXPECT_EQ(w.db.rows("SELECT KOD FROM NEW_ORDER_TURN"), (test::Rows{{"1"}}));
        EXPECT_EQ(w.db.rows("SELECT TRIM(TEXT), COUNT(*) FROM MY_LOG GROUP BY 1"),
                  (test::Rows{{"Открытие программы \"Vorlanto\"", std::to_string(kPrograms)}}));
        Touch(go);
        for (load::Process& p : started) {
            const std::string out = load::Output(p);
            EXPECT_EQ(load::Wait(p), 0) << out;
            const load::Seen seen = load::Read(p.out);
            EXPECT_EQ(seen.messages, std::vector<std::string>{}) << out;
            const auto unit = seen.units.find(orders::kNewOrderUnit);
            ASSERT_NE(unit, seen.units.end()) << out;
            // Its two units (the number, then the order), neither run again.
            EXPECT_EQ(std::vector<std::uint64_t>({unit->second.units, unit->second.retries, unit->second.busy}),
                      std::vector<std::uint64_t>({2, 0, 0}))
                << out;
        }
        // Numbered after the order the shift had.
        EXPECT_EQ(w.db.rows("SELECT COUNT(*), COUNT(DISTINCT NUMBER_ZAKAZ), MIN(NUMBER_ZAKAZ), MAX(NUMBER_ZAKAZ) FROM "
                            "ZAKAZ WHERE NUMBER_ZAKAZ > 1"),
                  (test::Rows{{std::to_string(kPrograms), std::to_string(kPrograms), "2",
                               std::to_string(kPrograms + 1)}}));
    }
}

// Two programs of one workstation folder started at the same moment: from
// one computer by two sessions, or from two computers whose disks were
// copied from one image (the folder's note then of another boot than this
// one, as after a power cut, naming a run that died holding the identity).
struct OneFolder {
    std::string name;
    bool copied;
};
void PrintTo(const OneFolder& c, std::ostream* os) { *os << c.name; }

class TwoProgramsOfOneFolderStartedTogether : public ::testing::TestWithParam<OneFolder> {};

// One of them takes the identity and keeps it, neither ends a connection of
// the other, both runs renew, and the two closes of one order pressed
// together print one receipt.
TEST_P(TwoProgramsOfOneFolderStartedTogether, OneTakesTheIdentityAndOneReceiptIsPrinted) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const OneFolder& c = GetParam();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    const std::string home = w.root + "/image/vorlanto/";
    const auto machine = Machine(w.root, "aaaa", "kassa");
    auto options = [&](int i, std::vector<std::pair<std::string, std::string>> more) {
        load::StartOptions o{home, machine};
        o.env.emplace_back("VORLANTO_FISCAL_JOURNAL", w.root + "/journal-" + std::to_string(i) + ".txt");
        o.env.insert(o.env.end(), more.begin(), more.end());
        return o;
    };
    if (c.copied) {
        // The run of before the power cut, dead with the identity.
        load::Process before = w.Task("hold", 9, w.waiter, 0, options(9, {{"VORLANTO_WS_GO", w.root + "/never"}}));
        ASSERT_TRUE(Eventually([&] { return Saw(before, "running"); })) << before.out;
        ::kill(before.pid, SIGKILL);
        load::Wait(before);
        std::ifstream in(home + core::fiscal::kRunFileName);
        std::string run, boot, rest;
        in >> run >> boot;
        std::getline(in, rest);
        WriteFile(home + core::fiscal::kRunFileName, run + " 00000000-0000-4000-8000-000000000000" + rest + "\n");
    }
    const std::string go = w.root + "/go";
    std::vector<load::Process> two;
    for (int i = 0; i < 2; ++i) two.push_back(w.Task("close", i, w.cashier, 0, options(i, {{"VORLANTO_WS_BEFORE", go}})));
    Reaped first(two[0]), second(two[1]);
    ASSERT_TRUE(Eventually([&] { return Saw(two[0], "ready") && Saw(two[1], "ready"); }));
    auto runs = [&] {
        return w.db.rows("SELECT RUN_ID FROM WORKSTATION_RUNS WHERE RENEWALS >= 2 AND ATTACHMENT_ID IN (SELECT "
                         "MON$ATTACHMENT_ID FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID IN (" + std::to_string(two[0].pid) +
                         ", " + std::to_string(two[1].pid) + ")) ORDER BY 1");
    };
    auto attachments = [&] {
        return w.db.rows("SELECT MON$ATTACHMENT_ID FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID IN (" +
                         std::to_string(two[0].pid) + ", " + std::to_string(two[1].pid) + ") ORDER BY 1");
    };
    ASSERT_TRUE(Eventually([&] { return runs().size() == 2; })) << runs().size();
    const test::Rows started = attachments();
    // Longer than a dead run takes to count as stopped, as the programs
    // themselves have watched it.
    std::this_thread::sleep_for(std::chrono::milliseconds(load::kQuickStoppedMs));
    const test::Rows live = runs();
    EXPECT_EQ(live.size(), 2u);
    const test::Rows now = attachments();
    for (const auto& a : started)
        EXPECT_TRUE(std::find(now.begin(), now.end(), a) != now.end()) << "connection " << a[0] << " was ended";
    Touch(go);
    for (load::Process& p : two) EXPECT_EQ(load::Wait(p), 0) << load::Output(p);
    EXPECT_EQ(test::ClosedReceipts(w.root + "/journal-0.txt") + test::ClosedReceipts(w.root + "/journal-1.txt"), 1)
        << load::Output(two[0]) << load::Output(two[1]);
    EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"3"}}));
    EXPECT_EQ(w.Marks(), 0);
    // The identity stayed with one of the two runs that renewed.
    const test::Rows holder = w.db.rows("SELECT RUN_ID FROM WORKSTATION_IDENTITY");
    ASSERT_EQ(holder.size(), 1u);
    EXPECT_TRUE(std::find(live.begin(), live.end(), holder[0]) != live.end()) << holder[0][0];
}

INSTANTIATE_TEST_SUITE_P(Starts, TwoProgramsOfOneFolderStartedTogether,
                         ::testing::Values(OneFolder{"FromOneComputer", false},
                                           OneFolder{"FromTwoComputersAfterAPowerCut", true}),
                         [](const ::testing::TestParamInfo<OneFolder>& i) { return i.param.name; });

// Eight programs started together just after a workstation died in its
// receipt (its register printed it, its mark left): none settles the mark
// while that run may still be printing, by its own clock from its start, and
// a shift chief among them settles it once, as gone through.
TEST(ProgramsStartedTogetherAfterOneDiedInItsReceipt, NoneSettlesItEarlyAndAChiefSettlesItOnce) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    load::StartOptions d{{}, Machine(w.root, "dead", "kassa-dead")};
    d.env.emplace_back("VORLANTO_WS_KILL_AFTER", "CloseCheck");
    load::Process dead = w.Task("close", 0, w.cashier, 0, d);
    ASSERT_EQ(load::Wait(dead), -SIGKILL) << load::Output(dead);
    const auto died = std::chrono::steady_clock::now();
    ASSERT_EQ(w.Marks(), 1);
    const std::string end = w.root + "/end";
    std::vector<load::Process> started;
    started.reserve(8);
    for (int i = 1; i < 8; ++i) {
        load::StartOptions o{{}, Machine(w.root, "h" + std::to_string(i), "kassa-h" + std::to_string(i))};
        o.env.emplace_back("VORLANTO_WS_GO", end);
        started.push_back(w.Task("hold", i, w.waiter, 0, o));
    }
    load::StartOptions c{{}, Machine(w.root, "chief", "kassa-chief")};
    c.env.insert(c.env.end(), {{"VORLANTO_WS_ANSWER", "done"}, {"VORLANTO_WS_TRIES", "40"}});
    started.push_back(w.Task("way-out", 8, w.chief, 0, c));
    std::vector<std::unique_ptr<Reaped>> reaped;
    for (load::Process& p : started) reaped.push_back(std::make_unique<Reaped>(p));
    load::Process& chief = started.back();
    ASSERT_TRUE(Eventually([&] { return Saw(chief, "outcome 1"); })) << load::Output(chief);
    const auto settled = std::chrono::steady_clock::now();
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(settled - died).count(), load::kQuickStoppedMs);
    EXPECT_EQ(w.Marks(), 0);
    EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"3"}}));
    EXPECT_EQ(load::ClosedReceipts(dead.home), 1);
    Touch(end);
    for (load::Process& p : started) {
        const std::string out = load::Output(p);
        EXPECT_EQ(load::Wait(p), 0) << out;
        if (&p != &chief) {
            EXPECT_EQ(load::Read(p.out).messages, std::vector<std::string>{}) << out;
        }
        EXPECT_EQ(load::ClosedReceipts(p.home), 0);
    }
}

// What the insert of a run's row needs held by another attachment while a
// workstation starts: it runs fenced, its log says why, and its run is made
// once that is let go.
TEST(AProgramWhoseRunCannotBeMadeAtItsStart, SaysSoAndRunsOnceItIsMade) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    RunGate gate(w.db);
    const std::string go = w.root + "/go";
    load::StartOptions o{{}, Machine(w.root, "aaaa", "kassa-a")};
    o.env.emplace_back("VORLANTO_WS_GO", go);
    load::Process a = w.Task("hold", 0, w.waiter, 0, o);
    Reaped reaped(a);
    ASSERT_TRUE(Eventually([&] { return Saw(a, "running"); })) << a.out;
    EXPECT_EQ(w.db.rows("SELECT COUNT(*) FROM MY_LOG WHERE TEXT LIKE 'Рабочее место не смогло начать свою работу%'"),
              (test::Rows{{"1"}}));
    EXPECT_EQ(Renewing(w), 0);
    gate.Open();
    EXPECT_TRUE(Eventually([&] { return Renewing(w) == 1; }));
    Touch(go);
    EXPECT_EQ(load::Wait(a), 0) << a.out;
}

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) { return load::TestMain(argc, argv); }
