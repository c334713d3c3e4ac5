// Order taking on several workstations at once: OS processes of the
// program on one database of the Firebird server, while the shift closes and
// opens; then the same with processes killed in the middle of their closes.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "core/Globals.h"
#include "core/RecordWriter.h"
#include "orders/OrderData.h"
#include "platform/shell/lsan_suppressions.h"
#include "tests/orders/workstations/waiter_ways.h"
#include "tests/orders/workstations/workstation_load.h"
#include "tests/support/firebird_env.h"
#include "tests/support/fiscal_journal.h"
#include "tests/support/scoped_env.h"

namespace {

namespace fs = std::filesystem;

std::string Self() { return fs::read_symlink("/proc/self/exe").string(); }

std::string TempRoot() {
    const char* base = std::getenv("VORLANTO_TEST_TMP");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/workstations-XXXXXX";
    fs::create_directories(fs::path(templ).parent_path());
    return ::mkdtemp(templ.data()) ? templ : std::string();
}

// About 30 s; VORLANTO_WORKSTATIONS_SECONDS runs the load longer.
int LoadSeconds() {
    const char* s = std::getenv("VORLANTO_WORKSTATIONS_SECONDS");
    return s && std::atoi(s) > 0 ? std::atoi(s) : 25;
}

std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += x + "\n";
    return s;
}

// Messages that mean a lost lock reached the user.
bool LockMessage(const std::string& m) {
    for (const char* word : {"deadlock", "lock", "conflict", "База данных занята", "failed:"})
        if (m.find(word) != std::string::npos) return true;
    return false;
}

int ClosedWithLines(test::TempDatabase& db, std::int64_t person) {
    return std::stoi(db.rows("SELECT COUNT(*) FROM ZAKAZ Z WHERE Z.KOD_PERSON = " + std::to_string(person) +
                             " AND Z.STATUS = 3 AND EXISTS (SELECT 1 FROM ZAKAZ_STR S WHERE S.KOD_ZAKAZ = Z.KOD AND S.KOLVO > 0)")
                         .at(0)
                         .at(0));
}

const char* const kChild = "--workstation";

// The load's waiters (and its chief, last) run for LoadSeconds() in a
// folder of their own, and waited for.
struct LoadRun {
    std::string root;
    int seconds = 0;
    std::vector<load::Process> procs;
};
LoadRun RunLoad(test::TempDatabase& db, const load::Setup& setup, int waiters, bool chief) {
    LoadRun run{TempRoot(), LoadSeconds(), {}};
    EXPECT_FALSE(run.root.empty());
    if (run.root.empty()) return run;
    for (int i = 0; i < waiters; ++i)
        run.procs.push_back(
            load::Start(Self(), kChild, run.root, "waiter", i, setup.waiters[i], db.connectionString(), run.seconds));
    if (chief)
        run.procs.push_back(
            load::Start(Self(), kChild, run.root, "chief", 0, setup.waiters.back(), db.connectionString(), run.seconds));
    for (auto& p : run.procs) {
        EXPECT_NE(p.pid, 0);
        if (p.pid != 0) {
            EXPECT_EQ(load::Wait(p), 0) << p.out;
        }
    }
    return run;
}

