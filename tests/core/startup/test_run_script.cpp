// scripts/run stops before installing or building when the data folder or
// the folder of Firebird's lock files cannot be written, and says which.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/command.h"

namespace {

namespace fs = std::filesystem;

// Runs the script with the given environment assignments; stderr is read.
test::CommandRun RunScript(const std::string& env) {
    return test::RunCommand("env " + env + " bash " + std::string(VORLANTO_SOURCE_DIR) + "/scripts/run 2>&1");
}

TEST(RunScript, AFolderThatCannotBeWrittenStopsItWithItsName) {
    const fs::path dir = fs::temp_directory_path() / ("vorlanto-run-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A plain file where a folder should be: no user, not even root, can create the folder.
    const fs::path file = dir / "not-a-folder";
    std::ofstream(file) << "x";
    const std::string good = (dir / "data").string();
    struct Case {
        std::string env;
        std::string said;
    };
    const Case cases[] = {
        {"VORLANTO_HOME=" + (file / "data").string(),
         "vorlanto: не удаётся создать папку данных \"" + (file / "data").string() + "\""},
        {"VORLANTO_HOME=" + good + " FIREBIRD_LOCK=" + (file / "lock").string(),
         "vorlanto: не удаётся создать папку блокировок Firebird (FIREBIRD_LOCK) \"" + (file / "lock").string() + "\""},
    };
    for (const Case& c : cases) {
        const test::CommandRun r = RunScript(c.env);
        EXPECT_EQ(r.status, 1) << c.env;
        EXPECT_EQ(r.output.rfind(c.said, 0), 0u) << r.output;
        // Stopped before anything was installed or built.
        EXPECT_EQ(r.output.find("собираю"), std::string::npos) << r.output;
    }
    fs::remove_all(dir);
}

}  // namespace
