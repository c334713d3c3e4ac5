// The lease (core/WorkstationRun.h) against what no workstation controls:
// the server's clock set back or forward while a workstation is in the
// middle of a receipt, a shortened lease setting left on one workstation,
// and the program's own connections under the way out. A live
// workstation's receipt is never settled elsewhere; once it is really
// stopped, it is settled once. One receipt in all the journals.

#include <gtest/gtest.h>

#include <signal.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/ReceiptMark.h"
#include "core/RecordWriter.h"
#include "core/WorkstationRun.h"
#include "platform/shell/lsan_suppressions.h"
#include "tests/orders/workstations/receipt_mark_world.h"
#include "tests/support/firebird_env.h"

namespace {

namespace fs = std::filesystem;
using namespace marktest;

// A chief at another workstation tries the way out every half second.
load::Process Chief(World& w, int index, const char* answer, int tries,
                    std::vector<std::pair<std::string, std::string>> more = {}) {
    load::StartOptions o{{}, Machine(w.root, "cc" + std::to_string(index), "kassa-c")};
    o.env.insert(o.env.end(), {{"VORLANTO_WS_ANSWER", answer}, {"VORLANTO_WS_TRIES", std::to_string(tries)}});
    o.env.insert(o.env.end(), more.begin(), more.end());
    load::Process p = w.Task("way-out", index, w.chief, 0, o);
    EXPECT_EQ(load::Wait(p), 0) << p.out;
    return p;
}

// A closes the order and is held with its mark committed, before its
// register is asked: alive, its lease renewed.
load::Process HeldAfterTheMark(World& w, const std::string& hold) {
    load::StartOptions a{{}, Machine(w.root, "aaaa", "kassa-a")};
    a.env.emplace_back("VORLANTO_RECEIPT_HOLD", hold);
    load::Process p = w.Task("close", 0, w.waiter, 0, a);
    EXPECT_TRUE(Eventually([&] { return fs::exists(hold + ".held"); })) << p.out;
    EXPECT_EQ(w.Marks(), 1);
    return p;
}

// A held after its mark for the length of a test, killed at its end if
// still there.
struct Held {
    explicit Held(World& w) : hold(w.root + "/a-hold"), a(HeldAfterTheMark(w, hold)), reaped(a) {}
    std::string hold;
    load::Process a;
    Reaped reaped;
};

struct Step {
    const char* name;
    long long ms;  // RENEWED against the server's time
    // A's computer loses its power (its process stopped, its connection
    // kept listed, as a server keeps a dead client's) instead of its
    // program being killed.
    bool poweredOff = false;
};
void PrintTo(const Step& s, std::ostream* os) { *os << s.name; }

class AServerClockStep : public ::testing::TestWithParam<Step> {};

// The server's clock steps (every renewal lands that far off, as the test
// keeps the row so): a live workstation in the middle of its receipt is
// never settled elsewhere; killed or without power while the clock is off,
// it is settled once it has really stopped, by a program started after the
// step, not when the server's clock catches up with its lease.
TEST_P(AServerClockStep, NeverLetsALiveWorkstationsReceiptBeSettled) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    Held held(w);
    load::Process& a = held.a;

    ServerClockStep step(w, GetParam().ms);
    // A chief tries for longer than a stopped run would take to be settled.
    load::Process early = Chief(w, 2, "not-done", 12);
    EXPECT_TRUE(Saw(early, "outcome 3")) << early.out;
    EXPECT_FALSE(Saw(early, "shown")) << early.out;
    EXPECT_EQ(w.Marks(), 1);
    // The chief has watched A renew all along: told that A is printing, never
    // that it is switched off, whatever the server's clock says.
    const std::vector<std::string> told = load::Read(early.out).messages;
    EXPECT_FALSE(told.empty()) << early.out;
    for (const std::string& m : told)
        EXPECT_EQ(m.rfind("Чек заказа № 1 сейчас пробивается на рабочем месте «kassa-a ", 0), 0u) << m;
    EXPECT_EQ(w.db.rows("SELECT COUNT(*) FROM WORKSTATION_RUNS WHERE RUN_ID = (SELECT RUN_ID FROM RECEIPT_MARK)"),
              (test::Rows{{"1"}}))
        << "a live workstation's lease was deleted";

