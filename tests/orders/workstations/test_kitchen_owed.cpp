// The kitchen tickets of a paid order when the program that finished it
// dies after the commit and before its tickets: OS processes of the program
// on the Firebird server, with automatic kitchen printing at close and
// section 1 on a serial printer (a pseudo-terminal the test reads).
//
// A finishes the order (its close, a deferred payment's settlement, or
// «Чек пробит» in the unfinished-receipt window) and prints the tickets
// itself, then B starts; or A is killed once it has taken the owed sending,
// its tickets not yet printed, and two programs start, B and C: at once; C
// while B is printing; C after B is done; or C after B died in the same
// place. The kitchen gets the order's dishes once.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/KitchenDue.h"
#include "core/ShiftCloseBlocks.h"
#include "platform/shell/lsan_suppressions.h"
#include "tests/orders/workstations/kitchen_printer.h"
#include "tests/orders/workstations/receipt_mark_world.h"
#include "tests/support/firebird_env.h"

namespace {

namespace fs = std::filesystem;
using namespace marktest;

struct Path {
    std::string name;
    const char* task;  // what finishes the order: "close", "settle", "way-out"
    bool deferred;     // the order is a deferred payment
    // Its receipt was begun before and left unfinished: A died after its
    // register closed it and finishes the order when it is back ("return"),
    // or another workstation died before its register was asked and a
    // shift chief settles it ("way-out").
    const char* before = nullptr;
};

enum class Moment {
    FinisherLives,    // nobody dies: A sends them itself, and B starts after it
    AtOnce,           // B and C start together
    WhileBPrints,     // C starts while B holds the order, its tickets not yet printed
    AfterBIsDone,     // C starts once B has ended
    AfterBDied,       // B dies where A died; then C starts
};

struct Case {
    Path path;
    Moment moment;
    std::string name;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

load::StartOptions With(load::StartOptions o, std::vector<std::pair<std::string, std::string>> more) {
    o.env.insert(o.env.end(), more.begin(), more.end());
    return o;
}

class OwedKitchenTickets : public ::testing::TestWithParam<Case> {};

TEST_P(OwedKitchenTickets, ReachTheKitchenOnce) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const Case& c = GetParam();
    World w(c.path.deferred);
    ASSERT_FALSE(w.root.empty());
    PtyPair pty;
    const std::pair<std::string, std::string> kitchen{"VORLANTO_WS_KITCHEN_PORT", pty.slave()};
    auto owed = [&] { return w.db.rows("SELECT COUNT(*) FROM KITCHEN_DUE"); };
    auto sent = [&] { return w.db.rows("SELECT PRINT_SECTION FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + w.order + " ORDER BY KOD"); };
    // A process held once it has taken the order's sending.
    auto held = [&](const std::string& task, int index, std::int64_t person, const std::string& id,
                    const std::string& hold) {
        load::Process p = w.Task(task, index, person, 0,
                                 With({{}, Machine(w.root, id, "kassa-" + id)},
                                      {kitchen, {"VORLANTO_KITCHEN_HOLD", hold}, {"VORLANTO_WS_ANSWER", "done"}}));
        EXPECT_TRUE(Eventually([&] { return fs::exists(hold + ".held"); })) << p.out;
        return p;
    };
    auto kill = [&](load::Process& p) {
        ::kill(p.pid, SIGKILL);
        EXPECT_EQ(load::Wait(p), -SIGKILL) << p.out;
    };

    if (c.path.before) {
        const bool back = std::string(c.path.before) == "return";
        load::Process dead =
            w.Task(c.path.deferred ? "settle" : "close", back ? 0 : 5, w.waiter, 0,
                   With({{}, Machine(w.root, back ? "aaaa" : "eeee", back ? "kassa-aaaa" : "kassa-e")},
                        {kitchen, back ? std::pair<std::string, std::string>{"VORLANTO_WS_KILL_AFTER", "CloseCheck"}
                                       : std::pair<std::string, std::string>{"VORLANTO_WS_KILL_BEFORE", "DeviceEnabled"}}));
        ASSERT_EQ(load::Wait(dead), -SIGKILL) << dead.out;
        // Another workstation's chief settles it once it may.
        if (!back) {
            ASSERT_TRUE(w.MarkersStopped());
        }
        ASSERT_EQ(w.Marks(), 1);
        EXPECT_EQ(Count(Drain(pty), "N1 "), 0);
    }
    const std::int64_t finisher = std::string(c.path.task) == "way-out" ? w.chief : w.waiter;
    std::string bytes;
    if (c.moment == Moment::FinisherLives) {
        load::Process a = w.Task(c.path.task, 0, finisher, 0,
                                 With({{}, Machine(w.root, "aaaa", "kassa-aaaa")}, {kitchen, {"VORLANTO_WS_ANSWER", "done"}}));
        EXPECT_EQ(load::Wait(a), 0) << a.out;
        // What the settlement asks (its first life, killed, asked too).
        const std::string question =
            "Вы уверены что хотите закрыть отложенный платёж лицевого счёта \"Иванов\" на сумму 190,00 ?\n";
        std::string said;
        if (std::string(c.path.task) == "settle")
            said = (c.path.before ? question : "") + question + "Нет отложенных платежей !!!\n";
        EXPECT_EQ(Join(load::Read(a.out).messages), said);
        bytes = Drain(pty);
        EXPECT_EQ(Count(bytes, "N1 "), 1) << bytes;
        EXPECT_EQ(owed(), (test::Rows{{"0"}}));
    } else {
        load::Process a = held(c.path.task, 0, finisher, "aaaa", w.root + "/a-hold");
        kill(a);
        EXPECT_EQ(owed(), (test::Rows{{"1"}}));
        EXPECT_EQ(sent(), (test::Rows{{"0"}, {"0"}}));
        bytes = Drain(pty);
        EXPECT_EQ(Count(bytes, "N1 "), 0) << bytes;
    }
    EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order),
              (test::Rows{{c.path.deferred ? "4" : "3"}}));

