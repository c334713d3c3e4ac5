#pragma once
// Where the embedded Firebird engine of a test process keeps its lock files:
// one folder for every test process of a run ($VORLANTO_TEST_TMP), so that
// two of them can never open one database file each believing it is alone,
// and a folder a non-root user can write. Must run before the first attach.

#include <cstdlib>
#include <string>

namespace test {

inline void UseTestFirebirdLockDir() {
    if (std::getenv("FIREBIRD_LOCK")) return;
    const char* tmp = std::getenv("VORLANTO_TEST_TMP");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/firebird-lock";
    setenv("FIREBIRD_LOCK", dir.c_str(), 1);
}

}  // namespace test
