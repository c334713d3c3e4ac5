// A test's program folder, settings tree and session folder are its own, and
// whatever the environment said before is said again afterwards: a fixture
// that unset a variable, or left the real settings tree in reach, would let
// one test read or write another's (or the user's) files.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/program.h"

namespace {

std::optional<std::string> Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

void SetEnv(const char* name, const std::optional<std::string>& v) {
    if (v) ::setenv(name, v->c_str(), 1);
    else ::unsetenv(name);
}

struct Case {
    const char* name;
    // Test names and failure reports show the case by its name.
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
    std::optional<std::string> before;
};

class ProgramHomeEnv : public ::testing::TestWithParam<Case> {};

TEST_P(ProgramHomeEnv, PointsIntoItsOwnFolderAndRestoresTheOldValue) {
    const Case& c = GetParam();
    const std::optional<std::string> saved = Env(c.name);
    SetEnv(c.name, c.before);
    {
        test::ProgramHome home;
        const std::optional<std::string> during = Env(c.name);
        ASSERT_TRUE(during.has_value());
        EXPECT_NE(during, c.before);
        // Every one of the three lies beside the program folder, under one root.
        const std::string root = home.Path().parent_path().string() + "/";
        EXPECT_EQ(during->rfind(root, 0), 0u) << *during;
    }
    EXPECT_EQ(Env(c.name), c.before);
    SetEnv(c.name, saved);
}

INSTANTIATE_TEST_SUITE_P(Variables, ProgramHomeEnv,
                         ::testing::Values(Case{"VORLANTO_HOME", "/somewhere/else/"}, Case{"VORLANTO_HOME", {}},
                                           Case{"XDG_CONFIG_HOME", "/home/user/.config"},
                                           Case{"XDG_CONFIG_HOME", {}}, Case{"XDG_RUNTIME_DIR", "/run/user/1000"},
                                           Case{"XDG_RUNTIME_DIR", {}}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name) + (info.param.before ? "_Set" : "_Unset");
                         });

TEST(ProgramHome, TheProgramFolderIsWhatTheProgramReads) {
    test::ProgramHome home;
    EXPECT_EQ(Env("VORLANTO_HOME"), home.Dir());
}

}  // namespace