    // A really stops: settled once the chief's own clock has seen no renewal
    // for longer than a receipt takes; then another closes the order.
    ::kill(a.pid, GetParam().poweredOff ? SIGSTOP : SIGKILL);
    load::Process late = Chief(w, 3, "not-done", 60);
    EXPECT_TRUE(Saw(late, "outcome 2")) << late.out;
    EXPECT_EQ(w.Marks(), 0);
    step.Stop();
    if (GetParam().poweredOff) ::kill(a.pid, SIGKILL);
    load::Wait(a);
    load::Process b = w.Task("close", 1, w.cashier, 0, {{}, Machine(w.root, "bbbb", "kassa-b")});
    ASSERT_EQ(load::Wait(b), 0) << b.out;
    EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"3"}}));
    EXPECT_EQ(Receipts({a.home, early.home, late.home, b.home}).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Steps, AServerClockStep,
                         ::testing::Values(Step{"BackBy1s", 1000}, Step{"BackBy1h", 3600 * 1000},
                                           Step{"BackBy1d", 24LL * 3600 * 1000},
                                           Step{"BackBy1dPoweredOff", 24LL * 3600 * 1000, true},
                                           Step{"BackBy1week", 7 * 24LL * 3600 * 1000},
                                           Step{"ForwardBy2min", -120 * 1000},
                                           Step{"ForwardBy25h", -25LL * 3600 * 1000},
                                           Step{"ForwardBy25hPoweredOff", -25LL * 3600 * 1000, true}),
                         [](const ::testing::TestParamInfo<Step>& i) { return std::string(i.param.name); });

// What a chief's program meets while another workstation is held in its
// receipt, its mark committed: none of it lets the chief settle that live
// receipt, trying for longer than a stopped run takes; the workstation's
// lease stays and its close goes through, one receipt in all.
struct Meeting {
    const char* name;
    const char* leaseAtStart;  // the workstation's intervals (nullptr: the world's)
    std::function<void(World&)> then;
    int tries;
    std::vector<std::pair<std::string, std::string>> chiefEnv;
};
void PrintTo(const Meeting& m, std::ostream* os) { *os << m.name; }

class ALiveWorkstationsReceipt : public ::testing::TestWithParam<Meeting> {};

TEST_P(ALiveWorkstationsReceipt, IsNotSettledElsewhere) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const Meeting& m = GetParam();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    if (m.leaseAtStart) load::SetLease(w.db, m.leaseAtStart);
    Held held(w);
    load::Process& a = held.a;
    const std::string& hold = held.hold;
    if (m.then) m.then(w);
    load::Process chief = Chief(w, 2, "not-done", m.tries, m.chiefEnv);
    EXPECT_TRUE(Saw(chief, "outcome 3")) << chief.out;
    EXPECT_FALSE(Saw(chief, "shown")) << chief.out;
    EXPECT_EQ(w.Marks(), 1);
    EXPECT_EQ(w.db.rows("SELECT COUNT(*) FROM WORKSTATION_RUNS WHERE RUN_ID = (SELECT RUN_ID FROM RECEIPT_MARK)"),
              (test::Rows{{"1"}}))
        << "the live workstation's lease is gone";
    Touch(hold);
    ASSERT_EQ(load::Wait(a), 0) << a.out;
    EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"3"}}));
    EXPECT_EQ(Receipts({a.home, chief.home}).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Meetings, ALiveWorkstationsReceipt,
    ::testing::Values(
        // The tests' shortened lease in the chief's environment (a shell
        // profile left so): it still judges by the database's intervals.
        Meeting{"AShortLeaseSettingOnTheChiefsWorkstation", nullptr, nullptr, 10, {{"VORLANTO_LEASE_MS", "10,20,15,20"}}},
        // The intervals row written shorter while the workstation runs (an
        // administrator who wants a stopped terminal's receipt released
        // sooner), the chief's program started after that: the workstation
        // is judged by the intervals it holds to, which its row carries.
        // Tried for longer than two of its renewals, between which the
        // short intervals would count it stopped.
        Meeting{"AnIntervalsRowWrittenShorterLater", "5000,20000,15000,20000",
                [](World& w) {
                    load::SetLease(w.db, load::kQuickLease);
                    EXPECT_EQ(w.db.rows("SELECT RENEW_MS, FRESH_MS, FENCE_MS, RECEIPT_MS FROM WORKSTATION_RUNS WHERE "
                                        "RUN_ID = (SELECT RUN_ID FROM RECEIPT_MARK)"),
                              (test::Rows{{"5000", "20000", "15000", "20000"}}));
                },
                24, {}}),
    [](const ::testing::TestParamInfo<Meeting>& i) { return std::string(i.param.name); });

