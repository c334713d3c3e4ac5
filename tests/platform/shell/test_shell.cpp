#include "platform/shell/shell.h"

#include "scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Restores an environment variable when the test ends.
class EnvVar {
public:
    explicit EnvVar(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v, had_ = true;
    }
    ~EnvVar() { had_ ? ::setenv(name_, old_.c_str(), 1) : ::unsetenv(name_); }
    void set(const std::string& v) { ::setenv(name_, v.c_str(), 1); }
    void unset() { ::unsetenv(name_); }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// The machine id is read from the file as the system writes it (one line,
// a newline at the end); a file that is missing, empty or not a regular file
// gives nothing rather than a made-up id.
TEST(MachineId, ReadFromTheFileTheSettingNames) {
    EnvVar file("VORLANTO_MACHINE_ID_FILE");
    ScratchDir dir;
    const auto path = dir.path() / "machine-id";
    struct Case {
        const char* content;
        const char* id;
    };
    for (const Case& c : {Case{"0123456789abcdef0123456789abcdef\n", "0123456789abcdef0123456789abcdef"},
                          Case{"  fedcba\r\nsecond line\n", "fedcba"}, Case{"", ""}, Case{"\n\n", ""}}) {
        {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            std::fputs(c.content, f);
            std::fclose(f);
        }
        file.set(path.string());
        EXPECT_EQ(shell::machine_id(), c.id) << c.content;
    }
    file.set((dir.path() / "none").string());
    EXPECT_EQ(shell::machine_id(), "");
    file.set(dir.path().string());
    EXPECT_EQ(shell::machine_id(), "");
}

// A process is known to have ended only when it has: the id of a child that
// has exited (reaped, or not yet), or the id given to another process since;
// never a process that runs, one whose start cannot be read, or an id of
// another process id namespace.
TEST(ProcessEnded, OnlyWhenItHasForSure) {
    EXPECT_FALSE(shell::boot_id().empty());
    EXPECT_EQ(shell::boot_id(), shell::boot_id());
    const shell::ProcessStamp self = shell::this_process();
    ASSERT_EQ(self.pid, ::getpid());
    ASSERT_NE(self.started, 0u);
    ASSERT_FALSE(self.pid_namespace.empty());
    EXPECT_FALSE(shell::process_ended(self));

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[1]);
        char c = 0;
        (void)::read(ready[0], &c, 1);  // runs until told to end
        ::_exit(0);
    }
    ::close(ready[0]);
    // Its start as the program notes it (field 22), read from outside the child.
    shell::ProcessStamp running{child, 0, self.pid_namespace};
    {
        std::FILE* f = std::fopen(("/proc/" + std::to_string(child) + "/stat").c_str(), "r");
        ASSERT_NE(f, nullptr);
        char buf[4096] = {};
        const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        const std::string text(buf, n);
        std::size_t at = text.rfind(')') + 2;
        for (int field = 3; field < 22; ++field) at = text.find(' ', at) + 1;
        running.started = std::stoull(text.substr(at));
    }
    EXPECT_FALSE(shell::process_ended(running));
    struct Case {
        const char* what;
        shell::ProcessStamp stamp;
        bool ended;
    };
    const Case others[] = {
        {"the same id, started at another moment", {child, running.started + 1, self.pid_namespace}, true},
        {"an id of another namespace", {child, running.started + 1, "pid:[1]"}, false},
        {"a namespace not known", {child, running.started + 1, ""}, false},
        {"no id", {0, running.started, self.pid_namespace}, false},
    };
    for (const Case& c : others) EXPECT_EQ(shell::process_ended(c.stamp), c.ended) << c.what;

    // Exited, not yet reaped (a zombie): ended; reaped: ended.
    ::close(ready[1]);
    bool zombie = false;
    for (int i = 0; i < 500 && !zombie; ++i) {
        siginfo_t info{};
        zombie = ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
        if (!zombie) ::usleep(10000);
    }
    ASSERT_TRUE(zombie);
    EXPECT_TRUE(shell::process_ended(running));
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(shell::process_ended(running));
}

TEST(ProgramDir, HomeVariableOrExecutableFolder) {
    EnvVar home("VORLANTO_HOME");
    home.set("/srv/vorlanto");
    EXPECT_EQ(shell::program_dir(), "/srv/vorlanto/");
    home.set("/srv/vorlanto/");
    EXPECT_EQ(shell::program_dir(), "/srv/vorlanto/");
    EXPECT_EQ(shell::program_file("Net.txt"), "/srv/vorlanto/Net.txt");
    home.set("");
    EXPECT_EQ(shell::program_dir(), std::filesystem::canonical(TEST_BINARY_DIR).string() + "/");
    home.unset();
    EXPECT_EQ(shell::program_file("Net.txt"), std::filesystem::canonical(TEST_BINARY_DIR).string() + "/Net.txt");
}

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override { runtime_.set(dir_.path().string()); }
    void TearDown() override { shell::release_single_instance(kName); }

    // Runs f in a child process and returns its exit code.
    template <class F>
    static int in_child(F f) {
        pid_t pid = ::fork();
        if (pid == 0) ::_exit(f());
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static int claim_code() { return static_cast<int>(shell::claim_single_instance(kName).state); }

    static constexpr const char* kName = "one_inst_memfile_vorlanto";
    ScratchDir dir_;
    EnvVar runtime_{"XDG_RUNTIME_DIR"};
};

