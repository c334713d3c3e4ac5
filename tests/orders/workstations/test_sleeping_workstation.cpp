// A workstation whose computer sleeps (its process stopped) at a moment of
// an order's receipt for longer than others take to count it as stopped
// for longer than a receipt takes (load::kQuickLease), while a shift chief
// at another workstation tries the way out every half second. At the wake
// its program asks its register for no receipt that may have been settled
// elsewhere meanwhile: one receipt in all the journals, the order closed
// once with its sums, no mark left.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/ReceiptMark.h"
#include "platform/db/database.h"
#include "platform/shell/lsan_suppressions.h"
#include "tests/orders/workstations/receipt_mark_world.h"
#include "tests/support/firebird_env.h"

namespace {

namespace fs = std::filesystem;
using namespace marktest;

// When the test wakes the computer.
enum class Wake {
    Stopped,   // the server has heard nothing from it for longer than a receipt takes
    Settled,   // the chief has settled its receipt
    Reclosed,  // and another workstation has closed the order with its own receipt
};

struct Moment {
    const char* name;
    // The variable that holds A at the moment, and what comes before the
    // hold's file in its value ("CloseCheck:" for a hold in the driver).
    const char* variable;
    const char* member;
    const char* answer;  // the chief's, by A's register's journal
    Wake wake;
    // The hold let go only once A's lease thread has begun a new run after
    // the wake; else with the wake itself.
    bool newRunFirst;
    // What A's first try may tell: F the fence's refusal, S that its
    // receipt was settled elsewhere, C that its connection was ended (once
    // its register is done: the order was closed elsewhere meanwhile).
    const char* told;
    bool mustTell;
};
void PrintTo(const Moment& m, std::ostream* os) { *os << m.name; }

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The boxes a process showed before its first try ended ("waiting").
std::vector<std::string> FirstTold(const load::Process& p) {
    std::vector<std::string> told;
    std::ifstream in(p.out);
    for (std::string l; std::getline(in, l) && l != "waiting";)
        if (StartsWith(l, "msg ")) told.push_back(l.substr(4));
    return told;
}

// Which of A's answers a box is (Moment::told), '?' for none of them.
char Kind(const std::string& m) {
    // The lease's fence of the test's intervals (load::kQuickLease: 2 s).
    if (StartsWith(m, "Чек не пробит: рабочее место 2 с и дольше не может подтвердить серверу базы данных")) return 'F';
    // The same while its first renewal after the wake is under way.
    if (StartsWith(m, "Чек не пробит: рабочее место ещё подтверждает серверу базы данных")) return 'F';
    if (m == core::receipt_mark::SettledMeanwhileText("1")) return 'S';
    if (StartsWith(m, db::Database::ConnectionLostText)) return 'C';
    return '?';
}

// What the chief may be told besides the window: A's receipt may still be
// going through, and after it is settled or finished there is none.
bool ChiefMessageSensible(const std::string& m) {
    return StartsWith(m, "Рабочее место «kassa-a ") || StartsWith(m, "Чек заказа № 1 сейчас пробивается") ||
           m == "У этого заказа нет незавершённого чека." ||
           m == "Отметка о чеке заказа № 1 снята. Закройте заказ как обычно." ||
           m == "Заказ или его незавершённый чек изменились на другом рабочем месте. Ничего не изменено." ||
           StartsWith(m, "Заказ № 1 ");
}

class AComputerAsleep : public ::testing::TestWithParam<Moment> {};

TEST_P(AComputerAsleep, PrintsNoReceiptSettledElsewhereAtTheWake) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const Moment& m = GetParam();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    const std::string hold = w.root + "/a-hold", again = w.root + "/a-again";
    const bool beforeTheClose = std::string(m.variable) == "VORLANTO_WS_BEFORE";

    load::StartOptions o{{}, Machine(w.root, "aaaa", "kassa-a")};
    o.env.insert(o.env.end(), {{m.variable, std::string(m.member) + hold},
                               {"VORLANTO_WS_AGAIN", again},
                               {"VORLANTO_FISCAL_DELAY_MS", "300"}});
    load::Process a = w.Task("close", 0, w.waiter, 0, o);
    Reaped reapedA(a);
    ASSERT_TRUE(Eventually([&] { return beforeTheClose ? Saw(a, "ready") : fs::exists(hold + ".held"); })) << load::Output(a);
    const std::string runsOfA = "SELECT RUN_ID FROM WORKSTATION_RUNS WHERE WORKSTATION_NAME STARTING WITH 'kassa-a '";
    const test::Rows before = w.db.rows(runsOfA);
    ASSERT_EQ(before.size(), 1u);
    const std::string run = before[0][0];
    ASSERT_EQ(w.Marks(), beforeTheClose ? 0 : 1);