// A workstation's lease row deleted by hand while it is in the middle of
// its receipt: it goes on under a new run, and asks its register for
// nothing under the old one; a chief's way out on the old run's receipt is
// refused until his own clock has seen the row gone for as long as a
// stopped run takes by the workstation's intervals, also when the intervals
// row was written shorter before the chief's program started (the gone row
// no longer says the workstation's intervals; its connections do). One
// receipt in all.
struct Deletion {
    const char* name;
    const char* leaseAtStart;  // the workstation's intervals (nullptr: the world's)
    int earlyTries;            // well within the workstation's fresh + receipt
};
void PrintTo(const Deletion& d, std::ostream* os) { *os << d.name; }

class ARunsRowDeletedByHand : public ::testing::TestWithParam<Deletion> {};

TEST_P(ARunsRowDeletedByHand, KeepsItsReceiptFromTheWayOutForAStoppedRunsTime) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const Deletion& d = GetParam();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    if (d.leaseAtStart) load::SetLease(w.db, d.leaseAtStart);
    Held held(w);
    load::Process& a = held.a;
    const std::string& hold = held.hold;
    if (d.leaseAtStart) load::SetLease(w.db, load::kQuickLease);
    w.db.exec("DELETE FROM WORKSTATION_RUNS WHERE RUN_ID = (SELECT RUN_ID FROM RECEIPT_MARK)");
    load::Process early = Chief(w, 2, "not-done", d.earlyTries);
    EXPECT_TRUE(Saw(early, "outcome 3")) << early.out;
    EXPECT_FALSE(Saw(early, "shown")) << early.out;
    EXPECT_EQ(w.Marks(), 1);
    load::Process late = Chief(w, 3, "not-done", 60);
    EXPECT_TRUE(Saw(late, "outcome 2")) << late.out;
    EXPECT_EQ(w.Marks(), 0);
    Touch(hold);
    ASSERT_EQ(load::Wait(a), 0) << a.out;
    load::Process b = w.Task("close", 1, w.cashier, 0, {{}, Machine(w.root, "bbbb", "kassa-b")});
    ASSERT_EQ(load::Wait(b), 0) << b.out;
    EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"3"}}));
    EXPECT_EQ(Receipts({a.home, early.home, late.home, b.home}).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Deletions, ARunsRowDeletedByHand,
    ::testing::Values(
        // Four tries, well within fresh + receipt (load::kQuickStoppedMs) of the first.
        Deletion{"UnderTheWorldsIntervals", nullptr, 4},
        // Its fresh + receipt 12 s; the chief's own (the quick lease) 4 s,
        // which sixteen tries (7.5 s) outlast.
        Deletion{"AfterTheIntervalsRowWasWrittenShorter", "1000,6000,5000,6000", 16}),
    [](const ::testing::TestParamInfo<Deletion>& i) { return std::string(i.param.name); });

// This program's run on a test database, with a worker's connection joined.
struct OwnRun {
    test::TempDatabase db{test::TempDatabaseOptions::Server()};
    std::unique_ptr<db::Database> program, worker;

    void Begin() {
        program = db.attach();
        worker = db.attach();
        core::run::Begin(*program, "ws-own", "kassa-own");
        core::run::Join(*worker);
    }
    ~OwnRun() { core::run::End(); }
    bool Works(db::Database& d) {
        try {
            return test::TempDatabase::rows(d, "SELECT 1 FROM RDB$DATABASE") == test::Rows{{"1"}};
        } catch (const db::Error&) {
            return false;
        }
    }
    std::string Run() { return std::to_string(core::run::Current()); }
    test::Rows Tagged() {
        return db.rows("SELECT COUNT(*) FROM MON$CONTEXT_VARIABLES WHERE MON$VARIABLE_NAME = 'VORLANTO_RUN'");
    }
};

