#pragma once
// The whole program (qttest::OrderWindowQt) on a virtual X screen of the
// test program's own with a window manager (openbox), where windows get
// frames and title bars and are stacked and focused as on a workstation.
// Skipped where Xvfb or openbox is not installed.

#include <QGuiApplication>

#include <cstdlib>
#include <string>

#include "tests/orders/qt/order_window_qt.h"
#include "tests/support/virtual_screen.h"

namespace qttest {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// The screen and its window manager, one for the test program, started
// before the program's QApplication so that Qt opens its windows there.
inline test::VirtualScreen& Screen() {
    static test::VirtualScreen screen(test::VirtualScreen::WithWindowManager,
                                      std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24");
    static const bool onIt = screen.ready() && ::setenv("DISPLAY", screen.display().c_str(), 1) == 0 &&
                             ::setenv("QT_QPA_PLATFORM", "xcb", 1) == 0;
    (void)onIt;
    return screen;
}

struct ScreenFirst {
    ScreenFirst() { Screen(); }
};

class UnderWindowManager : public ScreenFirst, public OrderWindowQt {
protected:
    void SetUp() override {
        if (!Screen().installed()) GTEST_SKIP() << Screen().why();
        ASSERT_TRUE(Screen().ready()) << Screen().why();
        OrderWindowQt::SetUp();
    }
    // Before the user once it has the window system's focus, which the
    // window manager gave it. Qt's own note of the active widget window
    // follows that focus, but under a window manager now and then stays
    // unset after a dialog shown again (1 show of about 150 here), though
    // the dialog has the focus and gets the keys.
    bool upFront(ui::Form& dialog) override {
        QWidget* w = widget(dialog);
        return dialog.modal() && w && w->isVisible() && w->windowHandle() &&
               QGuiApplication::focusWindow() == w->windowHandle();
    }
};

}  // namespace qttest