TEST(Workstations, EightWaitersAndAChiefWhoTurnsTheShift) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    test::TempDatabase db(test::TempDatabaseOptions::Server());
    const int waiters = 8;
    const load::Setup setup = load::Prepare(db, waiters);
    const LoadRun run = RunLoad(db, setup, waiters, true);
    ASSERT_FALSE(run.root.empty());
    const std::vector<load::Process>& procs = run.procs;
    const int seconds = run.seconds;

    EXPECT_EQ(Join(load::Violations(db, setup)), "");
    int closes = 0, shifts = 0;
    std::vector<double> closeMs;
    for (int i = 0; i <= waiters; ++i) {
        SCOPED_TRACE(procs[i].out);
        const load::Seen seen = load::Read(procs[i].out);
        for (const std::string& m : seen.messages) EXPECT_FALSE(LockMessage(m)) << m;
        // Every line a workstation saw written is there, in its order or in the basket.
        for (std::int64_t k : seen.lines) {
            const test::Rows r = db.rows("SELECT Z.NUMBER_ZAKAZ FROM ZAKAZ_STR S JOIN ZAKAZ Z ON Z.KOD = S.KOD_ZAKAZ "
                                         "WHERE S.KOD = " + std::to_string(k));
            ASSERT_EQ(r.size(), 1u) << "line " << k;
            EXPECT_EQ(r[0][0] == "0", seen.moved.count(k) == 1) << "line " << k;
        }
        if (i == waiters) {
            shifts = static_cast<int>(std::count(seen.messages.begin(), seen.messages.end(),
                                                 "Подтвердите закрытие смены !"));
            continue;
        }
        closes += static_cast<int>(seen.closes.size());
        for (const auto& c : seen.closes) closeMs.push_back(c.second);
        // One receipt for every order closed with something sold, none left open.
        EXPECT_EQ(load::ClosedReceipts(procs[i].home), ClosedWithLines(db, setup.waiters[i]));
        EXPECT_FALSE(load::ReceiptOpen(procs[i].home));
    }
    std::printf("%d waiters: %d orders closed in %d s, close p95 %.0f ms, %d shift closes\n", waiters, closes,
                seconds, load::Percentile(closeMs, 0.95), shifts);
    EXPECT_GT(closes, waiters);
    EXPECT_GE(shifts, 1);
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM SMENA WHERE STATUS < 10"), (test::Rows{{"1"}}));
    if (!::testing::Test::HasFailure()) fs::remove_all(run.root);
}

// Eight waiters and no chief: every new order queues on the open shift's row
// behind the others. A wait there ends in the shift's row held, never in a
// lost lock and the whole unit run again: the program's own counts say how
// often its new-order units ran again.
TEST(Workstations, EightWaitersTakeTheirNumbersWithoutASecondTry) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    test::TempDatabase db(test::TempDatabaseOptions::Server());
    const int waiters = 8;
    const load::Setup setup = load::Prepare(db, waiters);
    const LoadRun run = RunLoad(db, setup, waiters, false);
    ASSERT_FALSE(run.root.empty());
    const std::vector<load::Process>& procs = run.procs;
    const int seconds = run.seconds;

    EXPECT_EQ(Join(load::Violations(db, setup)), "");
    core::writer::UnitCounts made, all;
    std::string each;
    for (int i = 0; i < waiters; ++i) {
        SCOPED_TRACE(procs[i].out);
        const load::Seen seen = load::Read(procs[i].out);
        for (const std::string& m : seen.messages) EXPECT_FALSE(LockMessage(m)) << m;
        ASSERT_EQ(seen.units.count(orders::kNewOrderUnit), 1u) << "no counts of new orders";
        const core::writer::UnitCounts& n = seen.units.at(orders::kNewOrderUnit);
        const core::writer::UnitCounts& a = seen.units.at("");
        made.units += n.units;
        made.retries += n.retries;
        made.busy += n.busy;
        all.units += a.units;
        all.retries += a.retries;
        each += " " + std::to_string(n.retries) + "/" + std::to_string(n.units);
    }
    const double perOrder = made.units ? static_cast<double>(made.retries) / static_cast<double>(made.units) : 0;
    std::printf("%d waiters, %d s: %llu new orders, %llu runs again (%.3f an order), every unit: %llu, %llu again\n",
                waiters, seconds, static_cast<unsigned long long>(made.units),
                static_cast<unsigned long long>(made.retries), perOrder, static_cast<unsigned long long>(all.units),
                static_cast<unsigned long long>(all.retries));
    EXPECT_GT(made.units, static_cast<std::uint64_t>(waiters));
    EXPECT_EQ(made.busy, 0u);
    EXPECT_LT(perOrder, 0.2) << "runs again / new orders of each waiter:" << each;
    if (!::testing::Test::HasFailure()) fs::remove_all(run.root);
}

