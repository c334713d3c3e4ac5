// The layout of every window of the program and every sheet of its page
// controls, on the Qt host offscreen, as the program's start-up creates
// them over a new database. One table of checks (layout_checks.h); a
// failure names the window, the control, the check and the numbers.
//
// Windows still being laid out stand on their owners' pending lists
// (pending_core.txt, pending_orders.txt, pending_orders2.txt,
// pending_rest.txt, one form name a line, "#" starts a comment): their
// failures are printed but do not fail the test. Take a window off its list
// once it passes. VORLANTO_LAYOUT_STRICT=1 ignores the lists.
//
// To look at one window (or a few) while laying it out:
//   VORLANTO_LAYOUT_WINDOW=Form_Zakaz build/tests/layout/test_layout
//   VORLANTO_LAYOUT_WINDOW=Form_Zakaz,Form_Kolvo build/tests/layout/test_layout
// checks only those, prints every failure and fails on them, listed or not.

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "platform/ui/prologue.h"
#include "tests/layout/layout_checks.h"
#include "tests/platform/ui_qt/qt_program.h"
#include "tests/platform/ui_qt/smoke.h"

namespace {

// Before the binary's QApplication: the windows scale to this screen.
const bool kSmallestScreen = qttest::UseSmallestScreen();

const char* const kLists[] = {"pending_core.txt", "pending_orders.txt", "pending_orders2.txt", "pending_rest.txt"};

// Form name -> the list it stands on.
std::map<std::string, std::string> readPending() {
    std::map<std::string, std::string> pending;
    for (const char* list : kLists) {
        std::ifstream in(std::string(VORLANTO_LAYOUT_DIR) + "/" + list);
        EXPECT_TRUE(in) << "cannot read " << list;
        std::string line;
        while (std::getline(in, line)) {
            if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
            line.erase(0, line.find_first_not_of(" \t\r"));
            line.erase(line.find_last_not_of(" \t\r") + 1);
            if (!line.empty()) pending[line] = list;
        }
    }
    return pending;
}

std::set<std::string> chosenWindows() {
    std::set<std::string> chosen;
    const char* env = std::getenv("VORLANTO_LAYOUT_WINDOW");
    if (!env) return chosen;
    std::stringstream s(env);
    std::string name;
    while (std::getline(s, name, ','))
        if (!name.empty()) chosen.insert(name);
    return chosen;
}

TEST(Layout, EveryWindowAndSheetIsLaidOutForItsUser) {
    ASSERT_TRUE(kSmallestScreen);
    qttest::QtProgram p;
    ASSERT_EQ(p.started, core::startup::Start::Started);
    ASSERT_EQ(p.app.screenSize().width, layouttest::ScreenWidth);
    ASSERT_EQ(p.app.screenSize().height, layouttest::ScreenHeight);
    ui::Application& app = p.app;
    uiqt::QtHost& host = p.host;
    qttest::Watchdog watchdog(app, 1000);

    const std::set<std::string> chosen = chosenWindows();
    const char* strictEnv = std::getenv("VORLANTO_LAYOUT_STRICT");
    const bool strict = !chosen.empty() || (strictEnv && std::string(strictEnv) == "1");
    const std::map<std::string, std::string> pending = readPending();

    std::set<std::string> seen;
    int checked = 0;
    std::vector<ui::Form*> forms = app.Forms();
    for (ui::Form* f : forms) {
        seen.insert(f->Name());
        if (!chosen.empty() && !chosen.count(f->Name())) continue;
        ++checked;
        bool wasVisible = f->Visible();
        if (!wasVisible) f->Show();
        QApplication::processEvents();
        std::vector<layouttest::Failure> failures = layouttest::checkWindow(host, *f);
        if (f->Visible() && !wasVisible) f->Hide();
        if (!f->Visible() && wasVisible) f->Show();
        QApplication::processEvents();

        auto listed = pending.find(f->Name());
        bool tolerated = !strict && listed != pending.end();
        if (failures.empty()) {
            if (listed != pending.end())
                std::cout << f->Name() << " passes: take it off " << listed->second << "\n";
            continue;
        }
        std::ostringstream all;
        for (const auto& x : failures) all << "  " << x.line() << "\n";
        if (tolerated)
            std::cout << f->Name() << " (pending, " << listed->second << "): " << failures.size() << " failures\n"
                      << all.str();
        else
            ADD_FAILURE() << f->Name() << ": " << failures.size() << " layout failures\n" << all.str();
    }
    for (const auto& [name, list] : pending)
        EXPECT_TRUE(seen.count(name)) << list << " names " << name << ", which is no window of the program";
    for (const std::string& name : chosen) EXPECT_TRUE(seen.count(name)) << "no window " << name;
    EXPECT_GT(checked, 0);
    for (const std::string& a : watchdog.answered()) std::cout << "answered while checking: " << a << "\n";
}

// The dialogs opened from the settings, printing (the print queue viewer
// among them) and the order, each
// scaled to the screen by the common form prologue like every window, so
// that its text is as large as the main window's, and centred: over the
// main window, or on the screen where their rule says so. A failure names
// the window and the numbers.
TEST(Layout, TheDialogsTakeTheProgramsTextSizeAndOpenCentred) {
    ASSERT_TRUE(kSmallestScreen);
    qttest::QtProgram p;
    ASSERT_EQ(p.started, core::startup::Start::Started);
    qttest::Watchdog watchdog(p.app, 1000);
    enum Over { MainWindow, Screen };
    const struct {
        const char* name;
        Over over;
    } dialogs[] = {
        // The cash desk and section settings, the print settings, the direct
        // print and its designs, the printer list, the serial printer.
        {"Form_MyPrint", MainWindow}, {"Form_VariantsPrint", MainWindow}, {"Form_PrintParam", MainWindow},
        {"Form_DesignZak", MainWindow}, {"Form_DesignMenu", MainWindow}, {"Form_PrinterSelect", MainWindow},
        {"Form_COMport", MainWindow}, {"Form_PrintHelp", MainWindow}, {"Form_SetupLabel", MainWindow},
        {"Form_HelpLabel", MainWindow}, {"Form_SelectSab", Screen}, {"Form_PrintTurn", MainWindow},
        // Accounts and exchange, the order's alarm, the card scan, the connection.
        {"Form_ToLS", MainWindow}, {"Form_DLSetup", MainWindow}, {"Form_Export", MainWindow},
        {"Form_Alarm", MainWindow}, {"Form_Scan", MainWindow}, {"Form_Net", Screen},
        // Windows that kept to the rule before: the table's yardstick.
        {"Form_KolCopy", MainWindow}, {"Form_Section", MainWindow}, {"Form_Var", MainWindow},
    };
    ui::Form* main = nullptr;
    for (ui::Form* f : p.app.Forms())
        if (f->Name() == "Form_Main") main = f;
    ASSERT_NE(main, nullptr);
    const int normalPixels = qttest::TextPixels(p.host.widgetOf(*main));
    const ui::Size work = ui::WorkArea(p.app.screenSize());
    for (const auto& d : dialogs) {
        ui::Form* f = nullptr;
        for (ui::Form* g : p.app.Forms())
            if (g->Name() == d.name) f = g;
        if (!f) {
            ADD_FAILURE() << "no window " << d.name;
            continue;
        }
        f->Show();
        QApplication::processEvents();
        const int pixels = qttest::TextPixels(p.host.widgetOf(*f));
        const ui::Rect at = f->BoundsRect();
        const ui::Rect over = d.over == MainWindow ? main->BoundsRect() : ui::Rect{0, 0, work.width, work.height};
        f->Hide();
        QApplication::processEvents();
        EXPECT_GE(pixels, normalPixels) << d.name << " writes in " << pixels << " pixels, the program in "
                                        << normalPixels;
        // Centred to the pixel, halves either way.
        EXPECT_LE(std::abs((at.left + at.right) - (over.left + over.right)), 1)
            << d.name << " at x " << at.left << ".." << at.right << ", not centred on " << over.left << ".."
            << over.right;
        EXPECT_LE(std::abs((at.top + at.bottom) - (over.top + over.bottom)), 1)
            << d.name << " at y " << at.top << ".." << at.bottom << ", not centred on " << over.top << ".."
            << over.bottom;
    }
}

}  // namespace
