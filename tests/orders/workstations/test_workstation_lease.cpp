// A workstation that loses its power or its network in the middle of a
// receipt (and, below, an order being printed met by another's write, and a
// computer named outside ASCII without a UTF-8 locale): its connection to the server goes silent without closing (a relay
// between the program and the server stops passing bytes and keeps both of
// its sockets), so the server keeps its attachments listed; then the program
// is killed. Its lease (core/WorkstationRun.h) stops being renewed: a shift
// chief is refused while its receipt may still be going through, and settles
// it once the workstation has counted as stopped for longer than a receipt
// takes, its attachments ended on the server first. One receipt in all the
// journals. The lease's intervals are shortened for the test.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/shell/lsan_suppressions.h"
#include "tests/orders/workstations/receipt_mark_world.h"
#include "tests/support/firebird_env.h"
#include "tests/support/tcp_relay.h"

namespace {

namespace fs = std::filesystem;
using namespace marktest;

// renew, fresh, fence, receipt (ms): stopped 1.5 s after the last renewal,
// settleable 3 s after it.
const char* const kLease = "200,1500,1000,1500";

using test::Relay;

struct Cut {
    std::string name;
    bool afterCloseCheck;  // else after the mark, before the register
};

void PrintTo(const Cut& c, std::ostream* os) { *os << c.name; }

class APowerCut : public ::testing::TestWithParam<Cut> {};

TEST_P(APowerCut, StopsTheWorkstationWithinSecondsAndItsReceiptIsSettledOnce) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const Cut& c = GetParam();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    Relay relay;
    const std::string viaRelay = relay.To(w.db.connectionString());

    // A closes the order through the relay and is held at the moment.
    const std::string hold = w.root + "/a-hold";
    load::SetLease(w.db, kLease);
    std::vector<std::pair<std::string, std::string>> env = Machine(w.root, "aaaa", "kassa-a");
    env.emplace_back(c.afterCloseCheck ? "VORLANTO_WS_HOLD_AFTER" : "VORLANTO_RECEIPT_HOLD",
                     c.afterCloseCheck ? "CloseCheck:" + hold : hold);
    load::StartOptions a{{}, env};
    a.env.insert(a.env.end(), {{"VORLANTO_WS_TASK", "close"}, {"VORLANTO_WS_ORDER", w.order},
                               {"VORLANTO_WS_PRINT_MODE", "0"}});
    load::Process procA = load::Start(Self(), kChild, w.root, "task", 0, w.waiter, viaRelay, 0, a);
    ASSERT_TRUE(Eventually([&] { return fs::exists(hold + ".held"); })) << procA.out;
    ASSERT_EQ(w.Marks(), 1);
    ASSERT_EQ(load::ClosedReceipts(procA.home), c.afterCloseCheck ? 1 : 0);

    // The cable out, then the power: the server still lists A's attachments.
    relay.Freeze();
    ASSERT_GT(procA.pid, 0);
    ::kill(procA.pid, SIGKILL);
    load::Wait(procA);
    const test::Rows attachments = w.db.rows(
        "SELECT COUNT(*) FROM MON$CONTEXT_VARIABLES WHERE MON$VARIABLE_NAME = 'VORLANTO_RUN' AND MON$VARIABLE_VALUE = "
        "(SELECT CAST(RUN_ID AS VARCHAR(20)) FROM RECEIPT_MARK)");
    EXPECT_NE(attachments, (test::Rows{{"0"}}));

