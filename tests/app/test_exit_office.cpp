// The program's end after it used the office program (a workbook written
// through "Excel.Application", then "Выход"): a clean exit with status 0,
// the office program ended with it, nothing of either left in the
// temporary folder.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/app/program_process.h"

namespace {

using namespace test::process;

std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    return names;
}

// The processes whose command line names `text` (the office program started
// with our profile folder).
std::vector<int> ProcessesNaming(const std::string& text) {
    std::vector<int> pids;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(e.path() / "cmdline");
        const std::string cmd((std::istreambuf_iterator<char>(in)), {});
        if (cmd.find(text) != std::string::npos) pids.push_back(std::stoi(name));
    }
    return pids;
}

TEST(ProgramExitOffice, AfterAWorkbookTheProgramEndsCleanlyAndLeavesNothingBehind) {
    Folder f;
    WithDatabase(f);
    const fs::path profile = f.root / "profile";
    const fs::path output = f.root / "output.txt";
    const fs::path systemTmp = "/tmp";
    const pid_t pid = StartProgram(f, {VORLANTO_PROBE, true, output.string(), true,
                                       {{"TMPDIR", (f.root / "tmp").string()},
                                        {"VORLANTO_OFFICE_PROFILE", profile.string()},
                                        {"VORLANTO_OFFICE_HEADLESS", "1"}}});
    ASSERT_NE(pid, 0);
    int status = -1;
    ASSERT_GE(EndedWithin(pid, 120000, &status), 0) << "the program did not end";
    std::ifstream in(output);
    const std::string said((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(WIFEXITED(status)) << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                                           : "status " + std::to_string(status))
                                   << "\n" << said;
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << said;
    EXPECT_TRUE(fs::exists(profile / "user")) << "the office program never started:\n" << said;

    EXPECT_EQ(ProcessesNaming(profile.string()), std::vector<int>{}) << "the office program still runs";
    EXPECT_EQ(Entries(f.root / "tmp"), std::vector<std::string>{}) << "left in the program's temporary folder";
    // The office's pipe is named after the program's process.
    std::vector<std::string> pipes;
    for (const auto& name : Entries(systemTmp))
        if (name.find("vorlanto_" + std::to_string(pid) + "_") != std::string::npos) pipes.push_back(name);
    EXPECT_EQ(pipes, std::vector<std::string>{}) << "left in " << systemTmp;
}

}  // namespace