// A chief who closes the shift and opens the next at random moments 30 to
// 250 ms apart (asking the waiters to pause when refused many times in a
// row, and going on until at least two closes went through, the waiters
// with it) while six waiters go on, waiter i taking its new orders the
// way ways[i % ways.size()] names ("" the shift sheet's "Новый", else
// VORLANTO_WS_WAY): an order is made only in a shift that is open when its
// unit commits, and closed only into it; a closed shift keeps the sums and
// the counter its close left.
void RaceTheChief(const std::vector<std::string>& ways) {
    test::TempDatabase db(test::TempDatabaseOptions::Server());
    const int waiters = 6;
    const load::Setup setup = load::Prepare(db, waiters);
    load::PrepareTouchPanel(db, setup);
    const std::string root = TempRoot();
    ASSERT_FALSE(root.empty());
    const int seconds = LoadSeconds();
    auto racing = [&](const std::string& way) {
        load::StartOptions o;
        o.env = {{"VORLANTO_WS_CHIEF_PACE", "30-250"},
                 {"VORLANTO_WS_IDLE_MS", "250"},
                 {"VORLANTO_WS_WAY", way},
                 {"VORLANTO_WS_CHIEF_DONE", root + "/chief-done"}};
        return o;
    };
    std::vector<load::Process> procs;
    for (int i = 0; i < waiters; ++i) {
        const std::string& way = ways[static_cast<std::size_t>(i) % ways.size()];
        // The touch panel in place of the main window is a cashier's.
        if (way == "fast-food")
            db.exec("UPDATE PERSON SET STATUS_PERSON = " + std::to_string(kStatusCashier) + " WHERE KOD = " +
                    std::to_string(setup.waiters[i]));
        procs.push_back(load::Start(Self(), kChild, root, "waiter", i, setup.waiters[i], db.connectionString(), seconds,
                                    racing(way)));
    }
    procs.push_back(load::Start(Self(), kChild, root, "chief", 0, setup.waiters.back(), db.connectionString(), seconds,
                                racing("")));
    for (auto& p : procs) ASSERT_NE(p.pid, 0);
    for (auto& p : procs) EXPECT_EQ(load::Wait(p), 0) << load::Output(p);

    EXPECT_EQ(Join(load::Violations(db, setup)), "");
    int closes = 0;
    for (int i = 0; i < waiters; ++i) {
        SCOPED_TRACE(load::Output(procs[i]));
        const load::Seen seen = load::Read(procs[i].out);
        closes += static_cast<int>(seen.closes.size());
        // Every way took orders and closed them.
        EXPECT_GE(seen.closes.size(), 1u);
        EXPECT_EQ(load::ClosedReceipts(procs[i].home), ClosedWithLines(db, setup.waiters[i]));
    }
    const load::Seen chief = load::Read(procs.back().out);
    for (const load::Seen::ClosedShift& c : chief.closedShifts) {
        SCOPED_TRACE("shift " + std::to_string(c.kod));
        const test::Rows now = db.rows("SELECT SUMMA_ZAKAZOV, NUMBER_ZAKAZ FROM SMENA WHERE KOD = " + std::to_string(c.kod));
        ASSERT_EQ(now.size(), 1u);
        EXPECT_NEAR(std::stod(now[0][0]), std::stod(c.sum), 0.005);
        EXPECT_EQ(now[0][1], std::to_string(c.counter));
        EXPECT_EQ(db.rows("SELECT KOD FROM ZAKAZ WHERE (KOD_SMENA = " + std::to_string(c.kod) +
                          " OR KOD_SMENA_CLOSE = " + std::to_string(c.kod) + ") AND NUMBER_ZAKAZ > " +
                          std::to_string(c.counter)),
                  test::Rows{});
    }
    std::printf("%d waiters: %d orders closed in %d s, %zu shift closes\n", waiters, closes, seconds,
                chief.closedShifts.size());
    EXPECT_GT(closes, waiters);
    EXPECT_GE(chief.closedShifts.size(), 2u) << load::Output(procs.back());
    if (!::testing::Test::HasFailure()) fs::remove_all(root);
}