    const load::StartOptions b{{}, Machine(w.root, "bbbb", "kassa-b")};
    const load::StartOptions cc{{}, Machine(w.root, "cccc", "kassa-c")};
    auto start = [&](int index, const load::StartOptions& o) { return w.Task("start", index, w.cashier, 0, With(o, {kitchen})); };
    switch (c.moment) {
    case Moment::FinisherLives: {
        load::Process pb = start(1, b);
        EXPECT_EQ(load::Wait(pb), 0) << pb.out;
        break;
    }
    case Moment::AtOnce: {
        load::Process pb = start(1, b), pc = start(2, cc);
        EXPECT_EQ(load::Wait(pb), 0) << pb.out;
        EXPECT_EQ(load::Wait(pc), 0) << pc.out;
        break;
    }
    case Moment::WhileBPrints: {
        const std::string hold = w.root + "/b-hold";
        load::Process pb = held("start", 1, w.cashier, "bbbb", hold);
        load::Process pc = start(2, cc);
        EXPECT_EQ(load::Wait(pc), 0) << pc.out;
        bytes += Drain(pty);
        EXPECT_EQ(Count(bytes, "N1 "), 0) << "C printed while B held the order: " << bytes;
        EXPECT_EQ(owed(), (test::Rows{{"1"}}));
        Touch(hold);
        EXPECT_EQ(load::Wait(pb), 0) << pb.out;
        break;
    }
    case Moment::AfterBIsDone: {
        load::Process pb = start(1, b);
        EXPECT_EQ(load::Wait(pb), 0) << pb.out;
        load::Process pc = start(2, cc);
        EXPECT_EQ(load::Wait(pc), 0) << pc.out;
        break;
    }
    case Moment::AfterBDied: {
        load::Process pb = held("start", 1, w.cashier, "bbbb", w.root + "/b-hold");
        kill(pb);
        EXPECT_EQ(owed(), (test::Rows{{"1"}}));
        load::Process pc = start(2, cc);
        EXPECT_EQ(load::Wait(pc), 0) << pc.out;
        break;
    }
    }
    bytes += Drain(pty);
    // One ticket of section 1 with both dishes.
    EXPECT_EQ(Count(bytes, "N1 "), 1) << bytes;
    EXPECT_EQ(sent(), (test::Rows{{"1"}, {"1"}}));
    EXPECT_EQ(owed(), (test::Rows{{"0"}}));
    EXPECT_EQ(w.db.rows("SELECT COUNT(*) FROM MY_LOG WHERE ARM = 'Секции' AND TEXT STARTING WITH 'Заказ № 1,'"),
              (test::Rows{{"1"}}));
}

const Path kPaths[] = {{"Close", "close", false},
                       {"Settlement", "settle", true},
                       {"CloseOnItsReturn", "close", false, "return"},
                       {"SettlementOnItsReturn", "settle", true, "return"},
                       {"ReceiptDoneOfAnOpenOrder", "way-out", false, "way-out"},
                       {"ReceiptDoneOfADeferredPayment", "way-out", true, "way-out"}};

std::vector<Case> Cases() {
    const auto& paths = kPaths;
    const std::pair<Moment, const char*> moments[] = {{Moment::FinisherLives, "ItsFinisherSendsThem"},
                                                      {Moment::AtOnce, "TwoStartAtOnce"},
                                                      {Moment::WhileBPrints, "OneStartsWhileTheOtherPrints"},
                                                      {Moment::AfterBIsDone, "OneStartsAfterTheOther"},
                                                      {Moment::AfterBDied, "OneStartsAfterTheOtherDied"}};
    std::vector<Case> all;
    for (const Path& p : paths)
        for (const auto& [m, name] : moments) all.push_back({p, m, p.name + "Then" + name});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Paths, OwedKitchenTickets, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

}  // namespace

// Tickets owed across the shift's close: A died after taking the order's
// sending; then B starts (and sends what is owed) and C closes the shift,
// in either order or at once. Sent while the shift is open, never after:
// the close settles the order as not sent with one audit line, and a start
// after it prints nothing; a start that has taken the order before the
// close prints it once, and the close leaves its row to it.
enum class Across {
    CloseThenStart,      // C closes, then B starts
    StartHeldThenClose,  // B has taken the order and is held; C closes; B goes on
    AtOnce,              // B and C at once: one of the two outcomes above
};

struct AcrossCase {
    Across across;
    const char* name;
};
void PrintTo(const AcrossCase& c, std::ostream* os) { *os << c.name; }

class OwedAcrossTheClose : public ::testing::TestWithParam<AcrossCase> {};

TEST_P(OwedAcrossTheClose, PrintsWhileTheShiftIsOpenAndNeverAfter) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const Across across = GetParam().across;
    World w(false);
    ASSERT_FALSE(w.root.empty());
    PtyPair pty;
    const std::pair<std::string, std::string> kitchen{"VORLANTO_WS_KITCHEN_PORT", pty.slave()};
    auto owed = [&] { return w.db.rows("SELECT COUNT(*) FROM KITCHEN_DUE"); };
    auto sent = [&] { return w.db.rows("SELECT PRINT_SECTION FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + w.order + " ORDER BY KOD"); };
    auto notSent = [&] {
        return std::stoi(w.db.rows("SELECT COUNT(*) FROM MY_LOG WHERE ARM = 'Секции' AND TEXT = '" +
                                   core::kitchen_due::NotSentText(1) + "'").at(0).at(0));
    };
    auto sentLines = [&] {
        return std::stoi(w.db.rows("SELECT COUNT(*) FROM MY_LOG WHERE ARM = 'Секции' AND TEXT STARTING WITH 'Заказ № 1,'")
                             .at(0).at(0));
    };
    auto held = [&](const std::string& task, int index, std::int64_t person, const std::string& id,
                    const std::string& hold) {
        load::Process p = w.Task(task, index, person, 0,
                                 With({{}, Machine(w.root, id, "kassa-" + id)}, {kitchen, {"VORLANTO_KITCHEN_HOLD", hold}}));
        EXPECT_TRUE(Eventually([&] { return fs::exists(hold + ".held"); })) << p.out;
        return p;
    };
    load::Process a = held("close", 0, w.waiter, "aaaa", w.root + "/a-hold");
    ::kill(a.pid, SIGKILL);
    ASSERT_EQ(load::Wait(a), -SIGKILL) << a.out;
    ASSERT_EQ(owed(), (test::Rows{{"1"}}));

    auto start = [&] { return w.Task("start", 1, w.cashier, 0, With({{}, Machine(w.root, "bbbb", "kassa-b")}, {kitchen})); };
    auto closeShift = [&] { return w.Task("close-shift", 2, w.chief, 0, {{}, Machine(w.root, "cccc", "kassa-c")}); };
    const std::string question = core::shift_rules::KitchenOwedText({1}) + "\n\nПодтвердите закрытие смены !";
    std::string bytes;
    switch (across) {
    case Across::CloseThenStart: {
        load::Process pc = closeShift();
        EXPECT_EQ(load::Wait(pc), 0) << pc.out;
        EXPECT_TRUE(Saw(pc, "shift closed")) << pc.out;
        // Its question named the order.
        const std::vector<std::string> said = load::Read(pc.out).messages;
        EXPECT_NE(std::find(said.begin(), said.end(), question), said.end()) << Join(said);
        EXPECT_EQ(owed(), (test::Rows{{"0"}}));
        EXPECT_EQ(notSent(), 1);
        load::Process pb = start();
        EXPECT_EQ(load::Wait(pb), 0) << pb.out;
        break;
    }
    case Across::StartHeldThenClose: {
        const std::string hold = w.root + "/b-hold";
        load::Process pb = held("start", 1, w.cashier, "bbbb", hold);
        load::Process pc = closeShift();
        EXPECT_EQ(load::Wait(pc), 0) << pc.out;
        EXPECT_TRUE(Saw(pc, "shift closed")) << pc.out;
        EXPECT_EQ(owed(), (test::Rows{{"1"}}));   // B's to settle
        Touch(hold);
        EXPECT_EQ(load::Wait(pb), 0) << pb.out;
        break;
    }
    case Across::AtOnce: {
        load::Process pb = start(), pc = closeShift();
        EXPECT_EQ(load::Wait(pb), 0) << pb.out;
        EXPECT_EQ(load::Wait(pc), 0) << pc.out;
        EXPECT_TRUE(Saw(pc, "shift closed")) << pc.out;
        break;
    }
    }
    bytes = Drain(pty);
    const int tickets = Count(bytes, "N1 ");
    EXPECT_EQ(owed(), (test::Rows{{"0"}}));
    EXPECT_EQ(w.db.rows("SELECT COUNT(*) FROM SMENA WHERE STATUS < 10"), (test::Rows{{"0"}}));
    const bool printed = across == Across::StartHeldThenClose || (across == Across::AtOnce && tickets > 0);
    EXPECT_EQ(tickets, printed ? 1 : 0) << bytes;
    EXPECT_EQ(sent(), printed ? (test::Rows{{"1"}, {"1"}}) : (test::Rows{{"0"}, {"0"}}));
    EXPECT_EQ(sentLines(), printed ? 1 : 0);
    EXPECT_EQ(notSent(), printed ? 0 : 1);

    // Any later start prints nothing more.
    load::Process later = w.Task("start", 3, w.cashier, 0, With({{}, Machine(w.root, "dddd", "kassa-d")}, {kitchen}));
    EXPECT_EQ(load::Wait(later), 0) << later.out;
    EXPECT_EQ(Count(Drain(pty), "N1 "), 0);
    EXPECT_EQ(notSent(), printed ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Moments, OwedAcrossTheClose,
                         ::testing::Values(AcrossCase{Across::CloseThenStart, "TheCloseThenAStart"},
                                           AcrossCase{Across::StartHeldThenClose, "AStartThatHasTakenItThenTheClose"},
                                           AcrossCase{Across::AtOnce, "AStartAndTheCloseAtOnce"}),
                         [](const auto& i) { return std::string(i.param.name); });

// A deferred payment settled after its shift has closed (on another day, in
// another shift) sends the kitchen nothing: the meal was served long ago.
TEST(OwedKitchenTicketsOfAClosedShift, ASettlementInALaterShiftPrintsNone) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    World w(true);
    ASSERT_FALSE(w.root.empty());
    PtyPair pty;
    const std::pair<std::string, std::string> kitchen{"VORLANTO_WS_KITCHEN_PORT", pty.slave()};
    load::Process pc = w.Task("close-shift", 2, w.chief, 0, {{}, Machine(w.root, "cccc", "kassa-c")});
    EXPECT_EQ(load::Wait(pc), 0) << pc.out;
    ASSERT_TRUE(Saw(pc, "shift closed")) << pc.out;
    // The next day's shift, with its basket order.
    w.db.exec("INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, KOD_PERSON, KOD_MENU, KOD_MENU_MEROV, "
              "KOLVO_ZAKAZOV, SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV, TAKE_FROM_LS, SEND_TO_LS, NUMBER_ZAKAZ) SELECT "
              "GEN_ID(MY_GEN, 1), 1, CURRENT_DATE + 2, CURRENT_TIME, KOD_PERSON, KOD_MENU, KOD_MENU_MEROV, 0, 0, 0, 0, "
              "0, 0 FROM SMENA");
    w.db.exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN, "
              "TIME_OPEN) SELECT GEN_ID(MY_GEN, 1), KOD, KOD_MENU, KOD_PERSON, 0, 0, 'Корзина', DATE_OPEN, TIME_OPEN "
              "FROM SMENA WHERE STATUS < 10");
    load::Process a = w.Task("settle", 0, w.waiter, 0, With({{}, Machine(w.root, "aaaa", "kassa-aaaa")}, {kitchen}));
    EXPECT_EQ(load::Wait(a), 0) << a.out;
    EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"4"}}));
    EXPECT_EQ(w.db.rows("SELECT COUNT(*) FROM KITCHEN_DUE"), (test::Rows{{"0"}}));
    load::Process b = w.Task("start", 1, w.cashier, 0, With({{}, Machine(w.root, "bbbb", "kassa-b")}, {kitchen}));
    EXPECT_EQ(load::Wait(b), 0) << b.out;
    const std::string bytes = Drain(pty);
    EXPECT_EQ(Count(bytes, "N1 "), 0) << bytes;
    EXPECT_EQ(w.db.rows("SELECT PRINT_SECTION FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + w.order + " ORDER BY KOD"),
              (test::Rows{{"0"}, {"0"}}));
}

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) { return load::TestMain(argc, argv); }
