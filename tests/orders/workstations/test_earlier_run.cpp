// A terminal's disk copied while it runs (the same machine id and program
// folder, its run file naming the run it is in), started as a second
// computer: while the first one's renewal is late (stopped), while the
// server's clock runs ahead, or with a run file that says this boot and a
// process that is gone. The copy takes no identity and ends no connection of
// the live terminal, which goes on in its run; its close is refused. After a
// power cut (the first one stopped dead, its connections kept by the
// server), the copy takes the identity once it has itself watched that run
// unrenewed for as long as the lease counts a run as running, and closes
// the order with its one receipt. OS processes of the program.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/WorkstationIdentity.h"
#include "platform/shell/lsan_suppressions.h"
#include "tests/orders/workstations/receipt_mark_world.h"
#include "tests/support/firebird_env.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace marktest;

using Env = std::vector<std::pair<std::string, std::string>>;

// How the live terminal's run looks to the copy as it starts.
enum class Seen {
    Late,        // its process stopped for more than two renewals, less than `fresh`
    ClockAhead,  // the server's clock 20 s ahead of its renewals
    ThisBoot,    // the copied note says this boot and a process that is gone
};

struct Case {
    std::string name;
    Seen seen;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// renew, fresh, fence, receipt (ms): two renewals are 2 s, and the live
// terminal's whole stop stays far below `fresh`.
const char* const kLease = "1000,40000,30000,40000";

// One folder path, machine id and computer name on both disks.
struct Terminals {
    World w{false};
    std::string home = w.root + "/image/vorlanto/";
    Env machine = Machine(w.root, "aaaa", "kassa");

    load::StartOptions On(Env more) const {
        load::StartOptions o{home, machine};
        o.env.insert(o.env.end(), more.begin(), more.end());
        return o;
    }
    // The first terminal, running until `go` exists.
    load::Process First(const std::string& go) { return w.Task("hold", 0, w.waiter, 0, On({{"VORLANTO_WS_GO", go}})); }
    // Its disk copied to the second computer, which takes the folder's
    // place; the copy's note of the run said so by `rewrite`.
    void Copy(const std::function<std::string(std::istringstream&)>& rewrite) {
        const std::string first = w.root + "/first-disk/";
        fs::copy(home, first, fs::copy_options::recursive);
        fs::remove_all(home);
        fs::copy(first, home, fs::copy_options::recursive);
        std::ifstream in(home + core::fiscal::kRunFileName);
        std::stringstream text;
        text << in.rdbuf();
        std::istringstream fields(text.str());
        WriteFile(home + core::fiscal::kRunFileName, rewrite(fields));
    }
    std::string Run() { return One("SELECT RUN_ID FROM WORKSTATION_RUNS"); }
    std::string Holder() { return One("SELECT RUN_ID FROM WORKSTATION_IDENTITY"); }
    std::string One(const std::string& sql) {
        const test::Rows r = w.db.rows(sql);
        return r.size() == 1 ? r[0][0] : "rows: " + std::to_string(r.size());
    }
    test::Rows AttachmentsOf(const load::Process& p) {
        return w.db.rows("SELECT MON$ATTACHMENT_ID FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = " +
                         std::to_string(p.pid) + " ORDER BY 1");
    }
};

// The note as another boot of the computer wrote it.
std::string OfAnotherBoot(std::istringstream& f) {
    std::string run, boot, rest;
    f >> run >> boot;
    std::getline(f, rest);
    return run + " 00000000-0000-4000-8000-000000000000" + rest + "\n";
}

// A process of this boot that has ended: its id, reaped.
long long DeadPid() {
    pid_t pid = 0;
    char arg0[] = "true";
    char* argv[] = {arg0, nullptr};
    if (::posix_spawnp(&pid, "true", nullptr, nullptr, argv, environ) != 0) return 0;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

class ACopiedDiskOfALiveTerminal : public ::testing::TestWithParam<Case> {};

TEST_P(ACopiedDiskOfALiveTerminal, TakesNoIdentityAndEndsNoConnection) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const Case& c = GetParam();
    Terminals t;
    ASSERT_FALSE(t.w.root.empty());
    load::SetLease(t.w.db, kLease);
    load::Process first = t.First(t.w.root + "/end-first");
    Reaped reapedFirst(first);
    ASSERT_TRUE(Eventually([&] { return Saw(first, "running"); })) << first.out;
    const std::string run = t.Run();
    ASSERT_EQ(t.Holder(), run);
    const test::Rows attachments = t.AttachmentsOf(first);
    ASSERT_FALSE(attachments.empty());

    if (c.seen == Seen::ThisBoot) {
        const long long dead = DeadPid();
        ASSERT_GT(dead, 0);
        t.Copy([&](std::istringstream& f) {
            std::string r, boot, pid, started, ns;
            f >> r >> boot >> pid >> started >> ns;
            return r + " " + boot + " " + std::to_string(dead) + " " + started + " " + ns + "\n";
        });
    } else {
        t.Copy(OfAnotherBoot);
    }

    // The server's clock 20 s ahead of every renewal.
    std::optional<ServerClockStep> ahead;
    if (c.seen == Seen::ClockAhead) ahead.emplace(t.w, -20000);
    if (c.seen == Seen::Late) {
        ::kill(first.pid, SIGSTOP);
        ASSERT_TRUE(Eventually([&] {
            return std::stoll(t.One("SELECT DATEDIFF(MILLISECOND FROM RENEWED TO CURRENT_TIMESTAMP) FROM "
                                    "WORKSTATION_RUNS WHERE RUN_ID = " + run)) > 2500;
        }));
    } else if (c.seen == Seen::ClockAhead) {
        ASSERT_TRUE(Eventually([&] {
            return std::stoll(t.One("SELECT DATEDIFF(MILLISECOND FROM RENEWED TO CURRENT_TIMESTAMP) FROM "
                                    "WORKSTATION_RUNS WHERE RUN_ID = " + run)) > 19000;
        }));
    }

    // The copy starts; its close waits.
    const std::string go = t.w.root + "/go-copy";
    load::Process copy = t.w.Task("close", 1, t.w.cashier, 0, t.On({{"VORLANTO_WS_BEFORE", go}}));
    Reaped reapedCopy(copy);
    ASSERT_TRUE(Eventually([&] { return Saw(copy, "ready"); })) << copy.out;
    if (c.seen == Seen::Late) ::kill(first.pid, SIGCONT);
    ahead.reset();

    EXPECT_EQ(t.One("SELECT COUNT(*) FROM WORKSTATION_RUNS WHERE RUN_ID = " + run), "1")
        << "the live terminal's run was forgotten";
    EXPECT_EQ(t.Holder(), run) << "the copy took the live terminal's identity";
    EXPECT_EQ(t.AttachmentsOf(first), attachments) << "a connection of the live terminal was ended";

    // The copy's close is refused: no receipt, the order as it was.
    Touch(go);
    ASSERT_EQ(load::Wait(copy), 0) << copy.out;
    const std::vector<std::string> told = load::Read(copy.out).messages;
    ASSERT_FALSE(told.empty()) << copy.out;
    EXPECT_EQ(told.back().rfind("Чек не пробит: ", 0), 0u) << told.back();
    EXPECT_EQ(load::ClosedReceipts(t.home), 0);
    EXPECT_EQ(t.w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + t.w.order), (test::Rows{{"1"}}));
    EXPECT_EQ(t.Holder(), run);

