// LibreOffice with a screen (a virtual X server here): a document shown to
// the user outlives the program's end with its soffice, while soffice ends
// with the program when nothing is shown.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/office/libreoffice.h"
#include "tests/platform/office/office_test_support.h"
#include "tests/support/virtual_screen.h"

namespace office_test {
namespace {

// The soffice processes that run with the given profile folder.
std::vector<pid_t> soffice_with(const std::string& profile) {
    std::vector<pid_t> out;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream f(e.path() / "cmdline");
        std::string cmd((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (cmd.find("soffice.bin") != std::string::npos && cmd.find(profile) != std::string::npos)
            out.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return out;
}

TEST(Windowed, ShownDocumentOutlivesTheProgramHiddenOnesDoNot) {
    const auto sockets = OfficeSockets();
    test::VirtualScreen screen;
    ASSERT_TRUE(screen.ready()) << screen.why();
    ::setenv("DISPLAY", screen.display().c_str(), 1);
    TempDir dir;
    office::LaunchOptions o;
    o.profile_dir = dir.file("profile");
    o.display = office::LaunchOptions::Display::Windowed;
    o.start_timeout_ms = 180000;
    office::configure(o);

    // Nothing shown: soffice ends with the program.
    auto hidden = office::libreoffice().load("private:factory/scalc", {{"Hidden", true}});
    hidden->set_text({0, 0, 0}, "скрыт");
    office::stop_libreoffice();
    hidden.reset();
    EXPECT_TRUE(soffice_with(o.profile_dir).empty());

    // A document shown to the user keeps its soffice.
    auto shown = office::libreoffice().load("private:factory/scalc", {{"Hidden", true}});
    shown->set_text({0, 0, 0}, "Протокол");
    shown->set_visible(true);
    EXPECT_TRUE(shown->visible());
    office::stop_libreoffice();
    auto left = soffice_with(o.profile_dir);
    EXPECT_EQ(left.size(), 1u);
    // The test's own soffice, by its id. Ended by a signal it leaves its
    // working folder and its sockets: removed after it.
    std::vector<std::string> folders;
    for (pid_t p : left) {
        std::ifstream env("/proc/" + std::to_string(p) + "/environ");
        for (std::string var; std::getline(env, var, '\0');)
            if (var.rfind("TMPDIR=", 0) == 0 && var.find("/vorlanto-office-") != std::string::npos)
                folders.push_back(var.substr(7));
    }
    for (pid_t p : left) ::kill(p, SIGTERM);
    for (int i = 0; i < 100 && !soffice_with(o.profile_dir).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (const std::string& f : folders) std::filesystem::remove_all(f);
    RemoveDeadOfficeSockets(sockets);
}

}  // namespace
}  // namespace office_test
