// Programs started at the same moment (terminals switched on together in
// the morning, or after a power cut) on a database with leases left by
// crashed runs: every one has its run for as long as it runs, whatever the
// others clear away meanwhile; one whose run cannot be made at its start
// is fenced, says so in its log, and runs once the run is made.

#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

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
