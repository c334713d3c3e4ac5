// The program ends within two seconds of SIGTERM, whenever it comes (from
// the first moments of start-up on, during its start-up writes, in the
// message loop), and leaves the database free for the next copy. A second
// copy ends at once, silently, display or not.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

#include "core/schema/schema.h"
#include "platform/db/db.h"
#include "platform/shell/files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Folder {
    fs::path root;
    Folder() {
        const char* base = std::getenv("VORLANTO_TEST_TMP");
        std::string t = std::string(base && *base ? base : "/tmp") + "/exit-XXXXXX";
        fs::create_directories(fs::path(t).parent_path());
        root = ::mkdtemp(t.data());
        for (const char* d : {"home", "config", "run"}) fs::create_directories(root / d);
        ::chmod((root / "run").c_str(), 0700);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// With `display` false the program finds neither a display nor a platform
// plug-in; its standard output and error go to `output`.
pid_t StartProgram(const Folder& f, bool display = true, const std::string& output = "/dev/null") {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    const std::pair<std::string, std::string> vars[] = {{"VORLANTO_HOME", (f.root / "home").string() + "/"},
                                                        {"XDG_CONFIG_HOME", (f.root / "config").string()},
                                                        {"XDG_RUNTIME_DIR", (f.root / "run").string()},
                                                        {"QT_QPA_PLATFORM", "offscreen"}};
    for (const auto& [name, value] : vars) {
        std::erase_if(env, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
        env.push_back(name + "=" + value);
    }
    if (!display)
        for (const std::string name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            std::erase_if(env, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    char* argv[] = {const_cast<char*>(VORLANTO_PROGRAM), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, VORLANTO_PROGRAM, &fa, nullptr, argv, envp.data()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// Milliseconds until the process ended, or -1 after `limitMs` (then it is killed).
int EndedWithin(pid_t pid, int limitMs, int* exitStatus = nullptr) {
    const auto t0 = Clock::now();
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            if (exitStatus) *exitStatus = status;
            return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
        }
        if (Clock::now() - t0 > std::chrono::milliseconds(limitMs)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// A folder with a new database that Net.txt names.
fs::path WithDatabase(const Folder& f) {
    const fs::path file = f.root / "home" / "morvada.fdb";
    core::schema::CreateDatabase(file, {8192, false, 0600});
    shell::write_text_lines(f.root / "home" / "Net.txt", {"Local", file.string()});
    return file;
}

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
    const pid_t first = StartProgram(f);
    ASSERT_NE(first, 0);
    for (int i = 0; i < 2000 && !MarkerHeld(f.root / "run"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(MarkerHeld(f.root / "run")) << "the first copy never claimed the marker";

    for (const bool display : {true, false}) {
        SCOPED_TRACE(display ? "with a display" : "without a display");
        const fs::path output = f.root / (display ? "second-display.txt" : "second-none.txt");
        const pid_t second = StartProgram(f, display, output.string());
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

TEST(ProgramExit, SigtermAtAnyMomentEndsWithinTwoSecondsAndFreesTheDatabase) {
    Folder f;
    const fs::path file = WithDatabase(f);

    std::mt19937 rnd{std::random_device{}()};
    int slowest = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t pid = StartProgram(f);
        ASSERT_NE(pid, 0);
        // Half the rounds in the first moments of start-up (connecting, its
        // audit line), the others anywhere in the first second and a half.
        const int delay = static_cast<int>(rnd() % (round % 2 ? 250 : 1500));
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        ::kill(pid, SIGTERM);
        const int took = EndedWithin(pid, 2000);
        ASSERT_GE(took, 0) << "still running 2 s after SIGTERM (sent " << delay << " ms after start)";
        slowest = std::max(slowest, took);

        // The next copy opens the database at once.
        db::Database next(file.string());
        next.Params = {"user_name=SYSDBA", "lc_ctype=WIN1251"};
        ASSERT_NO_THROW(next.Open());
        next.Close();
    }
    std::printf("slowest end after SIGTERM: %d ms\n", slowest);
}

}  // namespace
