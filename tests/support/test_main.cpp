#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    // No display in CI; Qt-based tests render offscreen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The embedded Firebird engine keeps its lock files here; every test
    // process shares one folder, so that two of them can never open one
    // database file each believing it is alone.
    if (!std::getenv("FIREBIRD_LOCK")) {
        const char* tmp = std::getenv("VORLANTO_TEST_TMP");
        std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/firebird-lock";
        setenv("FIREBIRD_LOCK", dir.c_str(), 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