    // The first terminal ends as it would have.
    Touch(t.w.root + "/end-first");
    ASSERT_EQ(load::Wait(first), 0) << first.out;
    EXPECT_EQ(load::Read(first.out).messages, std::vector<std::string>{}) << first.out;
}

INSTANTIATE_TEST_SUITE_P(Starts, ACopiedDiskOfALiveTerminal,
                         ::testing::Values(Case{"WhileItsRenewalIsLate", Seen::Late},
                                           Case{"WhileTheServersClockRunsAhead", Seen::ClockAhead},
                                           Case{"WithANoteOfThisBootAndAGoneProcess", Seen::ThisBoot}),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

// After a power cut: the first terminal stopped dead (the server keeps its
// connections), its disk's note of another boot. The copy's first close is
// refused while it has watched the run for less than `fresh`; once it has
// watched longer, its close takes the identity and prints the one receipt.
TEST(AStartAfterAPowerCut, TakesTheIdentityOnceItHasWatchedTheRunStopped) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    Terminals t;
    ASSERT_FALSE(t.w.root.empty());
    // fresh 10 s: the copy's first close comes long before it has watched so long.
    load::SetLease(t.w.db, "500,10000,8000,10000");
    load::Process first = t.First(t.w.root + "/end-first");
    Reaped reapedFirst(first);
    ASSERT_TRUE(Eventually([&] { return Saw(first, "running"); })) << first.out;
    const std::string run = t.Run();
    t.Copy(OfAnotherBoot);
    ::kill(first.pid, SIGSTOP);

    const std::string again = t.w.root + "/again";
    load::Process copy = t.w.Task("close", 1, t.w.cashier, 0, t.On({{"VORLANTO_WS_AGAIN", again}}));
    Reaped reapedCopy(copy);
    ASSERT_TRUE(Eventually([&] { return Saw(copy, "waiting"); })) << copy.out;
    const auto waiting = std::chrono::steady_clock::now();
    {
        const std::vector<std::string> told = load::Read(copy.out).messages;
        ASSERT_EQ(told.size(), 1u) << copy.out;
        // No box at its start; the close says how long is left.
        EXPECT_EQ(told[0].rfind("Чек не пробит: прежний запуск программы этого рабочего места («kassa " + t.home +
                                    "») ещё не признан остановленным. Если этот компьютер только что выключили или он "
                                    "потерял сеть, повторите через ",
                                0),
                  0u)
            << told[0];
    }
    EXPECT_EQ(t.Holder(), run);
    EXPECT_EQ(load::ClosedReceipts(t.home), 0);

    // The copy's own clock has run for longer than `fresh` since its start.
    std::this_thread::sleep_until(waiting + std::chrono::milliseconds(10000 + 1000));
    Touch(again);
    ASSERT_EQ(load::Wait(copy), 0) << copy.out;
    EXPECT_EQ(load::Read(copy.out).messages.size(), 1u) << copy.out;
    EXPECT_NE(t.Holder(), run);
    EXPECT_EQ(t.w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + t.w.order), (test::Rows{{"3"}}));
    EXPECT_EQ(load::ClosedReceipts(t.home), 1);
    ::kill(first.pid, SIGKILL);
    load::Wait(first);
}

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) { return load::TestMain(argc, argv); }