TEST(Workstations, AShiftClosedAndOpenedAtAnyMomentTakesNoOrderAfterItsClose) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    RaceTheChief({""});
}

// The same through the other ways to a new order, one way at a time and all at once.
struct Ways {
    const char* name;
    std::vector<std::string> ways;
};

void PrintTo(const Ways& w, std::ostream* os) { *os << w.name; }

class RacingChief : public ::testing::TestWithParam<Ways> {};

TEST_P(RacingChief, TakesNoOrderAfterTheShiftsClose) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    RaceTheChief(GetParam().ways);
}

INSTANTIATE_TEST_SUITE_P(Workstations, RacingChief,
                         ::testing::Values(Ways{"FastFoodPanel", {"fast-food"}}, Ways{"PreOrderTakenIn", {"pre-order"}},
                                           Ways{"EveryWayAtOnce", {"", "fast-food", "pre-order"}}),
                         [](const ::testing::TestParamInfo<Ways>& i) { return std::string(i.param.name); });

TEST(Workstations, KilledDuringClosesNoHalfCloseNoSecondReceipt) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    test::TempDatabase db(test::TempDatabaseOptions::Server());
    const int waiters = 3;
    const load::Setup setup = load::Prepare(db, waiters);
    const std::string root = TempRoot();
    ASSERT_FALSE(root.empty());
    std::mt19937 rnd{std::random_device{}()};

    // Each waiter is killed at a random moment of its work, many times over,
    // and started again on the same program folder and register.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(LoadSeconds());
    int kills = 0;
    std::vector<load::Process> procs(waiters);
    for (int i = 0; i < waiters; ++i)
        procs[i] = load::Start(Self(), kChild, root, "waiter", i, setup.waiters[i], db.connectionString(), 600);
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(700 + rnd() % 900));
        const int i = static_cast<int>(rnd() % waiters);
        ::kill(procs[i].pid, SIGKILL);
        EXPECT_EQ(load::Wait(procs[i]), -SIGKILL);
        ++kills;
        procs[i] = load::Start(Self(), kChild, root, "waiter", i, setup.waiters[i], db.connectionString(), 600);
    }
    for (auto& p : procs) {
        ::kill(p.pid, SIGKILL);
        load::Wait(p);
    }
    // A last life of each finishes what the kills left open, then stops.
    for (int i = 0; i < waiters; ++i) {
        procs[i] = load::Start(Self(), kChild, root, "waiter", i, setup.waiters[i], db.connectionString(), 0);
        EXPECT_EQ(load::Wait(procs[i]), 0);
    }
    EXPECT_GT(kills, 5);
    EXPECT_EQ(Join(load::Violations(db, setup)), "");
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM ZAKAZ WHERE STATUS = 1"), (test::Rows{{"0"}}));
    for (int i = 0; i < waiters; ++i) {
        SCOPED_TRACE(procs[i].out);
        EXPECT_EQ(load::ClosedReceipts(procs[i].home), ClosedWithLines(db, setup.waiters[i]));
        EXPECT_FALSE(load::ReceiptOpen(procs[i].home));
        EXPECT_EQ(test::ReceiptsEndedTwice(procs[i].home + "journal.txt"), std::vector<std::string>{});
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(root);
}