    auto chief = [&](int index, const char* answer) {
        load::StartOptions o{{}, Machine(w.root, "cc" + std::to_string(index), "kassa-c")};
        o.env.emplace_back("VORLANTO_WS_ANSWER", answer);
        load::Process p = w.Task("way-out", index, w.chief, 0, o);
        EXPECT_EQ(load::Wait(p), 0) << p.out;
        return p;
    };
    const auto cut = std::chrono::steady_clock::now();
    // At once: refused, the receipt may be going through.
    load::Process early = chief(2, c.afterCloseCheck ? "done" : "not-done");
    EXPECT_TRUE(Saw(early, "outcome 3")) << early.out;
    EXPECT_FALSE(Saw(early, "shown"));
    ASSERT_EQ(load::Read(early.out).messages.size(), 1u);
    // Well within the two minutes a chief may wait: settled from A's journal.
    std::this_thread::sleep_until(cut + std::chrono::milliseconds(3500));
    load::Process late = chief(3, c.afterCloseCheck ? "done" : "not-done");
    EXPECT_TRUE(Saw(late, "shown")) << late.out;
    EXPECT_TRUE(Saw(late, c.afterCloseCheck ? "outcome 1" : "outcome 2")) << late.out;
    EXPECT_EQ(w.Marks(), 0);
    // A's attachments were ended before the answer.
    EXPECT_EQ(w.db.rows("SELECT COUNT(*) FROM MON$CONTEXT_VARIABLES WHERE MON$VARIABLE_NAME = 'VORLANTO_RUN' AND "
                        "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$VARIABLE_VALUE NOT IN (SELECT CAST(RUN_ID AS "
                        "VARCHAR(20)) FROM WORKSTATION_RUNS WHERE DATEDIFF(MILLISECOND FROM RENEWED TO "
                        "CURRENT_TIMESTAMP) < 1500)"),
              (test::Rows{{"0"}}));
    std::vector<std::string> homes{procA.home, early.home, late.home};
    if (!c.afterCloseCheck) {
        // An ordinary open order again: another workstation closes it.
        load::Process b = w.Task("close", 1, w.cashier, 0, {{}, Machine(w.root, "bbbb", "kassa-b")});
        ASSERT_EQ(load::Wait(b), 0) << b.out;
        homes.push_back(b.home);
    }
    EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"3"}}));
    EXPECT_EQ(Receipts(homes).size(), 1u);
}

// A workstation in the middle of the order's receipt holds the order's row
// until its register is done: another's write of the order reads the
// committed mark first and is refused at once, without waiting for the row,
// told that the receipt is being printed there.
TEST(AnOrderBeingPrinted, IsRefusedAtOnceToAnotherWorkstationsWrite) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    const std::string hold = w.root + "/a-hold";
    load::StartOptions a{{}, Machine(w.root, "aaaa", "kassa-a")};
    a.env.emplace_back("VORLANTO_WS_HOLD_AFTER", "CloseCheck:" + hold);
    load::Process procA = w.Task("close", 0, w.waiter, 0, a);
    ASSERT_TRUE(Eventually([&] { return fs::exists(hold + ".held"); })) << procA.out;
    const test::Rows before = w.State();

    const auto start = std::chrono::steady_clock::now();
    load::Process b = w.Task("line", 1, w.cashier, 0, {{}, Machine(w.root, "bbbb", "kassa-b")});
    ASSERT_EQ(load::Wait(b), 0) << b.out;
    // The program's start and end take a second or two; a wait for the row
    // would take the writer's ten seconds of retries.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    EXPECT_EQ(load::Read(b.out).messages, (std::vector<std::string>{InProgress("kassa-a " + procA.home)}));
    EXPECT_EQ(w.State(), before);

    Touch(hold);
    ASSERT_EQ(load::Wait(procA), 0) << procA.out;
    EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"3"}}));
    EXPECT_EQ(Receipts({procA.home, b.home}).size(), 1u);
}

// The server drops the connection of a workstation that runs, in the middle
// of its receipt (an administrator deletes its attachment): it still tells
// the server that it runs, so every chief is refused, also after the time a
// stopped one would have been settled; it finishes its own receipt when it
// is back at the order. One receipt.
TEST(AWorkstationWhoseConnectionIsDropped, StillRunsAndFinishesItsOwnReceipt) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    const std::string hold = w.root + "/a-hold";
    load::SetLease(w.db, kLease);
    load::StartOptions a{{}, Machine(w.root, "aaaa", "kassa-a")};
    load::StartOptions held = a;
    held.env.emplace_back("VORLANTO_WS_HOLD_AFTER", "CloseCheck:" + hold);
    load::Process procA = w.Task("close", 0, w.waiter, 0, held);
    ASSERT_TRUE(Eventually([&] { return fs::exists(hold + ".held"); })) << procA.out;
    ASSERT_EQ(load::ClosedReceipts(procA.home), 1);
    // The program's own attachment, which holds the order, is ended.
    w.db.exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = (SELECT R.ATTACHMENT_ID FROM WORKSTATION_RUNS R "
              "JOIN RECEIPT_MARK M ON M.RUN_ID = R.RUN_ID)");

    auto chief = [&](int index) {
        load::StartOptions o{{}, Machine(w.root, "cc" + std::to_string(index), "kassa-c")};
        o.env.emplace_back("VORLANTO_WS_ANSWER", "not-done");
        load::Process p = w.Task("way-out", index, w.chief, 0, o);
        EXPECT_EQ(load::Wait(p), 0) << p.out;
        EXPECT_TRUE(Saw(p, "outcome 3")) << p.out;
        EXPECT_FALSE(Saw(p, "shown")) << p.out;
        return p;
    };
    load::Process early = chief(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    load::Process late = chief(3);
    EXPECT_EQ(w.Marks(), 1);

    // A goes on: its close's commit fails with its connection; back at the
    // order it closes it without a second receipt.
    Touch(hold);
    load::Wait(procA);
    load::Process again = w.Task("close", 0, w.waiter, 0, a);
    ASSERT_EQ(load::Wait(again), 0) << again.out;
    EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"3"}}));
    EXPECT_EQ(w.Marks(), 0);
    EXPECT_EQ(Receipts({procA.home, early.home, late.home}).size(), 1u);
}