// The way out on a mark of this program's own run, and on the run it had
// before its lease went stale (its row gone, a new run begun; the worker's
// connection kept from before): none of its connections is ended.
TEST(TheWayOutOnThisProgramsOwnRuns, EndsNoneOfItsConnections) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    OwnRun r;
    load::SetLease(r.db, "200,2000,1500,2000");
    r.Begin();
    const std::int64_t first = core::run::Current();
    ASSERT_NE(first, 0);
    const test::Rows tagged = r.Tagged();
    const std::int64_t mine = std::stoll(test::TempDatabase::rows(*r.program, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE").at(0).at(0));
    EXPECT_TRUE(core::run::EndAttachments(*r.program, first, mine));
    EXPECT_TRUE(r.Works(*r.worker));
    EXPECT_EQ(r.Tagged(), tagged) << "the lease's own attachment was ended";

    r.db.exec("DELETE FROM WORKSTATION_RUNS WHERE RUN_ID = " + std::to_string(first));
    ASSERT_TRUE(Eventually([&] { return core::run::Current() != 0 && core::run::Current() != first; }));
    EXPECT_TRUE(core::run::EndAttachments(*r.program, first, std::nullopt));
    EXPECT_TRUE(r.Works(*r.worker));
    EXPECT_TRUE(r.Works(*r.program));
}

// Rows of WORKSTATION_LEASE that are no sound set: refused, said once in the
// program's log, the defaults used; the silence limit stays bounded.
TEST(AnOddIntervalsRow, IsRefusedAndSaidOnce) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    for (const char* row : {"1,2,2,1", "1000,2147483647,2147483646,1000", "5000,3600000,15000,60000",
                            "1000,2147483647,2147483647,2147483647"}) {
        SCOPED_TRACE(row);
        OwnRun r;
        load::SetLease(r.db, row);
        core::run::TakeLogLines();
        r.Begin();
        const core::run::Timing t = core::run::Times(), d;
        EXPECT_EQ(std::vector({t.renew, t.fresh, t.fence, t.receipt}), std::vector({d.renew, d.fresh, d.fence, d.receipt}));
        EXPECT_LE(core::run::SilenceLimit(), std::chrono::minutes(2));
        EXPECT_FALSE(core::run::FencedReason().empty());
        const std::vector<std::string> said = core::run::TakeLogLines();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("WORKSTATION_LEASE"), std::string::npos) << said[0];
        core::run::End();
        r.Begin();
        EXPECT_TRUE(core::run::TakeLogLines().empty()) << "said twice";
    }
}

// A run that cannot be made at the start (what its row's insert needs is
// locked by another attachment): the program is fenced and says why in its
// log; the lease's thread makes the run once the lock is gone.
TEST(ARunThatCannotBeMadeAtTheStart, IsFencedUntilTheLeasesThreadMakesIt) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    OwnRun r;
    load::SetLease(r.db, "200,2000,1500,2000");
    RunGate gate(r.db);
    core::run::TakeLogLines();
    r.Begin();
    EXPECT_EQ(core::run::Current(), 0);
    EXPECT_TRUE(core::run::Fenced());
    EXPECT_NE(core::run::FencedText().find("не смогло начать свою работу"), std::string::npos) << core::run::FencedText();
    const std::vector<std::string> said = core::run::TakeLogLines();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("не смогло начать свою работу"), std::string::npos) << said[0];
    gate.Open();
    ASSERT_TRUE(Eventually([] { return core::run::Current() != 0; }));
    EXPECT_FALSE(core::run::Fenced());
    EXPECT_EQ(r.db.rows("SELECT RENEW_MS, FRESH_MS, FENCE_MS, RECEIPT_MS FROM WORKSTATION_RUNS WHERE RUN_ID = " + r.Run()),
              (test::Rows{{"200", "2000", "1500", "2000"}}));
    EXPECT_TRUE(Eventually([&] {
        return std::stoi(r.db.rows("SELECT COUNT(*) FROM MON$CONTEXT_VARIABLES WHERE MON$VARIABLE_NAME = 'VORLANTO_RUN' "
                               "AND MON$VARIABLE_VALUE = '" + r.Run() + "'").at(0).at(0)) >= 2;
    })) << "the program's attachment did not join the run";
}

