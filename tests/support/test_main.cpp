/*
 * Runs a binary's Google tests after the environment calls, which come first so that no test body
 * starts without them.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/firebird_env.h"
#include "platform/shell/lsan_suppressions.h"

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) {
    // No display in CI; Qt-based tests render offscreen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    test::UseTestFirebirdLockDir();
    test::UseTestRuntimeDir();
    test::UseTestConfigDir();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