// A workstation whose connections to the server pass a link of the test's
// own (test::SilentLink), held with its order window open before it adds a
// dish ("opened"); a second try once "waiting" is let go by `again`.
struct LinkedWorkstation {
    World w{false};
    test::SilentLink link;
    std::string go = w.root + "/go", again = w.root + "/again";
    load::Process p;

    explicit LinkedWorkstation(const char* lease) {
        if (w.root.empty() || !link.Failure().empty()) return;
        load::SetLease(w.db, lease);
        load::StartOptions a{{}, Machine(w.root, "aaaa", "kassa-a")};
        a.env.insert(a.env.end(), {{"VORLANTO_WS_NETNS", link.Namespace()},
                                   {"VORLANTO_WS_OPENED", go}, {"VORLANTO_WS_AGAIN", again},
                                   {"VORLANTO_WS_TASK", "line"}, {"VORLANTO_WS_ORDER", w.order},
                                   {"VORLANTO_WS_PRINT_MODE", "0"}});
        p = load::Start(Self(), kChild, w.root, "task", 0, w.waiter, link.To(w.db.connectionString()), 0, a);
    }
    ~LinkedWorkstation() {
        if (p.pid) ::kill(p.pid, SIGKILL);
        if (p.pid) load::Wait(p);
        // The silent connections the server still keeps (the relay holds them).
        w.db.exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    }
    // The run's attachments: the window's and the lease's, and any made again.
    std::vector<long long> RunAttachments() {
        std::vector<long long> ids;
        for (const auto& r : w.db.rows("SELECT MON$ATTACHMENT_ID FROM MON$CONTEXT_VARIABLES WHERE "
                                       "MON$VARIABLE_NAME = 'VORLANTO_RUN' ORDER BY 1"))
            ids.push_back(std::stoll(r.at(0)));
        return ids;
    }
};

// After VORLANTO_SKIP_WITHOUT_SERVER(), which comes before the workstation
// is made (its database is on the server).
#define VORLANTO_SKIP_WITHOUT_LINK(l)                                        \
    do {                                                                     \
        if (!(l).link.Failure().empty()) GTEST_SKIP() << (l).link.Failure(); \
        ASSERT_GT((l).p.pid, 0);                                             \
    } while (0)

// The network between a workstation and the server goes silent (a cable
// pulled: nothing passes, nothing is refused) as the user adds a dish: the
// window's statement fails within the silence limit (fresh - renew of the
// lease) and the user is told in Russian that the connection broke; the
// lease's renewal, stuck the same way, fails too and its thread connects
// again once the network is back; the user's second try goes through.
TEST(ANetworkGoneSilent, FailsTheWindowsStatementAndTheLeasesRenewalWithinTheLimitAndWorksOnceItIsBack) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    // A silence limit of 4000 - 500 ms.
    LinkedWorkstation l("500,4000,3000,4000");
    VORLANTO_SKIP_WITHOUT_LINK(l);
    const auto limit = std::chrono::milliseconds(3500);
    World& w = l.w;
    ASSERT_TRUE(Eventually([&] { return Saw(l.p, "opened"); })) << l.p.out;
    const test::Rows before = w.State();
    const std::vector<long long> first = l.RunAttachments();
    ASSERT_EQ(first.size(), 2u);

    l.link.Down();
    const auto down = std::chrono::steady_clock::now();
    Touch(l.go);
    ASSERT_TRUE(Eventually([&] { return Saw(l.p, "waiting"); })) << l.p.out;
    EXPECT_LT(std::chrono::steady_clock::now() - down, limit + std::chrono::seconds(5));
    const std::vector<std::string> told = load::Read(l.p.out).messages;
    ASSERT_EQ(told.size(), 1u) << l.p.out;
    EXPECT_EQ(told[0].rfind(db::Database::ConnectionLostText, 0), 0u) << told[0];
    EXPECT_EQ(w.State(), before);

    // The network back: the lease's thread attaches again (its old
    // connection was ended, not waited for) and renews.
    l.link.Up();
    EXPECT_TRUE(Eventually([&] {
        const std::vector<long long> now = l.RunAttachments();
        return std::any_of(now.begin(), now.end(), [&](long long id) { return id > first.back(); }) &&
               w.db.rows("SELECT COUNT(*) FROM WORKSTATION_RUNS WHERE DATEDIFF(MILLISECOND FROM RENEWED TO "
                         "CURRENT_TIMESTAMP) < 1000") == test::Rows{{"1"}};
    }));
    // The user's second try: the window's attachment made again, the dish added.
    Touch(l.again);
    ASSERT_EQ(load::Wait(l.p), 0) << l.p.out;
    EXPECT_EQ(load::Read(l.p.out).messages, told);
    EXPECT_EQ(load::Read(l.p.out).lines.size(), 1u);
    EXPECT_EQ(w.State().size(), before.size() + 1);
}