TEST_F(SingleInstance, SecondCopyIsRefused) {
    EXPECT_EQ(shell::single_instance_path(kName), (dir_.path() / "one_inst_memfile_vorlanto.lock").string());
    ASSERT_TRUE(shell::acquire_single_instance(kName));
    EXPECT_TRUE(shell::acquire_single_instance(kName));  // the holder asking again
    EXPECT_EQ(in_child(claim_code), static_cast<int>(shell::Instance::AlreadyRunning));
    EXPECT_EQ(in_child([] { return shell::acquire_single_instance(kName) ? 1 : 0; }), 0);
    shell::release_single_instance(kName);
    EXPECT_EQ(in_child(claim_code), static_cast<int>(shell::Instance::First));
}

TEST_F(SingleInstance, MarkerGoesWithAKilledProcess) {
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    pid_t holder = ::fork();
    if (holder == 0) {
        char ok = shell::acquire_single_instance(kName) ? 'y' : 'n';
        (void)!::write(pipefd[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(pipefd[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    EXPECT_EQ(shell::claim_single_instance(kName).state, shell::Instance::AlreadyRunning);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(shell::claim_single_instance(kName).state, shell::Instance::First);
    ::close(pipefd[0]);
    ::close(pipefd[1]);
}

TEST_F(SingleInstance, ChildProgramsDoNotInheritTheMarker) {
    ASSERT_TRUE(shell::acquire_single_instance(kName));
    // A program started while the marker is held (an office suite, say) and
    // still running after the program ended must not keep it.
    pid_t child = 0;
    char arg0[] = "sleep", arg1[] = "30";
    char* argv[] = {arg0, arg1, nullptr};
    ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
    shell::release_single_instance(kName);
    EXPECT_EQ(in_child(claim_code), static_cast<int>(shell::Instance::First));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST_F(SingleInstance, PlantedLinkIsNotFollowed) {
    std::filesystem::path target = dir_.path() / "victim";
    std::filesystem::create_symlink(target, dir_.path() / "one_inst_memfile_vorlanto.lock");
    shell::InstanceClaim claim = shell::claim_single_instance(kName);
    EXPECT_EQ(claim.state, shell::Instance::Unavailable);
    EXPECT_NE(claim.error.find("one_inst_memfile_vorlanto.lock"), std::string::npos) << claim.error;
    EXPECT_FALSE(std::filesystem::exists(target));
    // A marker that cannot be made does not stop the program.
    EXPECT_TRUE(shell::acquire_single_instance(kName));
}

TEST_F(SingleInstance, PerUserFileInTmpWithoutRuntimeDir) {
    runtime_.unset();
    EXPECT_EQ(shell::single_instance_path(kName), "/tmp/one_inst_memfile_vorlanto-" + std::to_string(::getuid()) + ".lock");
    runtime_.set("/nonexistent/run");
    EXPECT_EQ(shell::single_instance_path(kName).rfind("/tmp/", 0), 0u);
    for (const char* bad : {"", "a/b", "..", "x y"})
        EXPECT_THROW(shell::claim_single_instance(bad), std::invalid_argument) << bad;
}

TEST(Kiosk, RecordsStateAndTellsTheObserver) {
    std::vector<std::pair<bool, bool>> seen;
    shell::set_kiosk_observer([&](bool taskbar, bool icons) { seen.emplace_back(taskbar, icons); });
    EXPECT_TRUE(shell::taskbar_shown());
    EXPECT_TRUE(shell::desktop_icons_shown());
    shell::show_taskbar(false);
    shell::show_desktop_icons(false);
    EXPECT_FALSE(shell::taskbar_shown());
    EXPECT_FALSE(shell::desktop_icons_shown());
    shell::show_taskbar(true);
    shell::show_desktop_icons(true);
    shell::set_kiosk_observer({});
    shell::show_taskbar(true);
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{false, true}, {false, false}, {true, false}, {true, true}}));
}

TEST(Beep, GoesToTheInstalledHandler) {
    shell::beep(600, 7);  // silent, no handler
    std::vector<std::pair<int, int>> beeps;
    shell::set_beep_handler([&](int f, int ms) { beeps.emplace_back(f, ms); });
    shell::beep(800, 150);
    shell::beep(600, 7);
    shell::set_beep_handler({});
    shell::beep(1000, 1);
    EXPECT_EQ(beeps, (std::vector<std::pair<int, int>>{{800, 150}, {600, 7}}));
}

}  // namespace
