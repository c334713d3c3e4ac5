// A receipt mark while the workstation that made it is still at work, and a
// close or settlement that fails after its mark. OS processes of the program
// on the Firebird server, held at known points by files the test makes.
//
// The way out: workstation A, dead once after its mark, comes back and is
// held right after its register closed the receipt (its order's row locked,
// its close uncommitted). A shift chief whose window was already showing
// answers either way, and another opens the way out: both are refused at
// once, naming A; then A finishes, or dies and finishes when it is back.
// One receipt in all the journals every time.
//
// A failure after the mark: A is held between its mark's commit and the
// unit that asks its register, and that unit then fails (the order's row held
// by another attachment past the writer's retries, a database error). Where
// the register was not asked the mark goes and another workstation closes the
// order at once; where it was, the mark stays and only A finishes.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/RecordWriter.h"
#include "platform/shell/lsan_suppressions.h"
#include "tests/orders/workstations/receipt_mark_world.h"
#include "tests/support/firebird_env.h"

namespace {

namespace fs = std::filesystem;
using namespace marktest;

// The settlement's question before it settles, and what its list says once
// the order is settled.
const std::string kSettleQuestion =
    "Вы уверены что хотите закрыть отложенный платёж лицевого счёта \"Иванов\" на сумму 190,00 ?";
const char* const kNoneLeft = "Нет отложенных платежей !!!";

// What a workstation that closes ("close") or settles ("settle") the order
// is told: the settlement asks first.
std::string Told(const char* first, const std::vector<std::string>& said) {
    std::string all = std::string(first) == "settle" ? kSettleQuestion + "\n" : std::string();
    return all + Join(said);
}

// TForm_ReceiptMark::Outcome::Refused, as the way-out task writes it.
const char* const kRefusedOutcome = "outcome 3";

load::StartOptions With(load::StartOptions o, std::vector<std::pair<std::string, std::string>> more) {
    o.env.insert(o.env.end(), more.begin(), more.end());
    return o;
}

// ------------------------------------------------------------------ the way out while A is at work

struct Moment {
    std::string name;
    const char* first;   // A's: "close" an open order, "settle" a deferred one
    bool killed;         // A dies right after CloseCheck; else it finishes
    const char* answer;  // the chief's: "done" or "not-done"
};

void PrintTo(const Moment& m, std::ostream* os) { *os << m.name; }

class TheWayOutDuringAReceipt : public ::testing::TestWithParam<Moment> {};

// The process has a statement waiting for a row's lock (active, and one
// that locks): what a way out that waits for the order's row would do.
bool WaitingForALock(World& w, const load::Process& p) {
    return w.db.rows("SELECT COUNT(*) FROM MON$STATEMENTS S JOIN MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID = "
                     "S.MON$ATTACHMENT_ID WHERE A.MON$REMOTE_PID = " + std::to_string(p.pid) +
                     " AND S.MON$STATE = 1 AND S.MON$SQL_TEXT CONTAINING 'WITH LOCK'") != test::Rows{{"0"}};
}

TEST_P(TheWayOutDuringAReceipt, IsRefusedAtOnceAndLeavesOneReceipt) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const Moment& m = GetParam();
    const bool settle = std::string(m.first) == "settle";
    World w(settle);
    ASSERT_FALSE(w.root.empty());
    const load::StartOptions a{{}, Machine(w.root, "aaaa", "kassa-a")};

    // A once: dead after its mark, before its register was asked.
    load::Process procA = w.Task(m.first, 0, w.waiter, 0, With(a, {{"VORLANTO_WS_KILL_BEFORE", "DeviceEnabled"}}));
    ASSERT_EQ(load::Wait(procA), -SIGKILL) << procA.out;
    ASSERT_TRUE(w.MarkersStopped());
    ASSERT_EQ(w.Marks(), 1);
    const test::Rows before = w.State();
    const std::string where = "kassa-a " + procA.home;

    // A chief's window shows that mark and waits for the answer.
    const std::string chiefGo = w.root + "/chief-go";
    load::Process chief = w.Task("way-out", 2, w.chief, 0,
                                 With({{}, Machine(w.root, "cccc", "kassa-c")},
                                      {{"VORLANTO_WS_ANSWER", m.answer}, {"VORLANTO_WS_GO", chiefGo}}));
    ASSERT_TRUE(Eventually([&] { return fs::exists(chiefGo + ".shown"); })) << chief.out;