// A new run begun late, while the program's own attachment is outdated (an
// index another workstation made inactive) in the middle of a unit of its
// main thread: the lease's thread leaves that attachment to its own thread,
// which makes it again at its next statement and joins the new run then;
// the unit keeps its work.
TEST(ANewRunBegunLate, LeavesTheProgramsOutdatedAttachmentToItsOwnThread) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    OwnRun r;
    load::SetLease(r.db, "200,2000,1500,2000");
    r.db.exec("CREATE TABLE P (KOD BIGINT NOT NULL PRIMARY KEY, FIO VARCHAR(50), SUMMA INTEGER)");
    r.db.exec("CREATE INDEX P_FIO ON P (FIO)");
    r.db.exec("CREATE PROCEDURE BUMP (F VARCHAR(50)) AS BEGIN UPDATE P SET SUMMA = SUMMA + 1 WHERE FIO = :F; END");
    r.db.exec("INSERT INTO P VALUES (1, 'a', 0)");
    r.Begin();
    const std::int64_t first = core::run::Current();
    ASSERT_NE(first, 0);
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> remade{0}, remadeElsewhere{0};
    r.program->OnReconnect = [&](db::Database& d) {
        ++(std::this_thread::get_id() == mainThread ? remade : remadeElsewhere);
        core::run::Join(d);
    };
    auto bump = [&] {
        db::Transaction t(*r.program);
        t.StartTransaction();
        db::Query q(*r.program, t);
        q.SQL = {"EXECUTE PROCEDURE BUMP('a')"};
        q.ExecSQL();
        t.Commit();
    };
    bump();  // compiled on the index
    r.db.exec("ALTER INDEX P_FIO INACTIVE");
    db::Transaction unit(*r.program);
    unit.StartTransaction();
    db::Query w(*r.program, unit);
    w.SQL = {"INSERT INTO P VALUES (2, 'b', 0)"};
    w.ExecSQL();
    try {
        bump();
        ADD_FAILURE() << "the procedure ran on the outdated attachment";
    } catch (const db::Error& e) {
        ASSERT_TRUE(e.AttachmentOutdated()) << e.what();
    }

    r.db.exec("DELETE FROM WORKSTATION_RUNS WHERE RUN_ID = " + std::to_string(first));
    ASSERT_TRUE(Eventually([&] { return core::run::Current() != 0 && core::run::Current() != first; }));
    // A renewal of the new run: its beginning, the program's tag included, is over.
    ASSERT_TRUE(Eventually([&] {
        return r.db.rows("SELECT COUNT(*) FROM WORKSTATION_RUNS WHERE RENEWALS > 0 AND RUN_ID = " + r.Run()) ==
               test::Rows{{"1"}};
    }));
    EXPECT_EQ(remadeElsewhere, 0) << "made again on the lease's thread";
    EXPECT_EQ(remade, 0);
    w.Close();
    EXPECT_NO_THROW(unit.Commit()) << "the unit's work was rolled back from the lease's thread";
    EXPECT_EQ(r.db.rows("SELECT KOD FROM P ORDER BY KOD"), (test::Rows{{"1"}, {"2"}}));

    // Its next statement makes it again, on the new run.
    EXPECT_EQ(test::TempDatabase::rows(*r.program, "SELECT RDB$GET_CONTEXT('USER_SESSION', 'VORLANTO_RUN') FROM "
                                                   "RDB$DATABASE"),
              (test::Rows{{r.Run()}}));
    EXPECT_EQ(remade, 1);
    EXPECT_EQ(remadeElsewhere, 0);
    r.program->OnReconnect = nullptr;
    r.db.exec("ALTER INDEX P_FIO ACTIVE");
}

// A database whose lease rows outlived the numbering of its attachments (a
// backup and restore starts CURRENT_CONNECTION again): a new run's id is
// none of theirs, and the program runs with a lease.
TEST(ANewRunOnADatabaseWithKeptLeaseRows, TakesAnIdOfItsOwn) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    OwnRun r;
    r.db.exec("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 2000) DO BEGIN "
              "INSERT INTO WORKSTATION_RUNS (RUN_ID, WORKSTATION_ID, WORKSTATION_NAME, STARTED, RENEWED) "
              "VALUES (:I, 'old', 'old', CURRENT_TIMESTAMP, CURRENT_TIMESTAMP); I = I + 1; END END");
    r.Begin();
    ASSERT_NE(core::run::Current(), 0);
    EXPECT_EQ(r.db.rows("SELECT COUNT(*) FROM WORKSTATION_RUNS WHERE RUN_ID = " + r.Run()), (test::Rows{{"1"}}));
    EXPECT_EQ(r.db.rows("SELECT COUNT(*) FROM WORKSTATION_RUNS WHERE WORKSTATION_ID = 'ws-own'"), (test::Rows{{"1"}}));
}

