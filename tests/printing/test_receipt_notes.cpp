// The register's notes of one program folder written by two programs at the
// same moment (two sessions of one computer started from one folder): every
// mark's token either of them noted and did not forget stays in the notes,
// so that neither takes its own mark for another's. OS processes.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/FiscalRegister.h"
#include "tests/support/scoped_env.h"

namespace {

namespace fs = std::filesystem;

// What one program does: many receipts' marks noted, every other one
// forgotten again (its close failed); the tokens it kept, one a line.
[[noreturn]] void Program(int which, const fs::path& kept) {
    std::ofstream out(kept);
    for (int i = 0; i < 200; ++i) {
        const std::string token = core::fiscal::NoteMark(1000 * which + i);
        if (i % 2)
            core::fiscal::ForgetMark(token);
        else
            out << token << "\n";
    }
    out.close();
    ::_exit(out ? 0 : 1);
}

TEST(ReceiptNotesOfTwoProgramsOfOneFolder, KeepEveryTokenEitherNoted) {
    const char* base = std::getenv("VORLANTO_TEST_TMP");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/receipt-notes-XXXXXX";
    fs::create_directories(fs::path(templ).parent_path());
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    const fs::path home = templ;
    const test::ScopedEnv folder("VORLANTO_HOME", home.string() + "/");
    std::vector<pid_t> programs;
    for (int which = 1; which <= 2; ++which) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) Program(which, home / ("kept-" + std::to_string(which)));
        programs.push_back(pid);
    }
    for (pid_t pid : programs) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<std::string> kept, noted;
    for (int which = 1; which <= 2; ++which) {
        std::ifstream in(home / ("kept-" + std::to_string(which)));
        for (std::string t; std::getline(in, t);) kept.insert(t);
    }
    std::ifstream notes(home / core::fiscal::kNotesFileName);
    for (std::string line; std::getline(notes, line);)
        if (line.rfind("mark:", 0) == 0) noted.insert(line.substr(5, line.find(' ') - 5));
    ASSERT_EQ(kept.size(), 200u);
    std::size_t lost = 0;
    for (const std::string& t : kept) lost += noted.count(t) == 0;
    EXPECT_EQ(lost, 0u) << "tokens lost of " << kept.size();
    EXPECT_EQ(noted.size(), kept.size()) << "a forgotten token is back";
    if (!::testing::Test::HasFailure()) fs::remove_all(home);
}

}  // namespace