    // A back, held in its receipt right after CloseCheck.
    const std::string aGo = w.root + "/a-go";
    std::vector<std::pair<std::string, std::string>> held{{"VORLANTO_WS_HOLD_AFTER", "CloseCheck:" + aGo}};
    if (m.killed) held.emplace_back("VORLANTO_WS_KILL_AFTER", "CloseCheck");
    procA = w.Task(m.first, 0, w.waiter, 0, With(a, held));
    ASSERT_TRUE(Eventually([&] { return fs::exists(aGo + ".held"); })) << procA.out;
    ASSERT_EQ(load::ClosedReceipts(procA.home), 1);

    // Another chief opens the way out now: refused before the window.
    load::Process other = w.Task("way-out", 3, w.chief, 0,
                                 With({{}, Machine(w.root, "dddd", "kassa-d")}, {{"VORLANTO_WS_ANSWER", m.answer}}));
    ASSERT_EQ(load::Wait(other), 0) << other.out;
    EXPECT_EQ(Join(load::Read(other.out).messages), InProgress(where) + "\n");
    EXPECT_FALSE(Saw(other, "shown")) << "no window while A is at work";
    EXPECT_TRUE(Saw(other, kRefusedOutcome));

    // The first chief answers. A lets go of the order once that answer has
    // come back, or as soon as it waits for the order's row.
    Touch(chiefGo);
    ASSERT_TRUE(Eventually([&] { return Saw(chief, kRefusedOutcome) || WaitingForALock(w, chief); })) << chief.out;
    Touch(aGo);
    ASSERT_EQ(load::Wait(chief), 0) << chief.out;
    EXPECT_EQ(Join(load::Read(chief.out).messages), InProgress(where) + "\n");
    EXPECT_TRUE(Saw(chief, kRefusedOutcome));
    // A finishes; or it dies, another workstation is refused the order, and
    // A finishes when it is back.
    EXPECT_EQ(load::Wait(procA), m.killed ? -SIGKILL : 0) << procA.out;
    std::vector<std::string> homes{procA.home, chief.home, other.home};
    if (m.killed) {
        ASSERT_TRUE(w.MarkersStopped());
        EXPECT_EQ(w.State(), before);
        EXPECT_EQ(w.Marks(), 1);
        load::Process b = w.Task(m.first, 1, w.cashier, 0, {{}, Machine(w.root, "bbbb", "kassa-b")});
        ASSERT_EQ(load::Wait(b), 0) << b.out;
        EXPECT_EQ(Join(load::Read(b.out).messages), Told(m.first, {Refusal(where)}));
        homes.push_back(b.home);
        procA = w.Task(m.first, 0, w.waiter, 0, a);
        ASSERT_EQ(load::Wait(procA), 0) << procA.out;
    }
    EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{settle ? "4" : "3"}}));
    EXPECT_EQ(w.Marks(), 0);
    const std::vector<test::KeptReceipt> receipts = Receipts(homes);
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[0].total, "190.00");
    // Neither chief's answer left a trace.
    EXPECT_EQ(w.db.rows("SELECT COUNT(*) FROM MY_LOG WHERE TEXT CONTAINING 'по журналу его кассы'"),
              (test::Rows{{"0"}}));
}

std::vector<Moment> Moments() {
    std::vector<Moment> all;
    for (const char* first : {"close", "settle"})
        for (bool killed : {true, false})
            for (const char* answer : {"done", "not-done"})
                all.push_back({std::string(first) + (killed ? "KilledAfterCloseCheck" : "Finishing") +
                                   (std::string(answer) == "done" ? "AnsweredDone" : "AnsweredNotDone"),
                               first, killed, answer});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Moments, TheWayOutDuringAReceipt, ::testing::ValuesIn(Moments()),
                         [](const ::testing::TestParamInfo<Moment>& i) { return i.param.name; });

// ------------------------------------------------------------------ two chiefs at once

