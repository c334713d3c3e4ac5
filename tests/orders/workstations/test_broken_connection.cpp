// A workstation that runs on while the server drops its attachment (an
// administrator deletes it from MON$ATTACHMENTS) or restarts, before, during
// and after its register's CloseCheck. Its lease has an attachment of its own
// that connects again, so it still counts as running: a shift chief is
// refused whatever he answers. The workstation is told in Russian that the
// connection broke, connects again by itself at its next action, and
// finishes its own receipt then by its register's notes. One receipt in
// every journal. The server is one of the test's own, on a port of its own
// (bench/workstations/server), so that it may be restarted.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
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
        env_.push_back(std::make_unique<test::ScopedEnv>("VORLANTO_TEST_SERVER_DIR", state_ + "/db"));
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
    // Stopped (its attachments end) and started again on the same port.
    bool Restart() {
        const bool started = Script("bench_server_state=" + state_ + "; bench_server_stop && bench_server_launch " +
                                    std::to_string(port_) + " " + state_);
        KeepFailures();
        return started;
    }
    // What the script found of each start that did not listen in time.
    const std::string& failures() const { return failures_; }

private:
    void Stop() {
        if (!state_.empty()) Script("bench_server_state=" + state_ + "; bench_server_stop");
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

enum class Fault { Deleted, Restarted };
enum class Moment { BeforeTheRegister, DuringCloseCheck, AfterCloseCheck };

struct Case {
    const char* name;
    Fault fault;
    Moment moment;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ABrokenConnection : public ::testing::TestWithParam<Case> {};

TEST_P(ABrokenConnection, IsToldInRussianAndTheWorkstationFinishesItsOwnReceiptOnce) {
    if (::geteuid() != 0) GTEST_SKIP() << "a server of the test's own runs as the user firebird: root only";
    if (!fs::exists("/usr/sbin/firebird")) GTEST_SKIP() << "Debian's Firebird server is not installed";
    const Case& c = GetParam();
    OwnServer server;
    ASSERT_TRUE(server.ready()) << "the test's own server did not start\n" << server.failures();
    World w(false);
    ASSERT_FALSE(w.root.empty());

    // A closes the order, held at the moment; then closes it once more when
    // the test lets it (the user's second try).
    const std::string hold = w.root + "/a-hold", again = w.root + "/a-again";
    load::StartOptions a{{}, Machine(w.root, "aaaa", "kassa-a")};
    a.env.insert(a.env.end(), {{"VORLANTO_LEASE_MS", kLease}, {"VORLANTO_WS_AGAIN", again}});
    if (c.moment == Moment::AfterCloseCheck)
        a.env.emplace_back("VORLANTO_WS_HOLD_AFTER", "CloseCheck:" + hold);
    else
        a.env.emplace_back("VORLANTO_RECEIPT_HOLD", hold);
    // The register's CloseCheck takes 12 s: a server's stop (5 s at most) and
    // start fall well within it.
    if (c.moment == Moment::DuringCloseCheck) a.env.emplace_back("VORLANTO_FISCAL_DELAY_MS", "12000");
    load::Process procA = w.Task("close", 0, w.waiter, 0, a);
    const Reaped reaped{procA};
    ASSERT_TRUE(Eventually([&] { return fs::exists(hold + ".held"); })) << procA.out;
    ASSERT_EQ(w.Marks(), 1);
    if (c.moment == Moment::DuringCloseCheck) {
        // Its register at work on the receipt.
        Touch(hold);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }

    if (c.fault == Fault::Deleted) {
        // The program's own attachment, which holds the order.
        w.db.exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = (SELECT R.ATTACHMENT_ID FROM "
                  "WORKSTATION_RUNS R JOIN RECEIPT_MARK M ON M.RUN_ID = R.RUN_ID)");
    } else {
        ASSERT_TRUE(server.Restart()) << server.failures();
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
        o.env.insert(o.env.end(), {{"VORLANTO_WS_ANSWER", answer}, {"VORLANTO_LEASE_MS", kLease}});
        load::Process p = w.Task("way-out", index++, w.chief, 0, o);
        EXPECT_EQ(load::Wait(p), 0) << p.out;
        EXPECT_TRUE(Saw(p, "outcome 3")) << answer << "\n" << p.out;
        EXPECT_FALSE(Saw(p, "shown")) << answer;
        homes.push_back(p.home);
    }
    EXPECT_EQ(w.Marks(), 1);

    // A goes on: its close fails with the connection, said in Russian; the
    // second try connects again and finishes the receipt by the notes.
    if (c.moment != Moment::DuringCloseCheck) Touch(hold);
    ASSERT_TRUE(Eventually([&] { return Saw(procA, "waiting"); })) << procA.out;
    const std::vector<std::string> told = load::Read(procA.out).messages;
    ASSERT_FALSE(told.empty()) << procA.out;
    for (const std::string& m : told)
        EXPECT_NE(m.find(db::Database::ConnectionLostText), std::string::npos) << m;
    Touch(again);
    ASSERT_EQ(load::Wait(procA), 0) << procA.out;
    EXPECT_EQ(load::Read(procA.out).messages, told) << "the second try says nothing";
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
                      Case{"RestartedAfterCloseCheck", Fault::Restarted, Moment::AfterCloseCheck}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) { return load::TestMain(argc, argv); }