// The computer sleeps: its boot clock goes on by the time it slept, its
// steady clock stands still, its renewals stop.
std::atomic<long long> g_sleptMs{0};
long long SleepingBootMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000 + g_sleptMs.load();
}
struct SleepingComputer {
    SleepingComputer() { core::run::UseBootClock(&SleepingBootMs); }
    ~SleepingComputer() {
        core::run::End();
        core::run::UseBootClock(nullptr);
        g_sleptMs = 0;
    }
    void Sleep(std::chrono::milliseconds slept) { g_sleptMs += slept.count(); }
};

// Two minutes asleep with an order window open: at the wake the program asks
// its register for no receipt (others may have counted it as stopped and
// settled its work), and its next renewal begins a new run instead of
// renewing the one others may have settled. (The renewal every 30 s, so
// that none comes between the wake and the close.)
TEST(AComputerThatSlept, AsksItsRegisterForNoReceiptAtTheWake) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    OwnRun r;
    SleepingComputer computer;
    load::SetLease(r.db, "30000,100000,90000,60000");
    r.Begin();
    const std::int64_t first = core::run::Current();
    ASSERT_NE(first, 0);
    EXPECT_FALSE(core::run::Fenced());
    const test::Rows renewals =
        r.db.rows("SELECT RENEWALS FROM WORKSTATION_RUNS WHERE RUN_ID = " + std::to_string(first));

    computer.Sleep(std::chrono::minutes(2));
    EXPECT_TRUE(core::run::Fenced()) << "the close pressed at the wake would ask the register";
    EXPECT_EQ(core::run::Current(), first);
    // A close refused now says what is known: no renewal failed, it is only
    // under way.
    EXPECT_EQ(core::run::FencedText(),
              "Чек не пробит: рабочее место ещё подтверждает серверу базы данных, что оно работает (так бывает в "
              "первые секунды после сна компьютера). Повторите закрытие через несколько секунд.");

    // The lease thread's next turn (its steady clock stood still).
    ASSERT_TRUE(Eventually([&] { return core::run::Current() != first; }));
    EXPECT_FALSE(core::run::Fenced());
    EXPECT_EQ(r.db.rows("SELECT RENEWALS FROM WORKSTATION_RUNS WHERE RUN_ID = " + std::to_string(first)), renewals)
        << "the run others may have settled was renewed after the wake";
}

// The close pressed the moment the computer wakes from a sleep longer than
// `fresh` with the order window open: the program confirms its connection
// with the server first (a new run), and the receipt goes through at the
// first try instead of the user being told there is no connection.
TEST(AComputerThatSlept, ClosesTheOrderPressedAtTheWake) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    // No renewal of its own comes between the wake and the close.
    load::SetLease(w.db, "30000,100000,90000,60000");
    load::StartOptions o{{}, Machine(w.root, "aaaa", "kassa-a")};
    o.env.emplace_back("VORLANTO_WS_SLEPT_MS", "120000");
    load::Process a = w.Task("close", 0, w.waiter, 0, o);
    ASSERT_EQ(load::Wait(a), 0) << a.out;
    EXPECT_EQ(load::Read(a.out).messages, std::vector<std::string>{}) << a.out;
    EXPECT_EQ(load::ClosedReceipts(a.home), 1);
    EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"3"}}));
    EXPECT_EQ(w.Marks(), 0);
}