    // The computer sleeps; a chief at another workstation tries the way out.
    ASSERT_EQ(::kill(a.pid, SIGSTOP), 0);
    load::StartOptions c{{}, Machine(w.root, "cc", "kassa-c")};
    c.env.insert(c.env.end(), {{"VORLANTO_WS_ANSWER", m.answer}, {"VORLANTO_WS_TRIES", "30"}});
    load::Process chief = w.Task("way-out", 2, w.chief, 0, c);
    Reaped reapedChief(chief);
    std::vector<std::string> homes{a.home, chief.home};
    if (m.wake == Wake::Stopped) {
        ASSERT_TRUE(load::RunsStopped(w.db, run));
    } else {
        const std::string settled = std::string("outcome ") + (std::string(m.answer) == "done" ? "1" : "2");
        ASSERT_TRUE(Eventually([&] { return Saw(chief, settled); })) << load::Output(chief);
        EXPECT_EQ(w.Marks(), 0);
    }
    if (m.wake == Wake::Reclosed) {
        load::Process b = w.Task("close", 1, w.cashier, 0, {{}, Machine(w.root, "bbbb", "kassa-b")});
        ASSERT_EQ(load::Wait(b), 0) << load::Output(b);
        EXPECT_EQ(load::ClosedReceipts(b.home), 1);
        homes.push_back(b.home);
    }

    // The wake; where the close was not yet pressed, it is pressed then.
    const std::string newRun = runsOfA + " AND RUN_ID <> " + run;
    if (!m.newRunFirst) Touch(hold);
    ASSERT_EQ(::kill(a.pid, SIGCONT), 0);
    if (m.newRunFirst) {
        // Its lease thread's turn after the wake begins the new run; the old
        // run's count may move first, by a renewal the sleep caught on its way.
        ASSERT_TRUE(Eventually([&] { return w.db.rows(newRun).size() == 1; }))
            << "no new run at the wake\n" << load::Output(a);
        Touch(hold);
    }
    ASSERT_TRUE(Eventually([&] { return Saw(a, "waiting"); })) << load::Output(a);
    const std::vector<std::string> told = FirstTold(a);
    const int printedFirst = load::ClosedReceipts(a.home);
    // A second try, as the user makes one after a refusal, once A's lease
    // holds again: the wake begins a new run, and a try before that run's
    // first renewal is fenced like the first.
    ASSERT_TRUE(Eventually([&] { return w.db.rows(newRun + " AND RENEWALS > 0").size() == 1; })) << load::Output(a);
    Touch(again);
    ASSERT_EQ(load::Wait(a), 0) << load::Output(a);
    ASSERT_EQ(load::Wait(chief), 0) << load::Output(chief);

    const std::vector<test::KeptReceipt> receipts = Receipts(homes);
    ASSERT_EQ(receipts.size(), 1u) << load::Output(a) << load::Output(chief);
    const test::KeptReceipt expected = w.AsReceipt();
    EXPECT_EQ(receipts[0].items, expected.items);
    EXPECT_EQ(receipts[0].total, expected.total);
    EXPECT_EQ(w.db.rows("SELECT STATUS, SUMMA, KASSA FROM ZAKAZ WHERE KOD = " + w.order),
              (test::Rows{{"3", "190", "190"}}));
    EXPECT_EQ(w.db.rows("SELECT COUNT(*) FROM MY_LOG WHERE TEXT STARTING WITH 'Закрыт заказ № 1'"),
              (test::Rows{{"1"}}));
    EXPECT_EQ(w.Marks(), 0);

    // Never both: a mark settled by the chief is one A printed nothing for.
    EXPECT_FALSE(Saw(chief, "outcome 2") && printedFirst > 0) << load::Output(a) << load::Output(chief);
    for (const std::string& said : load::Read(chief.out).messages) EXPECT_TRUE(ChiefMessageSensible(said)) << said;
    if (beforeTheClose) {
        EXPECT_FALSE(Saw(chief, "shown")) << load::Output(chief);
    }
    // A is refused, told its receipt was settled, or goes through.
    if (m.mustTell) {
        EXPECT_FALSE(told.empty()) << load::Output(a);
    }
    for (const std::string& said : told) EXPECT_NE(std::string(m.told).find(Kind(said)), std::string::npos) << said;
    if (m.wake == Wake::Reclosed) {
        EXPECT_EQ(printedFirst, 0) << load::Output(a);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, AComputerAsleep,
    ::testing::Values(
        Moment{"BeforeTheClose", "VORLANTO_WS_BEFORE", "", "not-done", Wake::Stopped, false, "F", false},
        Moment{"AfterTheMark", "VORLANTO_RECEIPT_HOLD", "", "not-done", Wake::Stopped, true, "FSC", false},
        Moment{"TheOrderClaimed", "VORLANTO_RECEIPT_CLAIMED_HOLD", "", "not-done", Wake::Reclosed, true, "F", true},
        // The simulator is stopped with A: its tape shows the receipt only
        // once A goes on, as a register does that A's computer had asked.
        Moment{"InCloseCheck", "VORLANTO_WS_HOLD_BEFORE", "CloseCheck:", "done", Wake::Settled, false, "C", true},
        Moment{"AfterCloseCheck", "VORLANTO_WS_HOLD_AFTER", "CloseCheck:", "done", Wake::Settled, false, "C", true}),
    [](const ::testing::TestParamInfo<Moment>& i) { return std::string(i.param.name); });

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) { return load::TestMain(argc, argv); }
