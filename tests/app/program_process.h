#pragma once
// The program (or a probe running its sequence) as a child process of a
// test, in a folder of its own: program folder, settings, session folder
// (the single-instance marker), engine lock folder and temporary folder.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/schema/schema.h"
#include "platform/shell/files.h"

extern char** environ;

namespace test::process {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Folder {
    fs::path root;
    Folder() {
        const char* base = std::getenv("VORLANTO_TEST_TMP");
        std::string t = std::string(base && *base ? base : "/tmp") + "/exit-XXXXXX";
        fs::create_directories(fs::path(t).parent_path());
        root = ::mkdtemp(t.data());
        for (const char* d : {"home", "config", "run", "lock", "tmp"}) fs::create_directories(root / d);
        ::chmod((root / "run").c_str(), 0700);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

struct Start {
    const char* program;
    // Without a display the program finds neither one nor a platform plug-in.
    bool display = true;
    // Where its standard output and error go.
    std::string output = "/dev/null";
    // Its embedded engine keeps its lock files in the folder's "lock"
    // instead of the one this test process shares.
    bool ownLock = false;
    // Further variables, set after the folder's own.
    std::vector<std::pair<std::string, std::string>> env = {};
    // Its arguments.
    std::vector<std::string> args = {};
};

inline pid_t StartProgram(const Folder& f, const Start& s) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    if (s.ownLock) {
        std::erase_if(env, [](const std::string& e) { return e.rfind("FIREBIRD_LOCK=", 0) == 0; });
        env.push_back("FIREBIRD_LOCK=" + (f.root / "lock").string());
    }
    const std::pair<std::string, std::string> vars[] = {{"VORLANTO_HOME", (f.root / "home").string() + "/"},
                                                        {"XDG_CONFIG_HOME", (f.root / "config").string()},
                                                        {"XDG_RUNTIME_DIR", (f.root / "run").string()},
                                                        {"QT_QPA_PLATFORM", "offscreen"}};
    std::vector<std::pair<std::string, std::string>> all(std::begin(vars), std::end(vars));
    all.insert(all.end(), s.env.begin(), s.env.end());
    for (const auto& [name, value] : all) {
        std::erase_if(env, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
        env.push_back(name + "=" + value);
    }
    if (!s.display)
        for (const std::string name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            std::erase_if(env, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, s.output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, s.output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<std::string> args{s.program};
    args.insert(args.end(), s.args.begin(), s.args.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, s.program, &fa, nullptr, argv.data(), envp.data()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// The lines of a /proc status file that begin with one of `keys`.
inline std::string StatusLines(const std::string& status, std::initializer_list<const char*> keys) {
    std::istringstream in(status);
    std::string out, line;
    while (std::getline(in, line))
        for (const char* k : keys)
            if (line.rfind(k, 0) == 0) out += " " + line;
    return out;
}

inline std::string FileText(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Each thread of `pid`: its id and name, where it waits in the kernel, its
// status file and the signals it blocks (SigBlk).
struct Thread {
    std::string id, name, wait, status;
    unsigned long long blocked = 0;
};
inline std::vector<Thread> ThreadsOf(pid_t pid) {
    std::vector<Thread> threads;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        Thread t;
        t.id = task.path().filename().string();
        std::ifstream comm(task.path() / "comm"), wchan(task.path() / "wchan");
        std::getline(comm, t.name);
        std::getline(wchan, t.wait);
        t.status = FileText(task.path() / "status");
        const std::string blocked = StatusLines(t.status, {"SigBlk:"});
        if (!blocked.empty()) t.blocked = std::stoull(blocked.substr(blocked.find(':') + 1), nullptr, 16);
        threads.push_back(t);
    }
    return threads;
}

// How a process that did not end stands, for the failure's message: its
// signals (pending, blocked, ignored, caught) and each thread's state and
// where it waits in the kernel.
inline std::string ProcessState(pid_t pid) {
    const fs::path proc = "/proc/" + std::to_string(pid);
    std::string out = "process" + StatusLines(FileText(proc / "status"),
                                              {"State", "SigPnd", "ShdPnd", "SigBlk", "SigIgn", "SigCgt"});
    for (const Thread& t : ThreadsOf(pid))
        out += "\nthread " + t.id + " " + t.name + " wchan " + t.wait + StatusLines(t.status, {"State", "SigPnd", "SigBlk"});
    return out;
}

// Milliseconds until the process ended, or -1 after `limitMs` (then it is
// killed, and `state`, when given, tells how it stood).
inline int EndedWithin(pid_t pid, int limitMs, int* exitStatus = nullptr, std::string* state = nullptr) {
    const auto t0 = Clock::now();
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            if (exitStatus) *exitStatus = status;
            return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
        }
        if (Clock::now() - t0 > std::chrono::milliseconds(limitMs)) {
            if (state) *state = ProcessState(pid);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// A folder with a new database that Net.txt names.
inline fs::path WithDatabase(const Folder& f) {
    const fs::path file = f.root / "home" / "morvada.fdb";
    core::schema::CreateDatabase(file, {8192, false, 0600});
    shell::write_text_lines(f.root / "home" / "Net.txt", {"Local", file.string()});
    return file;
}

}  // namespace test::process
