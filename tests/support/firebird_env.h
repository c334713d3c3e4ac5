#pragma once
// Where the embedded Firebird engine of a test process keeps its lock files:
// one folder for every test process of a run ($VORLANTO_TEST_TMP), so that
// two of them can never open one database file each believing it is alone,
// and a folder a non-root user can write. Must run before the first attach.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace test {

inline void UseTestFirebirdLockDir() {
    if (std::getenv("FIREBIRD_LOCK")) return;
    const char* tmp = std::getenv("VORLANTO_TEST_TMP");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/firebird-lock";
    setenv("FIREBIRD_LOCK", dir.c_str(), 1);
}

// Qt keeps its runtime files in $XDG_RUNTIME_DIR and, without one, makes
// runtime-<user> in the system's temporary folder and leaves it there: the
// tests' runtime folder lives with the run's other files instead.
inline void UseTestRuntimeDir() {
    if (std::getenv("XDG_RUNTIME_DIR")) return;
    const char* tmp = std::getenv("VORLANTO_TEST_TMP");
    if (!tmp || !*tmp) return;
    const std::string dir = std::string(tmp) + "/xdg-runtime";
    ::mkdir(dir.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

// The settings tree ($XDG_CONFIG_HOME/vorlanto-registry) of a test process
// is its own, never the user's: a driver the user's program registered there
// would answer a test that expects none, and a test's registrations would
// reach the user's program. One folder a process, removed at its end (not by
// a forked child's end).
inline void UseTestConfigDir() {
    const char* tmp = std::getenv("VORLANTO_TEST_TMP");
    if (!tmp || !*tmp) return;
    static const pid_t owner = ::getpid();
    static const std::string dir = std::string(tmp) + "/xdg-config-" + std::to_string(owner);
    ::mkdir(dir.c_str(), 0700);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    std::atexit([] {
        if (::getpid() != owner) return;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    });
}

}  // namespace test
