// LibreOffice with a screen (a virtual X server here): a document shown to
// the user outlives the program's end with its soffice, while soffice ends
// with the program when nothing is shown; under a window manager a shown
// report comes in front of the program's window, in a Russian office.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/office/libreoffice.h"
#include "platform/ui/ui.h"
#include "platform/ui_qt/qt_host.h"
#include "tests/platform/office/office_test_support.h"
#include "tests/support/virtual_screen.h"

namespace office_test {
namespace {

TEST(Windowed, ShownDocumentOutlivesTheProgramHiddenOnesDoNot) {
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
    EXPECT_TRUE(SofficeWith(o.profile_dir).empty());

    // A document shown to the user keeps its soffice, also once the program
    // let it go (a report handed over to the user), and the end asks the
    // user nothing (asked to end, the office would ask whether to save it).
    for (const bool letGo : {false, true}) {
        SCOPED_TRACE(letGo ? "let go" : "held");
        auto shown = office::libreoffice().load("private:factory/scalc", {{"Hidden", true}});
        shown->set_text({0, 0, 0}, "Протокол");
        shown->set_visible(true);
        EXPECT_TRUE(shown->visible());
        if (letGo) shown.reset();
        office::stop_libreoffice();
        auto left = SofficeWith(o.profile_dir);
        EXPECT_EQ(left.size(), 1u);
        // The test's own soffice, by its id. Ended by a signal it leaves its
        // sockets (removed after it); its working folder goes with it.
        const auto sockets = OfficeSocketsOf(left);
        std::vector<std::string> folders;
        for (pid_t p : left) {
            std::ifstream env("/proc/" + std::to_string(p) + "/environ");
            for (std::string var; std::getline(env, var, '\0');)
                if (var.rfind("TMPDIR=", 0) == 0 && var.find("/vorlanto-office-") != std::string::npos)
                    folders.push_back(var.substr(7));
        }
        for (pid_t p : left) ::kill(p, SIGTERM);
        for (int i = 0; i < 100 && !SofficeWith(o.profile_dir).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(folders.size(), 1u) << "its own TMPDIR";
        for (const std::string& f : folders) {
            for (int i = 0; i < 100 && std::filesystem::exists(f); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_FALSE(std::filesystem::exists(f)) << "left behind: " << f;
            std::filesystem::remove_all(f);
        }
        RemoveDeadOfficeSockets(sockets);
    }
}

// The value of a setting in the office's profile ("" when it holds none).
std::string ProfileSetting(const std::string& profile, const std::string& name) {
    std::ifstream in(profile + "/user/registrymodifications.xcu");
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find("oor:name=\"" + name + "\"");
        if (at == std::string::npos) continue;
        const auto begin = line.find("<value>", at), end = line.find("</value>", at);
        if (begin != std::string::npos && end != std::string::npos) return line.substr(begin + 7, end - begin - 7);
    }
    return "";
}

TEST(Windowed, AShownReportComesInFrontOfTheProgramInARussianOffice) {
    test::VirtualScreen screen(test::VirtualScreen::WithWindowManager);
    if (!screen.installed()) GTEST_SKIP() << screen.why();
    ASSERT_TRUE(screen.ready()) << screen.why();
    ::setenv("DISPLAY", screen.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    TempDir dir;
    std::filesystem::create_directories(dir.file("tmp"));
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", dir.file("tmp").c_str(), 1);

    // The program on its Qt host: the main window, and the dialog over it
    // whose button asks for the report; the dialog closes once the report
    // shows, and the main window is the active one of the program again.
    static int argc = 1;
    static char name[] = "test_office_windowed";
    static char* argv[] = {name, nullptr};
    auto app = std::make_unique<QApplication>(argc, argv);
    {
        uiqt::QtHost host(argc, argv);
        ui::Application program(host);
        auto mainForm = program.create<ui::Form>("Form_Main");
        ui::Form& main = *mainForm;
        main.Caption("Vorlanto");
        main.SetBounds(0, 0, 1000, 700);
        auto dialogForm = program.create<ui::Form>("Form_ItogiPrint");
        ui::Form& dialog = *dialogForm;
        dialog.Caption("Отчёт");
        dialog.SetBounds(300, 200, 400, 300);
        main.Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.widgetOf(main), 10000));
        const unsigned programWindow = screen.active();
        ASSERT_EQ(programWindow, host.widgetOf(main)->winId()) << "the window manager's active window";

        office::LaunchOptions o;
        o.profile_dir = dir.file("profile");
        o.display = office::LaunchOptions::Display::Windowed;
        o.start_timeout_ms = 180000;
        office::configure(o);
        std::shared_ptr<office::Document> report;
        QTimer::singleShot(300, [&] {
            // The click that asks for the report.
            screen.userActedOn(screen.active());
            report = office::libreoffice().load("private:factory/scalc", {{"Hidden", true}});
            report->set_text({0, 0, 0}, "Итоги смены");
            report->set_visible(true);
            dialog.ModalResult(ui::mrOk);
        });
        dialog.ShowModal();
        ASSERT_NE(report, nullptr);
        // In front and active, its window the office's own.
        auto officeOnTop = [&] {
            const auto stack = screen.stacking();
            return !stack.empty() && stack.back().window != programWindow && stack.back().window == screen.active() &&
                   stack.back().wmClass.find("office") != std::string::npos;
        };
        for (int i = 0; i < 200 && !officeOnTop(); ++i) QTest::qWait(50);
        const auto stack = screen.stacking();
        ASSERT_FALSE(stack.empty());
        std::string order;
        for (const auto& c : stack) order += "\n  " + c.wmClass + ": " + c.title;
        EXPECT_TRUE(officeOnTop()) << "bottom to top, the active one " << screen.active() << ":" << order;
        // The new document's title, in the office's language.
        EXPECT_NE(stack.back().title.find("Без имени"), std::string::npos) << stack.back().title;
        // Its pipes: the bridge the program reaches it by, and its
        // profile's single-instance pipe.
        const auto sockets = OfficeSocketsOf(SofficeWith(o.profile_dir));
        const std::string uid = std::to_string(::getuid());
        std::set<std::string> kinds;
        for (const std::string& s : sockets) {
            const std::string name = std::filesystem::path(s).filename().string();
            if (name.rfind("OSL_PIPE_" + uid + "_vorlanto_" + std::to_string(::getpid()) + "_", 0) == 0)
                kinds.insert("bridge");
            else if (name.rfind("OSL_PIPE_" + uid + "_SingleOfficeIPC_", 0) == 0)
                kinds.insert("single instance");
        }
        EXPECT_EQ(kinds, (std::set<std::string>{"bridge", "single instance"})) << ::testing::PrintToString(sockets);

        // Ended, not killed: nothing of it stays, and it kept its language.
        report->close();
        report.reset();
        office::stop_libreoffice();
        EXPECT_TRUE(SofficeWith(o.profile_dir).empty()) << "the office still runs";
        EXPECT_EQ(ProfileSetting(o.profile_dir, "ooLocale"), "ru");
        EXPECT_EQ(ProfileSetting(o.profile_dir, "UILocale"), "ru");
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(dir.file("tmp"))) left.push_back(e.path().string());
        EXPECT_EQ(left, std::vector<std::string>{}) << "left in the temporary folder";
        for (const std::string& s : sockets) EXPECT_FALSE(std::filesystem::exists(s)) << "left behind: " << s;
    }
    app.reset();  // before its screen goes
    if (savedTmp.empty()) ::unsetenv("TMPDIR"); else ::setenv("TMPDIR", savedTmp.c_str(), 1);
}


// The windows of the office on the screen, as the window manager has them.
std::vector<test::VirtualScreen::Client> OfficeWindows(const test::VirtualScreen& screen) {
    std::vector<test::VirtualScreen::Client> out;
    for (const auto& c : screen.stacking())
        if (c.wmClass.find("office") != std::string::npos) out.push_back(c);
    return out;
}

// A report as the program hands it over: filled, shown and let go. The user
// reads its sums in a Russian office and closes it by its window's close
// box: no window of the office is left over the program (no Start Center),
// while the program runs and after it has ended; an office the program no
// longer holds ends by itself then and leaves nothing in the temporary
// folder.
TEST(Windowed, AReportTheUserClosesLeavesNoWindowOfTheOfficeItsSumsInRoubles) {
    test::VirtualScreen screen(test::VirtualScreen::WithWindowManager);
    if (!screen.installed()) GTEST_SKIP() << screen.why();
    ASSERT_TRUE(screen.ready()) << screen.why();
    ::setenv("DISPLAY", screen.display().c_str(), 1);
    TempDir dir;
    std::filesystem::create_directories(dir.file("tmp"));
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", dir.file("tmp").c_str(), 1);
    office::LaunchOptions o;
    o.profile_dir = dir.file("profile");
    o.display = office::LaunchOptions::Display::Windowed;
    o.start_timeout_ms = 180000;
    office::configure(o);
    auto leftInTmp = [&] {
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(dir.file("tmp"))) left.push_back(e.path().string());
        return left;
    };
    auto windows = [&] {
        std::string out;
        for (const auto& c : OfficeWindows(screen)) out += "\n  " + c.title;
        return out;
    };
    // Shows a report and waits for its window.
    auto handOver = [&]() -> unsigned {
        auto report = office::libreoffice().load("private:factory/scalc", {{"Hidden", true}});
        // Sums as a report writes them: values, and a total by formula.
        const struct {
            double value;
            const char* shown;
        } sums[] = {{1001.5, "1001,5"}, {2556.5, "2556,5"}, {0, "0"}, {-12.25, "-12,25"}};
        int row = 0;
        for (const auto& x : sums) report->set_number({0, 1, row++}, x.value);
        report->set_formula({0, 1, row}, "=SUM(B1:B4)");
        row = 0;
        for (const auto& x : sums) EXPECT_EQ(report->cell({0, 1, row++}).text, x.shown) << x.value;
        EXPECT_EQ(report->cell({0, 1, row}).text, "3545,75");
        // The user closes it without saving: answered so, the office closes
        // it as an unmodified one.
        report->set_modified(false);
        report->set_visible(true);
        std::vector<test::VirtualScreen::Client> shown;
        for (int i = 0; i < 200 && (shown = OfficeWindows(screen)).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (shown.size() != 1u) {
            ADD_FAILURE() << "the report's window:" << windows();
            return 0;
        }
        EXPECT_NE(shown.front().title.find("Без имени"), std::string::npos) << shown.front().title;
        return shown.front().window;
    };
    // The user closes the document (Ctrl+W, as "Закрыть" of its "Файл" menu;
    // the close box of its window's frame ends the office in any case).
    auto closeDocument = [&](unsigned window) {
        for (int i = 0; i < 200 && screen.active() != window; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(screen.active(), window) << "the report is the active window";
        screen.pressKeys({0xffe3 /* Control_L */, 'w'});
    };
    // Waits until the office shows no window, and a moment longer.
    auto noWindowLeft = [&] {
        for (int i = 0; i < 300 && !OfficeWindows(screen).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return windows();
    };

    {
        SCOPED_TRACE("while the program runs");
        const unsigned window = handOver();
        ASSERT_NE(window, 0u);
        closeDocument(window);
        EXPECT_EQ(noWindowLeft(), "") << "office windows left over the program";
    }
    {
        SCOPED_TRACE("while the program works on a hidden document");
        // A print the program makes meanwhile (a ticket of the print
        // server) goes on in the same office: an office with a document
        // open, though hidden, does not end.
        auto working = office::libreoffice().load("private:factory/scalc", {{"Hidden", true}});
        const unsigned window = handOver();
        ASSERT_NE(window, 0u);
        closeDocument(window);
        EXPECT_EQ(noWindowLeft(), "") << "office windows left over the program";
        EXPECT_NO_THROW(working->set_text({0, 0, 0}, "Борщ"));
        EXPECT_EQ(working->cell({0, 0, 0}).text, "Борщ");
        EXPECT_NO_THROW(working->close());
    }
    {
        SCOPED_TRACE("after the program's end");
        const unsigned window = handOver();
        ASSERT_NE(window, 0u);
        office::stop_libreoffice();
        EXPECT_EQ(SofficeWith(o.profile_dir).size(), 1u) << "the report's office runs on";
        closeDocument(window);
        EXPECT_EQ(noWindowLeft(), "") << "office windows left over the program";
        for (int i = 0; i < 300 && (!SofficeWith(o.profile_dir).empty() || !leftInTmp().empty()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(SofficeWith(o.profile_dir).empty()) << "the office still runs";
        EXPECT_EQ(leftInTmp(), std::vector<std::string>{}) << "left in the temporary folder";
        const auto sockets = OfficeSocketsOf(SofficeWith(o.profile_dir));
        for (pid_t p : SofficeWith(o.profile_dir)) ::kill(p, SIGKILL);
        RemoveDeadOfficeSockets(sockets);
    }
    if (savedTmp.empty()) ::unsetenv("TMPDIR"); else ::setenv("TMPDIR", savedTmp.c_str(), 1);
}

}  // namespace
}  // namespace office_test