// A waiter's workstation dies right after its register closed the receipt,
// before the close's commit; another workstation then closes the same order.
// The order gets one receipt: the other workstation refuses, naming the first,
// and the first finishes its close without a second receipt when it is back.
TEST(Workstations, ACloseKilledAfterItsReceiptIsFinishedOnlyWhereItBegan) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    test::TempDatabase db(test::TempDatabaseOptions::Server());
    const load::Setup setup = load::Prepare(db, 1);
    const std::string root = TempRoot();
    ASSERT_FALSE(root.empty());
    const std::string waiter = std::to_string(setup.waiters[0]);
    const std::string dish = std::to_string(setup.dishes[load::kLimitedDishes]);
    db.exec("UPDATE SMENA SET NUMBER_ZAKAZ = 1");
    db.exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN, "
            "TIME_OPEN, SUMMA, NEW_SUMMA) SELECT GEN_ID(MY_GEN, 1), KOD, KOD_MENU, " + waiter +
            ", 1, 1, 'Стол 2', CURRENT_DATE, CURRENT_TIME, 120, 120 FROM SMENA");
    const std::string order = db.rows("SELECT KOD FROM ZAKAZ WHERE NUMBER_ZAKAZ = 1").at(0).at(0);
    db.exec("INSERT INTO ZAKAZ_STR (KOD, KOD_ZAKAZ, KOD_BLUDO, NAME_BLUDO, CENA, KOLVO, PERCENT, ENABLE_PERCENT, "
            "STATUS) VALUES (GEN_ID(MY_GEN, 1), " + order + ", " + dish + ", 'Чай', 60, 2, 0, 0, 1)");
    auto status = [&] { return db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + order).at(0).at(0); };

    // Workstation A: killed the moment its register has closed the receipt;
    // B comes once A counts as stopped.
    load::SetLease(db, load::kQuickLease);
    ::setenv("VORLANTO_WS_KILL_AFTER", "CloseCheck", 1);
    load::Process a = load::Start(Self(), kChild, root, "waiter", 0, setup.waiters[0], db.connectionString(), 0);
    ::unsetenv("VORLANTO_WS_KILL_AFTER");
    ASSERT_EQ(load::Wait(a), -SIGKILL) << a.out;
    ASSERT_TRUE(load::RunsStopped(db, "SELECT RUN_ID FROM RECEIPT_MARK"));
    ASSERT_EQ(load::ClosedReceipts(a.home), 1);
    EXPECT_EQ(status(), "1");

    // Workstation B, with a register of its own, closes the order.
    load::Process b = load::Start(Self(), kChild, root, "waiter", 1, setup.waiters[0], db.connectionString(), 0);
    ASSERT_EQ(load::Wait(b), 0) << b.out;
    EXPECT_EQ(load::ClosedReceipts(b.home), 0);
    EXPECT_EQ(status(), "1");
    const load::Seen seenB = load::Read(b.out);
    ASSERT_EQ(seenB.messages.size(), 1u);
    EXPECT_EQ(seenB.messages[0].rfind("Чек заказа № 1 начат на рабочем месте «", 0), 0u) << seenB.messages[0];
    EXPECT_NE(seenB.messages[0].find(a.home), std::string::npos) << seenB.messages[0];

    // A, started again, finishes its close without a second receipt.
    a = load::Start(Self(), kChild, root, "waiter", 0, setup.waiters[0], db.connectionString(), 0);
    ASSERT_EQ(load::Wait(a), 0) << a.out;
    EXPECT_EQ(status(), "3");
    EXPECT_EQ(load::ClosedReceipts(a.home) + load::ClosedReceipts(b.home), 1);
    EXPECT_FALSE(load::ReceiptOpen(a.home));
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM MY_PARAM WHERE FLOAT_PARAM = " + order), (test::Rows{{"0"}}));
    EXPECT_EQ(Join(load::Violations(db, setup)), "");
    if (!::testing::Test::HasFailure()) fs::remove_all(root);
}

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) { return load::TestMain(argc, argv); }