// A healthy network and a server that makes the line add wait for the
// order's row for longer than the silence limit (another workstation holds
// it): the wait is not cut off, the dish is added, no box.
TEST(ALockWaitLongerThanTheSilenceLimit, IsNotCutOff) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    // A silence limit of 2000 - 500 ms; the writer waits up to 3 s for a lock.
    LinkedWorkstation l("500,2000,1500,2000");
    VORLANTO_SKIP_WITHOUT_LINK(l);
    World& w = l.w;
    ASSERT_TRUE(Eventually([&] { return Saw(l.p, "opened"); })) << l.p.out;
    const test::Rows before = w.State();
    const std::vector<long long> first = l.RunAttachments();
    auto holder = w.db.attach();
    db::Transaction held(*holder);
    held.StartTransaction();
    db::Query lock(*holder, held);
    lock.SQL.SetText("UPDATE ZAKAZ SET SUMMA = SUMMA WHERE KOD = " + w.order);
    lock.ExecSQL();
    Touch(l.go);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_FALSE(Saw(l.p, "waiting")) << "the line add did not wait for the row";
    held.Rollback();
    ASSERT_TRUE(Eventually([&] { return Saw(l.p, "waiting"); })) << l.p.out;
    EXPECT_EQ(load::Read(l.p.out).messages, std::vector<std::string>{}) << l.p.out;
    EXPECT_EQ(load::Read(l.p.out).lines.size(), 1u);
    EXPECT_EQ(w.State().size(), before.size() + 1);
    // Its connections are the ones it had.
    EXPECT_EQ(l.RunAttachments(), first);
    Touch(l.again);
    load::Wait(l.p);
}

// A dish added whose commit reaches the server and whose answer is lost
// with the connection (cut the moment the line shows on the server): the
// program asks the database, finds the line, and goes on as after a line
// added: no box, the line once in the database and in the window.
TEST(ALineAddWhoseCommitAnswerIsLost, IsFoundSavedAndShownOnce) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    Relay relay;
    const std::string go = w.root + "/go";
    load::StartOptions a{{}, Machine(w.root, "aaaa", "kassa-a")};
    a.env.insert(a.env.end(), {{"VORLANTO_WS_OPENED", go}, {"VORLANTO_WS_TASK", "line"},
                               {"VORLANTO_WS_ORDER", w.order}, {"VORLANTO_WS_PRINT_MODE", "0"}});
    load::Process p = load::Start(Self(), kChild, w.root, "task", 0, w.waiter, relay.To(w.db.connectionString()), 0, a);
    Reaped reaped(p);
    ASSERT_TRUE(Eventually([&] { return Saw(p, "opened"); })) << p.out;
    const test::Rows before = w.State();
    auto watcher = w.db.attach();
    const std::string count = "SELECT COUNT(*) FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + w.order;
    const test::Rows lines = test::TempDatabase::rows(*watcher, count);
    relay.CutWhen([&] { return test::TempDatabase::rows(*watcher, count) != lines; });
    Touch(go);
    ASSERT_EQ(load::Wait(p), 0) << p.out;
    EXPECT_GE(relay.Cuts(), 1);
    EXPECT_EQ(load::Read(p.out).messages, std::vector<std::string>{}) << p.out;
    EXPECT_EQ(load::Read(p.out).lines.size(), 1u) << p.out;
    EXPECT_EQ(w.State().size(), before.size() + 1);
    EXPECT_TRUE(Saw(p, "shows " + std::to_string(before.size() + 1))) << p.out;
}

