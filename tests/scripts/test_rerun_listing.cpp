// scripts/test, the script itself, in a tree of its own: its package setup
// and its Firebird server are stand-ins, and its project is a handful of
// CTest tests. A test that fails at its first run and passes when run again
// is named at the end of the output and does not fail the run; a test that
// fails both times fails it and is not named; the arguments go to ctest. The
// server a start names reaches the tests, and a start that fails ends the
// run.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/command.h"
#include "tests/support/test_tmp.h"

namespace {

namespace fs = std::filesystem;

enum class Kind { FailsOnce, FailsAlways, Passes };

struct ProjectTest {
    std::string name;
    Kind kind;
};

struct Case {
    const char* what;
    std::vector<ProjectTest> tests;
    std::string args;
    bool runPasses;
    std::vector<std::string> named;  // at the end, as passed only when run again
};

const std::string kHead = "scripts/test: these tests failed at their first run and passed only when run again:\n";

void Write(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A CTest project with the given tests; one that fails once leaves a marker
// of its own in the build folder at its first run and passes once it is there.
std::string Project(const std::vector<ProjectTest>& tests) {
    std::string text = "cmake_minimum_required(VERSION 3.25)\nproject(listing NONE)\nenable_testing()\n";
    int n = 0;
    for (const ProjectTest& t : tests) {
        const std::string marker = "marker-" + std::to_string(++n);
        const std::string command =
            t.kind == Kind::Passes        ? "exit 0"
            : t.kind == Kind::FailsAlways ? "exit 1"
                                          : "test -e " + marker + " || { touch " + marker + "; exit 1; }";
        text += "add_test(NAME [=[" + t.name + "]=] COMMAND sh -c [=[" + command + "]=])\n";
    }
    return text;
}

test::CommandRun RunScript(const fs::path& tree, const std::string& args) {
    return test::RunCommand("cd '" + tree.string() + "' && VORLANTO_BUILD_DIR='" + (tree / "build").string() +
                            "' bash scripts/test " + args + " </dev/null 2>&1");
}

// A tree of the script's own with the server's stand-in `fbserver` and the
// project's CMakeLists.txt `project`.
struct ScriptTree {
    test::RemovedAtEnd dir{test::TestTmp() / ("rerun-listing-" + std::to_string(::getpid()))};
    ScriptTree(const std::string& fbserver, const std::string& project) {
        fs::create_directories(dir.path() / "scripts");
        fs::copy_file(fs::path(VORLANTO_SCRIPTS_DIR) / "test", dir.path() / "scripts" / "test");
        Write(dir.path() / "scripts" / "setup", "exit 0\n");
        Write(dir.path() / "scripts" / "fbserver", fbserver);
        Write(dir.path() / "CMakeLists.txt", project);
    }
    test::CommandRun Run(const std::string& args) const { return RunScript(dir.path(), args); }
};

TEST(RerunListing, ATestThatPassedOnlyWhenRunAgainIsNamedAtTheEnd) {
    const std::vector<Case> cases = {
        {"fails once", {{"FailsOnce", Kind::FailsOnce}, {"Passes", Kind::Passes}}, "", true, {"FailsOnce"}},
        {"fails once beside one failing always",
         {{"FailsOnce", Kind::FailsOnce}, {"FailsAlways", Kind::FailsAlways}, {"Passes", Kind::Passes}},
         "",
         false,
         {"FailsOnce"}},
        {"two fail once, names with spaces and any letter",
         {{"Падает один раз", Kind::FailsOnce}, {"Fails once, too", Kind::FailsOnce}, {"Passes", Kind::Passes}},
         "",
         true,
         {"Fails once, too", "Падает один раз"}},
        {"fails always", {{"FailsAlways", Kind::FailsAlways}, {"Passes", Kind::Passes}}, "", false, {}},
        {"all pass", {{"Passes", Kind::Passes}}, "", true, {}},
        {"a filter for ctest",
         {{"FailsOnce", Kind::FailsOnce}, {"FailsAlways", Kind::FailsAlways}},
         "-R FailsOnce",
         true,
         {"FailsOnce"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The server's stand-in writes the variables file the script reads, empty.
        const ScriptTree tree("mkdir -p \"$2\"; : > \"$2/fbserver.env\"\n", Project(c.tests));
        const test::CommandRun r = tree.Run(c.args);
        EXPECT_EQ(r.status == 0, c.runPasses) << r.output;
        if (c.named.empty()) {
            EXPECT_EQ(r.output.find("passed only when run again"), std::string::npos) << r.output;
        } else {
            std::string listing = "\n" + kHead;
            for (const std::string& name : c.named) listing += "  " + name + "\n";
            ASSERT_GE(r.output.size(), listing.size()) << r.output;
            EXPECT_EQ(r.output.substr(r.output.size() - listing.size()), listing) << r.output;
        }
    }
}

// The tests' server: what its start names reaches every test; a start that
// fails ends the run at once with the start's own line as its last, no test
// run (rather than the server tests skipped).
TEST(TheTestsServer, IsNamedToEveryTestOrItsFailedStartFailsTheRun) {
    const std::string project = "cmake_minimum_required(VERSION 3.25)\nproject(server NONE)\nenable_testing()\n"
                                "add_test(NAME Server COMMAND sh -c [=[touch ran; "
                                "test \"$VORLANTO_TEST_SERVER\" = 127.0.0.1/23456]=])\n";
    {
        SCOPED_TRACE("started");
        const ScriptTree tree("mkdir -p \"$2\"; echo VORLANTO_TEST_SERVER=127.0.0.1/23456 > \"$2/fbserver.env\"\n",
                              project);
        const test::CommandRun r = tree.Run("");
        EXPECT_EQ(r.status, 0) << r.output;
    }
    {
        SCOPED_TRACE("cannot start");
        const std::string line = "fbserver: the tests' Firebird server cannot run: not root";
        const ScriptTree tree("[ \"$1\" = stop ] && exit 0\necho \"" + line + "\" >&2\nexit 1\n", project);
        const test::CommandRun r = tree.Run("");
        EXPECT_NE(r.status, 0) << r.output;
        EXPECT_TRUE(r.output.ends_with(line + "\n")) << r.output;
        EXPECT_FALSE(fs::exists(tree.dir.path() / "build" / "ran")) << r.output;
    }
}

}  // namespace