// The server's clock set a day forward while this program's order window is
// open, then back again (a wrong date fixed): neither step refuses its
// mark, though the lease was last renewed, on the server's clock, a day
// before or a day after now; and at neither does it begin a new run, its
// own clock having seen its renewals hold. (The renewal every 30 s, so
// that none of its own comes between a step and the mark.)
TEST(AServerClockSetADayForwardAndBack, RefusesNeitherOfTheLiveHoldersMarks) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    OwnRun r;
    load::SetLease(r.db, "30000,100000,90000,60000");
    r.Begin();
    const std::int64_t run = core::run::Current();
    ASSERT_NE(run, 0);
    auto put = [&](std::int64_t order) {
        db::Transaction t(*r.program);
        t.Params = core::writer::WriteTransactionParams();
        t.StartTransaction();
        db::Query q(*r.program, t);
        try {
            core::receipt_mark::Put(q, order, {"ws-own", "kassa-own"}, 0, "");
        } catch (const core::receipt_mark::LeaseNotFresh& e) {
            t.Rollback();
            return std::string(e.what());
        }
        q.Close();
        t.Commit();
        return std::string();
    };
    struct Move {
        const char* name;
        const char* renewed;  // what the step makes of the lease's RENEWED against the server's time
        std::int64_t order;   // whose receipt is marked then
    };
    for (const Move& m : {Move{"forward by a day", "DATEADD(-1 DAY TO RENEWED)", 1},
                          Move{"back by a day", "DATEADD(1 DAY TO RENEWED)", 2}}) {
        SCOPED_TRACE(m.name);
        r.db.exec(std::string("UPDATE WORKSTATION_RUNS SET RENEWED = ") + m.renewed);
        EXPECT_FALSE(core::run::Fenced());
        EXPECT_EQ(put(m.order), "");
        EXPECT_EQ(core::run::Current(), run);
    }
    EXPECT_EQ(r.db.rows("SELECT KOD_ZAKAZ, RUN_ID FROM RECEIPT_MARK ORDER BY 1"),
              (test::Rows{{"1", r.Run()}, {"2", r.Run()}}));
}

// A run none of whose row is left while an attachment still names it: not
// stopped until this program's own clock has seen it gone for as long as a
// stopped run takes; ended once no attachment names it.
TEST(ARunWhoseRowIsGone, StopsOnTheObserversClockWhileItsAttachmentIsListed) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    OwnRun r;
    SleepingComputer computer;
    load::SetLease(r.db, "200,2000,1500,2000");
    r.Begin();
    auto other = r.db.attach();
    const std::int64_t gone = 4242424242;
    test::TempDatabase::rows(*other, "SELECT RDB$SET_CONTEXT('USER_SESSION', 'VORLANTO_RUN', '" +
                                         std::to_string(gone) + "') FROM RDB$DATABASE");
    using core::run::Stand;
    auto stand = [&] { return core::run::StandOf(*r.program, gone, std::nullopt).stand; };
    EXPECT_EQ(stand(), Stand::Running);
    computer.Sleep(std::chrono::milliseconds(2100));
    EXPECT_EQ(stand(), Stand::Stopping);
    computer.Sleep(std::chrono::milliseconds(1800));
    EXPECT_EQ(stand(), Stand::Stopping);
    computer.Sleep(std::chrono::milliseconds(200));
    EXPECT_EQ(stand(), Stand::Stopped);
    other->Close();
    EXPECT_EQ(core::run::StandOf(*r.program, gone + 1, std::nullopt).stand, Stand::Stopped);
}

// A run's row with intervals written by hand past any sound set (a receipt
// of 2^63 - 1 ms), renewed an hour ago by the server's clock while an
// attachment names it: stopping to a program that has just seen it, not
// stopped at once by a sum that overflows.
TEST(ARunsRowWithOddIntervals, IsNotStoppedByASumThatOverflows) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    OwnRun r;
    load::SetLease(r.db, "200,2000,1500,2000");
    r.Begin();
    auto other = r.db.attach();
    const std::string odd = "4343434343";
    test::TempDatabase::rows(*other, "SELECT RDB$SET_CONTEXT('USER_SESSION', 'VORLANTO_RUN', '" + odd +
                                         "') FROM RDB$DATABASE");
    r.db.exec("INSERT INTO WORKSTATION_RUNS (RUN_ID, WORKSTATION_ID, WORKSTATION_NAME, STARTED, RENEWED, RENEWALS, "
              "RENEW_MS, FRESH_MS, FENCE_MS, RECEIPT_MS) VALUES (" + odd + ", 'odd', 'odd', DATEADD(-1 HOUR TO "
              "CURRENT_TIMESTAMP), DATEADD(-1 HOUR TO CURRENT_TIMESTAMP), 7, 200, 2000, 1500, 9223372036854775807)");
    const core::run::Standing s = core::run::StandOf(*r.program, std::stoll(odd), std::nullopt);
    EXPECT_EQ(s.stand, core::run::Stand::Stopping);
    EXPECT_GT(s.waitSeconds, 0);
}

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) { return load::TestMain(argc, argv); }