// The shift close whose commit's answer is lost the same way: the program
// finds the shift closed and goes on as after a close, no box about the
// connection; the shift closed once.
TEST(AShiftCloseWhoseCommitAnswerIsLost, IsFoundClosed) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    // Nothing left in the shift that would refuse its close.
    w.db.exec("DELETE FROM ZAKAZ_STR");
    w.db.exec("DELETE FROM ZAKAZ");
    Relay relay;
    const std::string go = w.root + "/go";
    load::StartOptions a{{}, Machine(w.root, "cccc", "kassa-c")};
    a.env.insert(a.env.end(), {{"VORLANTO_WS_BEFORE", go}, {"VORLANTO_WS_TASK", "close-shift"},
                               {"VORLANTO_WS_ORDER", "0"}, {"VORLANTO_WS_PRINT_MODE", "0"}});
    load::Process p = load::Start(Self(), kChild, w.root, "task", 0, w.chief, relay.To(w.db.connectionString()), 0, a);
    Reaped reaped(p);
    ASSERT_TRUE(Eventually([&] { return Saw(p, "ready"); })) << p.out;
    auto watcher = w.db.attach();
    const std::string open = "SELECT COUNT(*) FROM SMENA WHERE STATUS < 10";
    ASSERT_EQ(test::TempDatabase::rows(*watcher, open), (test::Rows{{"1"}}));
    relay.CutWhen([&] { return test::TempDatabase::rows(*watcher, open) == test::Rows{{"0"}}; });
    Touch(go);
    ASSERT_EQ(load::Wait(p), 0) << p.out;
    EXPECT_GE(relay.Cuts(), 1);
    EXPECT_TRUE(Saw(p, "shift closed")) << p.out;
    for (const std::string& m : load::Read(p.out).messages) {
        EXPECT_EQ(m.find(db::Database::CommitUnknownText), std::string::npos) << m;
        EXPECT_EQ(m.find(db::Database::ConnectionLostText), std::string::npos) << m;
    }
    EXPECT_EQ(w.db.rows(open), (test::Rows{{"0"}}));
}

// A computer named outside ASCII, started without a UTF-8 locale (a kiosk
// autostart, a service): it connects and closes the order on its register.
class AComputerName : public ::testing::TestWithParam<const char*> {};

TEST_P(AComputerName, OutsideAsciiConnectsWhateverTheLocale) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    if (::geteuid() != 0) GTEST_SKIP() << "a computer name of its own needs root";
    World w(false);
    ASSERT_FALSE(w.root.empty());
    // The program takes the computer's own name (no VORLANTO_HOST_NAME).
    load::StartOptions a{{}, Machine(w.root, "aaaa", "")};
    // No locale from the environment but LANG=C, or none at all.
    a.env.insert(a.env.end(), {{"VORLANTO_WS_COMPUTER_NAME", "пос"}, {"-LC_*", ""}, {"-LANGUAGE", ""}});
    a.env.emplace_back(*GetParam() ? "LANG" : "-LANG", GetParam());
    load::Process p = w.Task("close", 0, w.waiter, 0, a);
    ASSERT_EQ(load::Wait(p), 0) << p.out;
    EXPECT_EQ(load::Read(p.out).messages, std::vector<std::string>{});
    EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"3"}}));
    EXPECT_EQ(load::ClosedReceipts(p.home), 1);
    EXPECT_EQ(w.db.rows("SELECT WORKSTATION_NAME FROM WORKSTATION_IDENTITY"), (test::Rows{{"пос " + p.home}}));
}

INSTANTIATE_TEST_SUITE_P(Locales, AComputerName, ::testing::Values("C", ""),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             return std::string(*i.param ? "LangC" : "LangUnset");
                         });

INSTANTIATE_TEST_SUITE_P(Moments, APowerCut,
                         ::testing::Values(Cut{"AfterTheMarkBeforeTheRegister", false},
                                           Cut{"AfterCloseCheck", true}),
                         [](const ::testing::TestParamInfo<Cut>& i) { return i.param.name; });

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) { return load::TestMain(argc, argv); }
