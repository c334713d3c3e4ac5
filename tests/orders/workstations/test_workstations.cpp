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

#include "tests/orders/workstations/workstation_load.h"
#include "tests/support/firebird_env.h"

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

TEST(Workstations, EightWaitersAndAChiefWhoTurnsTheShift) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    test::TempDatabase db(test::TempDatabaseOptions::Server());
    const int waiters = 8;
    const load::Setup setup = load::Prepare(db, waiters);
    const std::string root = TempRoot();
    ASSERT_FALSE(root.empty());
    const int seconds = LoadSeconds();

    std::vector<load::Process> procs;
    for (int i = 0; i < waiters; ++i)
        procs.push_back(load::Start(Self(), kChild, root, "waiter", i, setup.waiters[i], db.connectionString(), seconds));
    procs.push_back(load::Start(Self(), kChild, root, "chief", 0, setup.waiters.back(), db.connectionString(), seconds));
    for (auto& p : procs) ASSERT_NE(p.pid, 0);
    for (auto& p : procs) EXPECT_EQ(load::Wait(p), 0) << p.out;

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
    if (!::testing::Test::HasFailure()) fs::remove_all(root);
}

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
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(root);
}

}  // namespace

int main(int argc, char** argv) {
    if (load::IsWorkstationProcess()) return load::RunWorkstationProcess();
    test::UseTestFirebirdLockDir();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
