// A workstation that runs on while the server drops its attachment (an
// administrator deletes it from MON$ATTACHMENTS) or restarts, before, during
// and after its register's CloseCheck. Its lease has an attachment of its own
// that connects again, so it still counts as running: a shift chief is
// refused whatever he answers. The workstation is told in Russian that the
// connection broke, connects again by itself at its next action, and
// finishes its own receipt then by its register's notes. One receipt in
// every journal. A server down for longer than the lease's `fresh` ends the
// workstation's run: the mark names a run that counts as stopping then, and
// the workstation, in a new run, still knows the mark by its notes' token.
// The server is one of the test's own, on a port of its own
// (bench/workstations/server), so that it may be restarted.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/database.h"
#include "platform/shell/lsan_suppressions.h"
#include "tests/orders/workstations/receipt_mark_world.h"
#include "tests/support/firebird_env.h"
#include "tests/support/scoped_env.h"

namespace {

namespace fs = std::filesystem;
using namespace marktest;

// renew, fresh, fence, receipt (ms): a restart of a few seconds stays well
// within the lease, as the defaults' 25 s do.
const char* const kLease = "200,20000,10000,20000";
// A server down for longer than `fresh` of this one: the workstation's run
// has counted as stopped when it is back, and a new run begins.
const char* const kShortFresh = "200,3000,2500,20000";
constexpr int kLongerThanFreshMs = 3000 + 1000;

bool Listening(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool on = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return on;
}

// A Firebird server of the test's own (root only: it runs as the user
// firebird), started, restarted with its databases kept, and stopped by the
// bench's script. The test's databases and workstations go to it.
class OwnServer {
public:
    OwnServer() {
        // Below the kernel's ephemeral range (32768 and up), so that no
        // client connection of another test holds the port as its own end;
        // a start that fails anyway is tried again on another port.
        std::mt19937 random(std::random_device{}());
        const char* base = std::getenv("VORLANTO_TEST_TMP");
        bool started = false;
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            if (!state_.empty()) fs::remove_all(fs::path(state_).parent_path());
            port_ = 0;
            state_.clear();
            for (int i = 0; i < 50 && port_ == 0; ++i)
                if (const int p = std::uniform_int_distribution<int>(20000, 32000)(random); !Listening(p)) port_ = p;
            std::string templ = std::string(base && *base ? base : "/tmp") + "/own-server-XXXXXX";
            fs::create_directories(fs::path(templ).parent_path());
            if (port_ == 0 || !::mkdtemp(templ.data())) return;
            state_ = templ + "/state";
            started = Script("bench_server_start " + std::to_string(port_) + " " + state_ + " && trap - EXIT");
            KeepFailures();
        }
        if (!started) return;
        const std::string server = "127.0.0.1/" + std::to_string(port_);
        env_.push_back(std::make_unique<test::ScopedEnv>("VORLANTO_TEST_SERVER", server));
        // The server keeps its databases in a folder of its own that the state names.
        std::string home;
        std::getline(std::ifstream(state_ + "/home"), home);
        env_.push_back(std::make_unique<test::ScopedEnv>("VORLANTO_TEST_SERVER_DIR", home + "/db"));
        env_.push_back(std::make_unique<test::ScopedEnv>("VORLANTO_TEST_SERVER_PASSWORD", "vorlanto-bench"));
        ready_ = true;
    }
    ~OwnServer() {
        // A start tried again is no fault of the program, but it is told.
        if (!failures_.empty()) std::cout << "starts of the test's own server tried again:\n" << failures_;
        Stop();
        env_.clear();
        if (!state_.empty() && !::testing::Test::HasFailure()) fs::remove_all(fs::path(state_).parent_path());
    }
    bool ready() const { return ready_; }
    // Stopped (its attachments end) and started again on the same port,
    // `pauseMs` after it has stopped.
    bool Restart(int pauseMs = 0) {
        const bool started = Script("bench_server_state=" + state_ + "; bench_server_stop && sleep " +
                                    std::to_string(pauseMs / 1000.0) + " && bench_server_launch " +
                                    std::to_string(port_) + " " + state_);
        KeepFailures();
        return started;
    }
    // What the script found of each start that did not listen in time.
    const std::string& failures() const { return failures_; }

private:
    void Stop() {
        if (!state_.empty()) Script("bench_server_state=" + state_ + "; bench_server_remove");
    }
    // The script's record of each start that did not listen in time, taken.
    void KeepFailures() {
        std::error_code ec;
        std::vector<fs::path> found;
        for (const auto& f : fs::directory_iterator(state_, ec))
            if (f.path().filename().string().starts_with("start-failure-")) found.push_back(f.path());
        for (const fs::path& f : found) {
            std::ifstream in(f);
            failures_ += f.string() + ":\n" + std::string(std::istreambuf_iterator<char>(in), {}) + "\n";
            fs::remove(f, ec);
        }
    }
    static bool Script(const std::string& commands) {
        const std::string line = "bash -c '. " VORLANTO_SOURCE_DIR "/bench/workstations/server && " + commands + "'";
        return std::system(line.c_str()) == 0;
    }
    int port_ = 0;
    std::string state_, failures_;
    bool ready_ = false;
    std::vector<std::unique_ptr<test::ScopedEnv>> env_;
};

