#pragma once
// Benchmarks that run the program in a process of its own: this binary
// started again with arguments, its standard output read to the end.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// The running binary, to start again as a child.
inline const std::string& Self() {
    static const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    return self;
}

inline std::int64_t MonotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A new program folder under $TMPDIR named `what`, with its session and
// lock folders; this process's environment (and so its children's) points
// the program's folder, settings, session marker and embedded engine there.
inline std::filesystem::path ProgramFolder(const std::string& what) {
    namespace fs = std::filesystem;
    const char* tmp = std::getenv("TMPDIR");
    const fs::path dir = fs::path(tmp && *tmp ? tmp : "/tmp") / ("vorlanto-" + what + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "run");
    fs::create_directories(dir / "lock");
    fs::permissions(dir / "run", fs::perms::owner_all);
    ::setenv("VORLANTO_HOME", (dir.string() + "/").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    ::setenv("FIREBIRD_LOCK", (dir / "lock").c_str(), 1);
    return dir;
}

struct ChildRun {
    bool started = false;
    bool exitedZero = false;
    int exitCode = -1;
    std::int64_t spawnedNs = 0;  // MonotonicNs just before the start
    std::string output;
};

// Runs `program` (this binary when empty) with `args` and waits for it.
inline ChildRun RunChild(const std::vector<std::string>& args, const std::string& program = {}) {
    ChildRun r;
    const std::string path = program.empty() ? Self() : program;
    std::vector<std::string> all = {path};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    pid_t pid = 0;
    r.spawnedNs = MonotonicNs();
    const int rc = posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return r;
    }
    r.started = true;
    char buf[256];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) r.output.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.exitedZero = r.exitCode == 0;
    return r;
}

}  // namespace bench
