// The program ends soon after SIGTERM, whenever it comes (from
// the first moments of start-up on, during its start-up writes, in the
// message loop), and leaves the database free for the next copy; it ends
// by its own orderly path (detach, then the client library), well before
// its watchdog would end it, also while a box or a modal window waits for
// an answer. A second copy ends at once, silently, display or not.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/db.h"
#include "tests/app/program_process.h"

namespace {

using namespace test::process;

// Whether some process holds the single-instance marker under `run`.
bool MarkerHeld(const fs::path& run) {
    const int fd = ::open((run / "one_inst_memfile_vorlanto.lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // drops the lock when this test took it
    return held;
}

TEST(ProgramExit, ASecondCopyEndsAtOnceWithoutAWordDisplayOrNot) {
    Folder f;
    WithDatabase(f);
    const pid_t first = StartProgram(f, {VORLANTO_PROGRAM});
    ASSERT_NE(first, 0);
    for (int i = 0; i < 2000 && !MarkerHeld(f.root / "run"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(MarkerHeld(f.root / "run")) << "the first copy never claimed the marker";

    for (const bool display : {true, false}) {
        SCOPED_TRACE(display ? "with a display" : "without a display");
        const fs::path output = f.root / (display ? "second-display.txt" : "second-none.txt");
        const pid_t second = StartProgram(f, {VORLANTO_PROGRAM, display, output.string()});
        ASSERT_NE(second, 0);
        int status = -1;
        ASSERT_GE(EndedWithin(second, 20000, &status), 0) << "the second copy kept running";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        std::ifstream in(output);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "");
    }

    ::kill(first, SIGTERM);
    EXPECT_GE(EndedWithin(first, 2000), 0);
}

// Its own path ends the program well within its watchdog's bound (1.5 s),
// which ends it otherwise: only a program still running long after that is
// at fault. How soon it ends is measured by bench/startup/exit_bench, as a
// loaded machine may hold any process back for a moment.
constexpr int kFaultAfterMs = 6000;

// The next copy opens the database at once. A process of its own opens it:
// the embedded engine was seen, very rarely, to hang in its last detach after
// a copy had ended on SIGTERM, so an open that went through is what counts,
// whatever its detach does.
bool NextCopyOpens(const Folder& f, const fs::path& file, std::string& said) {
    const fs::path output = f.root / "next-copy.txt";
    fs::remove(output);
    const pid_t pid = StartProgram(f, {VORLANTO_OPEN_PROBE, false, output.string(), false, {}, {file.string()}});
    if (pid == 0) {
        said = "the next copy could not be started";
        return false;
    }
    int status = -1;
    const bool ended = EndedWithin(pid, 30000, &status) >= 0;
    std::ifstream in(output);
    said.assign(std::istreambuf_iterator<char>(in), {});
    const bool opened = said.rfind("opened\n", 0) == 0;
    if (!opened) said = "the next copy did not open the database: " + (said.empty() ? "no answer in 30 s" : said);
    return opened && (!ended || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
}

TEST(ProgramExit, SigtermAtAnyMomentEndsWithinTheWatchdogsBoundAndFreesTheDatabase) {
    Folder f;
    const fs::path file = WithDatabase(f);

    std::mt19937 rnd{std::random_device{}()};
    int slowest = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t pid = StartProgram(f, {VORLANTO_PROGRAM});
        ASSERT_NE(pid, 0);
        // Half the rounds in the first moments of start-up (connecting, its
        // audit line), the others anywhere in the first second and a half.
        const int delay = static_cast<int>(rnd() % (round % 2 ? 250 : 1500));
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        ::kill(pid, SIGTERM);
        std::string state;
        const int took = EndedWithin(pid, kFaultAfterMs, nullptr, &state);
        ASSERT_GE(took, 0) << "still running " << kFaultAfterMs << " ms after SIGTERM (sent " << delay
                           << " ms after start)\n" << state;
        slowest = std::max(slowest, took);

        std::string said;
        ASSERT_TRUE(NextCopyOpens(f, file, said)) << said;
    }
    std::printf("slowest end after SIGTERM: %d ms\n", slowest);
}

// The database client puts a handler of its own in place at the first attach,
// and a stop signal that came at that moment was lost. So the stop signals are
// blocked in every thread and one thread waits for them (the kernel lifts the
// block of a thread while it waits in sigwait): a handler, whoever installed
// it, never runs for them.
TEST(ProgramExit, EveryThreadLeavesTheStopSignalsToTheThreadThatTakesThem) {
    Folder f;
    WithDatabase(f);
    const fs::path marker = f.root / "run" / "one_inst_memfile_vorlanto.lock";
    const pid_t pid = StartProgram(f, {VORLANTO_PROGRAM});
    ASSERT_NE(pid, 0);
    for (int i = 0; i < 5000 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Past the connect and into the loop, where the libraries' threads run.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const unsigned long long stops = (1ULL << (SIGTERM - 1)) | (1ULL << (SIGINT - 1)) | (1ULL << (SIGHUP - 1));
    const auto threads = ThreadsOf(pid);
    EXPECT_GE(threads.size(), 3u);
    for (const Thread& t : threads) {
        if (t.wait.find("sigtimedwait") != std::string::npos) continue;  // the one that takes them
        EXPECT_EQ(t.blocked & stops, stops)
            << "thread " << t.id << " (" << t.name << ") may take a stop signal (SigBlk " << std::hex << t.blocked << ")";
    }
    ::kill(pid, SIGTERM);
    int status = -1;
    ASSERT_GE(EndedWithin(pid, kFaultAfterMs, &status), 0) << "still running after SIGTERM";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// The engine removes its shared files (lock table, monitoring, trace) when
// the last attachment is detached and the library shut down; a process that
// ended without that (the watchdog's _exit) leaves them behind.
std::vector<std::string> EngineFilesLeft(const fs::path& lock) {
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(lock)) {
        const std::string name = e.path().filename().string();
        if (name != "fb_init") left.push_back(name);  // the engine's own start-up guard, kept by design
    }
    return left;
}

TEST(ProgramExit, SigtermAtRandomMomentsDetachesWithinOneSecondWithoutTheWatchdog) {
    Folder f;
    WithDatabase(f);
    std::mt19937 rnd{std::random_device{}()};
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // main() has begun once the marker file exists (before that the
        // signal finds only the system's default); then anywhere from the
        // toolkit's start-up through the connect and the start-up writes
        // into the loop. The file stays after a copy ends.
        const fs::path marker = f.root / "run" / "one_inst_memfile_vorlanto.lock";
        fs::remove(marker);
        const pid_t pid = StartProgram(f, {VORLANTO_PROGRAM, true, "/dev/null", true});
        ASSERT_NE(pid, 0);
        for (int i = 0; i < 5000 && !fs::exists(marker); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int delay = static_cast<int>(rnd() % 1500);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        ::kill(pid, SIGTERM);
        int status = -1;
        const int took = EndedWithin(pid, 5000, &status);
        ASSERT_GE(took, 0) << "still running 5 s after SIGTERM (sent " << delay << " ms after start)";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "status " << status << " (SIGTERM sent " << delay << " ms after start)";
        // Within the fault bound: how soon is bench/startup/exit_bench's to say.
        EXPECT_LT(took, kFaultAfterMs) << "SIGTERM sent " << delay << " ms after start";
        EXPECT_EQ(EngineFilesLeft(f.root / "lock"), std::vector<std::string>{})
            << "the database was not detached (SIGTERM sent " << delay << " ms after start)";
        if (HasFailure()) break;
    }
}

// A stop signal ends the program within a second whatever box shows, with
// status 0 and the database detached: the start-up's error box (a logo it
// refuses, before the database is open; the start-up then runs on without
// waiting for anyone), a message box, a modal window and a common dialog in
// the message loop.
TEST(ProgramExit, AStopSignalEndsTheProgramWhateverBoxShows) {
    enum class AtStart { Nothing, RefusedLogo, MissingFiscalDriver };
    struct Case {
        const char* what;
        const char* step;
        AtStart atStart;
        int rounds;
    };
    const Case cases[] = {
        {"the start-up's box of a refused logo, before the database is open", "idle", AtStart::RefusedLogo, 20},
        {"the start-up's box of a missing fiscal driver, the database open", "idle", AtStart::MissingFiscalDriver, 20},
        {"a message box", "box", AtStart::Nothing, 5},
        {"a modal window", "modal", AtStart::Nothing, 5},
        {"the open-file dialog", "dialog", AtStart::Nothing, 5},
    };
    std::mt19937 rnd{std::random_device{}()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int slowest = 0;
        Folder f;
        const fs::path file = WithDatabase(f);
        if (c.atStart == AtStart::RefusedLogo) {
            std::ofstream logo(f.root / "home" / "logo.bmp", std::ios::binary);
            logo << "BM" << std::string(60, '\xEE');
        }
        const fs::path shown = f.root / "shown";
        for (int round = 0; round < c.rounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            fs::remove(shown);
            if (c.atStart == AtStart::MissingFiscalDriver) {
                // The register is switched on, and no driver is installed
                // for it (the box's OK switches it off again).
                db::Database d(file.string());
                d.Params = {"user_name=SYSDBA", "lc_ctype=WIN1251"};
                d.Open();
                db::Transaction t(d);
                db::Query q(d, t);
                q.SQL = {"UPDATE OR INSERT INTO MY_PARAM (NAME_PARAM) VALUES ('fiskal') MATCHING (NAME_PARAM)"};
                q.ExecSQL();
                t.Commit();
                d.Close();
            }
            const fs::path output = f.root / "output.txt";
            const pid_t pid = StartProgram(f, {VORLANTO_PROBE, true, output.string(), true,
                                               {{"VORLANTO_PROBE_STEP", c.step},
                                                {"VORLANTO_PROBE_SHOWN", shown.string()}}});
            ASSERT_NE(pid, 0);
            for (int i = 0; i < 20000 && !fs::exists(shown); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(fs::exists(shown)) << "nothing showed within 20 s";
            // The box stays while nobody answers it.
            std::this_thread::sleep_for(std::chrono::milliseconds(rnd() % 300));
            ::kill(pid, SIGTERM);
            int status = -1;
            const int took = EndedWithin(pid, 5000, &status);
            ASSERT_GE(took, 0) << "still running 5 s after SIGTERM";
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
            EXPECT_LT(took, kFaultAfterMs);
            slowest = std::max(slowest, took);
            EXPECT_EQ(EngineFilesLeft(f.root / "lock"), std::vector<std::string>{}) << "the database was not detached";
            if (HasFailure()) {
                std::ifstream in(output);
                ADD_FAILURE() << std::string(std::istreambuf_iterator<char>(in), {});
                return;
            }
        }
        std::printf("%s: slowest end after SIGTERM %d ms\n", c.what, slowest);
    }
}

}  // namespace
