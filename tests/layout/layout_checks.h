#pragma once
// What a user sees of a window on the Qt host, checked against the rules
// every window keeps: controls inside their parent, no two shown siblings
// on top of each other, texts that fit, a window that fits the screen,
// buttons the keyboard reaches, a way out, and names for glyph buttons.

#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/ui_qt/qt_host.h"
#include "tests/platform/ui_qt/screen.h"

namespace layouttest {

struct Failure {
    std::string window;   // Form_Zakaz, or Form_Main/TabSheet_Smena for a sheet
    std::string control;  // the control's name (the window's own for window checks)
    std::string check;    // inside, overlap, text, screen, focus, leave, name
    std::string detail;   // the numbers
    std::string line() const;
};

// The screen every window must fit (set by qttest::UseSmallestScreen), and
// what a window's client area may cover of it under a window manager's
// title bar.
inline constexpr int ScreenWidth = qttest::kScreenWidth, ScreenHeight = qttest::kScreenHeight;
inline constexpr int WorkWidth = qttest::kWorkWidth, WorkHeight = qttest::kWorkHeight;

// Checks a shown window and every sheet of its page controls (each made
// the active page in turn, then the first one restored). The window must
// be shown, its show handlers run; it may be hidden afterwards (the Escape
// check may close it).
std::vector<Failure> checkWindow(uiqt::QtHost& host, ui::Form& form);

}  // namespace layouttest