// Two chiefs answer for a dead workstation's receipt at once: the one whose
// answer holds the order settles it; the other is told that the order is
// being settled on another workstation (not that a receipt is being printed
// on the dead one), and its answer is not carried out. One receipt.
TEST(TwoChiefsAtOnce, TheOneWhoseAnswerWaitsIsToldTheOrderIsBeingSettledElsewhere) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    load::Process procA = w.Task("close", 0, w.waiter, 0,
                                 With({{}, Machine(w.root, "aaaa", "kassa-a")}, {{"VORLANTO_WS_KILL_AFTER", "CloseCheck"}}));
    ASSERT_EQ(load::Wait(procA), -SIGKILL) << procA.out;
    ASSERT_TRUE(w.MarkersStopped());
    ASSERT_EQ(w.Marks(), 1);
    ASSERT_EQ(load::ClosedReceipts(procA.home), 1);

    // The first chief's answer holds the order's row.
    const std::string hold = w.root + "/first-chief";
    load::Process first = w.Task("way-out", 2, w.chief, 0,
                                 With({{}, Machine(w.root, "cccc", "kassa-c")},
                                      {{"VORLANTO_WS_ANSWER", "done"}, {"VORLANTO_WAYOUT_HOLD", hold}}));
    ASSERT_TRUE(Eventually([&] { return fs::exists(hold + ".held"); })) << first.out;
    load::Process second = w.Task("way-out", 3, w.chief, 0,
                                  With({{}, Machine(w.root, "dddd", "kassa-d")}, {{"VORLANTO_WS_ANSWER", "not-done"}}));
    ASSERT_EQ(load::Wait(second), 0) << second.out;
    EXPECT_TRUE(Saw(second, "shown")) << second.out;
    EXPECT_TRUE(Saw(second, kRefusedOutcome)) << second.out;
    EXPECT_EQ(load::Read(second.out).messages,
              std::vector<std::string>{"Заказ № 1 сейчас разбирают или изменяют на другом рабочем месте. Дождитесь, "
                                       "пока там закончат, и откройте его снова."});

    Touch(hold);
    ASSERT_EQ(load::Wait(first), 0) << first.out;
    EXPECT_TRUE(Saw(first, "outcome 1")) << first.out;
    EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"3"}}));
    EXPECT_EQ(w.Marks(), 0);
    EXPECT_EQ(w.db.rows("SELECT COUNT(*) FROM MY_LOG WHERE TEXT CONTAINING 'по журналу его кассы'"),
              (test::Rows{{"1"}}));
    EXPECT_EQ(Receipts({procA.home, first.home, second.home}).size(), 1u);
}

// ------------------------------------------------------------------ a failure after the mark

struct Failure {
    std::string name;
    const char* first;  // "close" or "settle"
    enum Fault {
        OrderHeld,    // another attachment holds the order's row past the writer's retries
        AuditLine,    // the close's audit line (before its receipt) fails: its key is taken
        OrderClosed,  // CLOSE_ZAKAZ's change of the order (after the receipt) fails
    } fault;
    bool registerAsked;
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class AFailureAfterTheMark : public ::testing::TestWithParam<Failure> {};

TEST_P(AFailureAfterTheMark, LeavesAMarkOnlyWhereTheRegisterWasAsked) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const Failure& f = GetParam();
    const bool settle = std::string(f.first) == "settle";
    World w(settle);
    ASSERT_FALSE(w.root.empty());
    const test::Rows before = w.State();
    const std::string hold = w.root + "/hold";
    const load::StartOptions a{{}, Machine(w.root, "aaaa", "kassa-a")};

    // A, held with its mark committed and its register not yet asked.
    load::Process procA = w.Task(f.first, 0, w.waiter, 0, With(a, {{"VORLANTO_RECEIPT_HOLD", hold}}));
    ASSERT_TRUE(Eventually([&] { return w.Marks() == 1; })) << procA.out;