enum class Fault { Deleted, Restarted, DownLongerThanFresh };
enum class Moment { BeforeTheRegister, DuringCloseCheck, AfterCloseCheck };

struct Case {
    const char* name;
    Fault fault;
    Moment moment;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A's close of the order, held at the moment (during CloseCheck: its register
// takes 12 s); it closes once more when the test makes `again` (the user's
// second try).
load::StartOptions Closing(World& w, Moment moment, const char* lease, const std::string& hold,
                           const std::string& again) {
    load::SetLease(w.db, lease);
    load::StartOptions a{{}, Machine(w.root, "aaaa", "kassa-a")};
    a.env.emplace_back("VORLANTO_WS_AGAIN", again);
    if (moment == Moment::AfterCloseCheck)
        a.env.emplace_back("VORLANTO_WS_HOLD_AFTER", "CloseCheck:" + hold);
    else
        a.env.emplace_back("VORLANTO_RECEIPT_HOLD", hold);
    if (moment == Moment::DuringCloseCheck) a.env.emplace_back("VORLANTO_FISCAL_DELAY_MS", "12000");
    return a;
}

// A held at the moment with its mark committed; during CloseCheck, let go
// and a second into its register's work.
bool Held(World& w, const load::Process& a, Moment moment, const std::string& hold) {
    if (!Eventually([&] { return fs::exists(hold + ".held"); }) || w.Marks() != 1) return false;
    if (moment == Moment::DuringCloseCheck) {
        Touch(hold);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }
    return a.pid > 0;
}

class ABrokenConnection : public ::testing::TestWithParam<Case> {};

TEST_P(ABrokenConnection, IsToldInRussianAndTheWorkstationFinishesItsOwnReceiptOnce) {
    if (::geteuid() != 0) GTEST_SKIP() << "a server of the test's own runs as the user firebird: root only";
    if (!fs::exists("/usr/sbin/firebird")) GTEST_SKIP() << "Debian's Firebird server is not installed";
    const Case& c = GetParam();
    OwnServer server;
    ASSERT_TRUE(server.ready()) << "the test's own server did not start\n" << server.failures();
    World w(false);
    ASSERT_FALSE(w.root.empty());

    // A closes the order, held at the moment. The register's CloseCheck
    // takes 12 s: a server's stop (5 s at most) and start fall well within
    // it (a longer pause perhaps not: then the receipt's end waits for the
    // server like the rest).
    const std::string hold = w.root + "/a-hold", again = w.root + "/a-again";
    const bool down = c.fault == Fault::DownLongerThanFresh;
    const char* const lease = down ? kShortFresh : kLease;
    load::Process procA = w.Task("close", 0, w.waiter, 0, Closing(w, c.moment, lease, hold, again));
    const Reaped reaped{procA};
    ASSERT_TRUE(Held(w, procA, c.moment, hold)) << procA.out;

    if (c.fault == Fault::Deleted) {
        // The program's own attachment, which holds the order.
        w.db.exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = (SELECT R.ATTACHMENT_ID FROM "
                  "WORKSTATION_RUNS R JOIN RECEIPT_MARK M ON M.RUN_ID = R.RUN_ID)");
    } else {
        ASSERT_TRUE(server.Restart(down ? kLongerThanFreshMs : 0)) << server.failures();
        // The test's own attachment ended with the others: told once, then
        // made again.
        EXPECT_THROW(w.db.rows("SELECT 1 FROM RDB$DATABASE"), db::Error);
        EXPECT_EQ(w.db.rows("SELECT 1 FROM RDB$DATABASE"), (test::Rows{{"1"}}));
    }

    // A chief meanwhile, whatever he answers: refused, no window.
    std::vector<std::string> homes{procA.home};
    int index = 2;
    for (const char* answer : {"done", "not-done"}) {
        load::StartOptions o{{}, Machine(w.root, "cc" + std::to_string(index), "kassa-c")};
        o.env.emplace_back("VORLANTO_WS_ANSWER", answer);
        load::Process p = w.Task("way-out", index++, w.chief, 0, o);
        EXPECT_EQ(load::Wait(p), 0) << p.out;
        EXPECT_TRUE(Saw(p, "outcome 3")) << answer << "\n" << p.out;
        EXPECT_FALSE(Saw(p, "shown")) << answer;
        // Its run of before the stop, which the mark names, does not answer.
        const std::string told = Join(load::Read(p.out).messages);
        if (down) {
            EXPECT_EQ(told.rfind("Рабочее место «kassa-a " + procA.home + "» не отвечает серверу базы данных", 0), 0u)
                << told;
        } else {
            EXPECT_EQ(told, InProgress("kassa-a " + procA.home) + "\n");
        }
        homes.push_back(p.home);
    }
    EXPECT_EQ(w.Marks(), 1);

    // A goes on once its lease has told the server again that it runs (a
    // close before that is refused by the fence, rightly): its close fails
    // with the connection, said in Russian; the second try connects again
    // and finishes the receipt by the notes. After a long stop, A's lease
    // begins a new run and may find the program's connection broken first:
    // a close that held no transaction across the stop then connects again,
    // and is refused by the fence, since its mark names the run of before
    // the stop, which others may count as stopped; the second try marks the
    // order under the new run and goes through.
    ASSERT_TRUE(Eventually([&] {
        return w.db.rows("SELECT COUNT(*) FROM WORKSTATION_RUNS WHERE WORKSTATION_NAME = 'kassa-a " + procA.home +
                         "' AND DATEDIFF(MILLISECOND FROM RENEWED TO CURRENT_TIMESTAMP) < 1000") != test::Rows{{"0"}};
    }));
    if (c.moment != Moment::DuringCloseCheck) Touch(hold);
    ASSERT_TRUE(Eventually([&] { return Saw(procA, "waiting"); })) << procA.out;
    const std::vector<std::string> told = load::Read(procA.out).messages;
    const bool atFirst = told.empty();
    if (atFirst) {
        EXPECT_TRUE(down && c.moment == Moment::BeforeTheRegister) << procA.out;
    }
    for (const std::string& m : told)
        EXPECT_TRUE(m.find(db::Database::ConnectionLostText) != std::string::npos ||
                    (down && c.moment == Moment::BeforeTheRegister && m.rfind("Чек не пробит: рабочее место ", 0) == 0))
            << m;
    Touch(again);
    ASSERT_EQ(load::Wait(procA), 0) << procA.out;
    if (atFirst) {
        // The second try finds the order closed.
        EXPECT_EQ(Join(load::Read(procA.out).messages).find("Чек не пробит"), std::string::npos) << procA.out;
    } else {
        EXPECT_EQ(load::Read(procA.out).messages, told) << "the second try says nothing";
    }
    EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"3"}}));
    EXPECT_EQ(w.Marks(), 0);
    EXPECT_EQ(Receipts(homes).size(), 1u);
    EXPECT_EQ(load::ClosedReceipts(procA.home), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ABrokenConnection,
    ::testing::Values(Case{"DeletedBeforeTheRegister", Fault::Deleted, Moment::BeforeTheRegister},
                      Case{"DeletedDuringCloseCheck", Fault::Deleted, Moment::DuringCloseCheck},
                      Case{"DeletedAfterCloseCheck", Fault::Deleted, Moment::AfterCloseCheck},
                      Case{"RestartedBeforeTheRegister", Fault::Restarted, Moment::BeforeTheRegister},
                      Case{"RestartedDuringCloseCheck", Fault::Restarted, Moment::DuringCloseCheck},
                      Case{"RestartedAfterCloseCheck", Fault::Restarted, Moment::AfterCloseCheck},
                      Case{"DownLongerThanFreshBeforeTheRegister", Fault::DownLongerThanFresh,
                           Moment::BeforeTheRegister},
                      Case{"DownLongerThanFreshDuringCloseCheck", Fault::DownLongerThanFresh,
                           Moment::DuringCloseCheck},
                      Case{"DownLongerThanFreshAfterCloseCheck", Fault::DownLongerThanFresh,
                           Moment::AfterCloseCheck}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// ------------------------------------------------------------------ every attachment deleted

// An administrator deletes every attachment of a workstation, its lease's
// too, before, during and after its register's CloseCheck. Nothing tells the
// others then whether it died or runs on: a chief is refused («сейчас
// пробивается»), whatever he answers, for as long as a receipt it began may
// still be printing. A workstation that runs on connects again, renews, and
// finishes its own receipt; one killed then is settled by a chief once it
// has counted as stopped for longer than a receipt takes, and not before.
// One receipt in every journal. The workstation is held stopped (SIGSTOP)
// while its attachments go and the chiefs ask, so that its lease does not
// connect again before they do, as a slower reconnection would.

enum class Then { RunsOn, Killed };

struct Deletion {
    const char* name;
    Moment moment;
    Then then;
};

void PrintTo(const Deletion& d, std::ostream* os) { *os << d.name; }

class EveryAttachmentDeleted : public ::testing::TestWithParam<Deletion> {};

// renew, fresh, fence, receipt (ms) of a killed one: stopped for longer
// than a receipt takes kKilledStoppedMs after its last renewal.
const char* const kKilledLease = "200,3000,2500,3000";
constexpr long long kKilledStoppedMs = 3000 + 3000;

TEST_P(EveryAttachmentDeleted, AChiefIsRefusedWhileItsReceiptMayPrintAndOneReceiptIsMade) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const Deletion& d = GetParam();
    const bool killed = d.then == Then::Killed;
    World w(false);
    ASSERT_FALSE(w.root.empty());

    const std::string hold = w.root + "/a-hold", again = w.root + "/a-again";
    load::Process procA =
        w.Task("close", 0, w.waiter, 0, Closing(w, d.moment, killed ? kKilledLease : kLease, hold, again));
    const Reaped reaped{procA};
    ASSERT_TRUE(Held(w, procA, d.moment, hold)) << procA.out;
    const std::string run = w.db.rows("SELECT RUN_ID FROM RECEIPT_MARK").at(0).at(0);
    const std::string where = "kassa-a " + procA.home;
    auto age = [&] {
        const test::Rows row = w.db.rows("SELECT DATEDIFF(MILLISECOND FROM RENEWED TO CURRENT_TIMESTAMP) FROM "
                                         "WORKSTATION_RUNS WHERE RUN_ID = " + run);
        // Gone: deleted by a program that watched it stand still for as long
        // as a stopped run takes (a chief's, none of its attachments left).
        return row.empty() ? kKilledStoppedMs : std::stoll(row.at(0).at(0));
    };

    // Every attachment of its run: the lease's, the program's, its workers'.
    const std::string ofRun =
        "FROM MON$ATTACHMENTS A WHERE A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND (A.MON$ATTACHMENT_ID IN (SELECT "
        "V.MON$ATTACHMENT_ID FROM MON$CONTEXT_VARIABLES V WHERE V.MON$VARIABLE_NAME = 'VORLANTO_RUN' AND "
        "V.MON$VARIABLE_VALUE = '" + run + "') OR A.MON$ATTACHMENT_ID = (SELECT ATTACHMENT_ID FROM WORKSTATION_RUNS "
        "WHERE RUN_ID = " + run + "))";
    ASSERT_NE(w.db.rows("SELECT COUNT(*) " + ofRun), (test::Rows{{"0"}}));
    ASSERT_EQ(::kill(procA.pid, SIGSTOP), 0);
    w.db.exec("DELETE " + ofRun);
    ASSERT_TRUE(Eventually([&] { return w.db.rows("SELECT COUNT(*) " + ofRun) == test::Rows{{"0"}}; }));

    // A chief at another workstation, whatever he answers: no window, and
    // the outcome; its box's text.
    std::vector<std::string> homes{procA.home};
    int index = 2;
    auto chief = [&](const char* answer, bool& shown, std::string& outcome) {
        load::StartOptions o{{}, Machine(w.root, "cc" + std::to_string(index), "kassa-c")};
        o.env.emplace_back("VORLANTO_WS_ANSWER", answer);
        load::Process p = w.Task("way-out", index++, w.chief, 0, o);
        EXPECT_EQ(load::Wait(p), 0) << p.out;
        homes.push_back(p.home);
        shown = Saw(p, "shown");
        outcome.clear();
        for (const char* o : {"outcome 0", "outcome 1", "outcome 2", "outcome 3"})
            if (Saw(p, o)) outcome = o;
        return Join(load::Read(p.out).messages);
    };
    const std::string inProgress = InProgress(where) + "\n";
    for (const char* answer : {"done", "not-done"}) {
        SCOPED_TRACE(answer);
        bool shown = false;
        std::string outcome;
        const std::string told = chief(answer, shown, outcome);
        // A killed one's lease may have aged past `fresh` meanwhile: then it
        // is said not to answer.
        if (!killed || told.find("не отвечает серверу базы данных") == std::string::npos) {
            EXPECT_EQ(told, inProgress);
        }
        EXPECT_FALSE(shown);
        EXPECT_EQ(outcome, "outcome 3");
    }
    EXPECT_EQ(w.Marks(), 1);

    if (!killed) {
        // It runs on: its lease connects again and renews, and a chief is
        // still refused.
        ASSERT_EQ(::kill(procA.pid, SIGCONT), 0);
        ASSERT_TRUE(Eventually([&] { return w.db.rows("SELECT COUNT(*) " + ofRun) != test::Rows{{"0"}} && age() < 1000; }));
        bool shown = false;
        std::string outcome;
        EXPECT_EQ(chief("not-done", shown, outcome), inProgress);
        EXPECT_FALSE(shown);
        EXPECT_EQ(outcome, "outcome 3");
        // Its close fails with the connection, said in Russian; the second
        // try connects again and finishes the receipt by the notes.
        if (d.moment != Moment::DuringCloseCheck) Touch(hold);
        ASSERT_TRUE(Eventually([&] { return Saw(procA, "waiting"); })) << procA.out;
        const std::vector<std::string> told = load::Read(procA.out).messages;
        ASSERT_FALSE(told.empty()) << procA.out;
        for (const std::string& m : told)
            EXPECT_NE(m.find(db::Database::ConnectionLostText), std::string::npos) << m;
        Touch(again);
        ASSERT_EQ(load::Wait(procA), 0) << procA.out;
        EXPECT_EQ(load::ClosedReceipts(procA.home), 1);
    } else {
        // Killed: its chief is refused until it has counted as stopped for
        // longer than a receipt takes, and then answers by its journal.
        ::kill(procA.pid, SIGKILL);
        EXPECT_EQ(load::Wait(procA), -SIGKILL);
        const bool printed = load::ClosedReceipts(procA.home) == 1;
        EXPECT_EQ(printed, d.moment == Moment::AfterCloseCheck);
        for (;;) {
            const long long before = age();
            bool shown = false;
            std::string outcome;
            const std::string told = chief(printed ? "done" : "not-done", shown, outcome);
            const long long after = age();
            if (shown) {
                EXPECT_GE(after, kKilledStoppedMs) << "settled while its receipt may still print";
                EXPECT_EQ(outcome, printed ? "outcome 1" : "outcome 2") << told;
                break;
            }
            EXPECT_EQ(outcome, "outcome 3") << told;
            ASSERT_LT(before, kKilledStoppedMs + 10000) << "the way out refused long after: " << told;
        }
        EXPECT_EQ(w.Marks(), 0);
        if (!printed) {
            // The order as it was: closed elsewhere, with its receipt.
            load::Process b = w.Task("close", 1, w.cashier, 0, {{}, Machine(w.root, "bbbb", "kassa-b")});
            ASSERT_EQ(load::Wait(b), 0) << b.out;
            homes.push_back(b.home);
        }
    }
    EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"3"}}));
    EXPECT_EQ(w.Marks(), 0);
    EXPECT_EQ(Receipts(homes).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, EveryAttachmentDeleted,
    ::testing::Values(Deletion{"BeforeTheRegisterRunsOn", Moment::BeforeTheRegister, Then::RunsOn},
                      Deletion{"DuringCloseCheckRunsOn", Moment::DuringCloseCheck, Then::RunsOn},
                      Deletion{"AfterCloseCheckRunsOn", Moment::AfterCloseCheck, Then::RunsOn},
                      Deletion{"BeforeTheRegisterKilled", Moment::BeforeTheRegister, Then::Killed},
                      Deletion{"DuringCloseCheckKilled", Moment::DuringCloseCheck, Then::Killed},
                      Deletion{"AfterCloseCheckKilled", Moment::AfterCloseCheck, Then::Killed}),
    [](const ::testing::TestParamInfo<Deletion>& i) { return std::string(i.param.name); });

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) { return load::TestMain(argc, argv); }