    std::unique_ptr<db::Database> other;
    std::unique_ptr<db::Transaction> holding;
    if (f.fault == Failure::OrderHeld) {
        other = w.db.attach();
        holding = std::make_unique<db::Transaction>(*other);
        holding->Params = {"write", "read_committed", "rec_version", "nowait"};
        holding->StartTransaction();
        db::Query q(*other, *holding);
        q.SQL = {"SELECT KOD FROM ZAKAZ WHERE KOD = " + w.order + " WITH LOCK"};
        q.Open();
        q.Close();
    } else if (f.fault == Failure::AuditLine) {
        // The keys the next audit lines will draw, taken: A's statement was
        // prepared before any trigger the test could add now.
        const std::int64_t next = std::stoll(w.db.rows("SELECT GEN_ID(MY_GEN, 0) FROM RDB$DATABASE").at(0).at(0)) + 1;
        for (std::int64_t k = next; k < next + 10; ++k)
            w.db.exec("INSERT INTO MY_LOG (KOD, ARM, TEXT) VALUES (" + std::to_string(k) + ", 'test', 'test fault')");
    } else {
        w.db.exec("CREATE EXCEPTION TEST_FAULT 'test fault'");
        w.db.exec("CREATE TRIGGER TEST_FAULT FOR ZAKAZ BEFORE UPDATE AS BEGIN IF (NEW.STATUS <> OLD.STATUS) THEN "
                  "EXCEPTION TEST_FAULT; END");
    }
    Touch(hold);
    const int exit = load::Wait(procA);
    const std::vector<std::string> seen = load::Read(procA.out).messages;
    if (holding) holding->Rollback();
    holding.reset();
    other.reset();
    if (f.fault == Failure::AuditLine) {
        w.db.exec("DELETE FROM MY_LOG WHERE ARM = 'test'");
    } else if (f.fault == Failure::OrderClosed) {
        w.db.exec("DROP TRIGGER TEST_FAULT");
        w.db.exec("DROP EXCEPTION TEST_FAULT");
    }

    // A told of the failure as ever; the order as it was.
    if (f.fault == Failure::OrderHeld) {
        EXPECT_EQ(exit, 0) << procA.out;
        EXPECT_EQ(Join(seen), Told(f.first, {core::writer::kBusyText}));
    } else {
        // The database's error, as far as the test's process reports it.
        EXPECT_NE(exit, 0);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().rfind("failed: ", 0), 0u) << Join(seen);
        EXPECT_NE(seen.back().find(f.fault == Failure::AuditLine ? "PK_MY_LOG" : "test fault"), std::string::npos)
            << Join(seen);
    }
    EXPECT_EQ(w.State(), before);
    EXPECT_EQ(load::ClosedReceipts(procA.home), f.registerAsked ? 1 : 0);
    EXPECT_EQ(w.Marks(), f.registerAsked ? 1 : 0);

    // B at once: it closes the order itself where A's register was not
    // asked; else it is refused, and A finishes without a second receipt.
    load::Process procB = w.Task(f.first, 1, w.cashier, 0, {{}, Machine(w.root, "bbbb", "kassa-b")});
    ASSERT_EQ(load::Wait(procB), 0) << procB.out;
    if (f.registerAsked) {
        EXPECT_EQ(Join(load::Read(procB.out).messages), Told(f.first, {Refusal("kassa-a " + procA.home)}));
        EXPECT_EQ(w.State(), before);
        procA = w.Task(f.first, 0, w.waiter, 0, a);
        ASSERT_EQ(load::Wait(procA), 0) << procA.out;
    } else {
        EXPECT_EQ(Join(load::Read(procB.out).messages), settle ? Told(f.first, {kNoneLeft}) : "");
    }
    EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{settle ? "4" : "3"}}));
    EXPECT_EQ(w.Marks(), 0);
    const std::vector<test::KeptReceipt> receipts = Receipts({procA.home, procB.home});
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[0].total, "190.00");
    EXPECT_EQ(load::ClosedReceipts(f.registerAsked ? procA.home : procB.home), 1);
}

INSTANTIATE_TEST_SUITE_P(Failures, AFailureAfterTheMark,
                         ::testing::Values(Failure{"CloseLosesTheOrdersLock", "close", Failure::OrderHeld, false},
                                           Failure{"SettlementLosesTheOrdersLock", "settle", Failure::OrderHeld, false},
                                           Failure{"ClosesAuditLineFails", "close", Failure::AuditLine, false},
                                           Failure{"CloseFailsAfterItsReceipt", "close", Failure::OrderClosed, true},
                                           Failure{"SettlementFailsAfterItsReceipt", "settle", Failure::OrderClosed,
                                                   true}),
                         [](const ::testing::TestParamInfo<Failure>& i) { return i.param.name; });

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) { return load::TestMain(argc, argv); }
