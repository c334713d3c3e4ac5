#pragma once
// An X server of the test's own (Xvfb), with a window manager (openbox) on
// it when asked: for tests of what a user sees on a real display, where
// windows get frames and title bars and are stacked and focused by the
// window manager. Both are ended with the object.
//
//   test::VirtualScreen screen(test::VirtualScreen::WithWindowManager);
//   if (!screen.installed()) GTEST_SKIP() << screen.why();
//   ASSERT_TRUE(screen.ready()) << screen.why();
//   ::setenv("DISPLAY", screen.display().c_str(), 1);
//
// What the window manager says of the windows it manages is read back with
// the X protocol (xcb).

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace test {

class VirtualScreen {
public:
    enum Manager { Bare, WithWindowManager };
    explicit VirtualScreen(Manager manager = Bare, std::string size = "1024x768x24");
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    // Xvfb (and openbox, when asked for) are installed: a machine without
    // them skips, one where they are installed and fail to start fails.
    bool installed() const { return installed_; }
    // Started, and, when one was asked for, the window manager runs and
    // focuses the windows that appear (it has focused a window of ours).
    bool ready() const { return ready_; }
    // Why it is not ready (a program not installed, a start that failed).
    const std::string& why() const { return why_; }
    const std::string& display() const { return display_; }

    // A window the window manager manages, as it describes it.
    struct Client {
        unsigned window = 0;
        std::string title;     // _NET_WM_NAME, else WM_NAME
        std::string instance;  // WM_CLASS: instance and class
        std::string wmClass;
    };
    // The managed windows, bottom to top.
    std::vector<Client> stacking() const;
    // The window that has the focus as the window manager names it
    // (_NET_ACTIVE_WINDOW, a window it manages). It names it a moment after
    // the focus moved, so a moment is waited for one (at most 3 s); 0 for
    // none.
    unsigned active() const;
    // As if the user had just clicked into the window: its user time
    // (_NET_WM_USER_TIME, on its user-time window where it names one)
    // becomes the server's time now. A window manager keeps a window that
    // maps later with an older user time from taking the focus.
    void userActedOn(unsigned window) const;
    // As if the user had clicked the close box of the window's frame: the
    // window manager asks the window's program to close it.
    void closeByUser(unsigned window) const;
    // As if the user pressed the keys (X keysyms: 0xffe3 Control_L, 'w')
    // together on the keyboard, in this order, and let them go: they go to
    // the window that has the focus.
    void pressKeys(const std::vector<unsigned>& keysyms) const;

private:
    bool startServer(const std::string& size);
    bool startManager();
    enum class Start { Ready, Ended, ScreenGone, TooSlow };
    // Until the window manager just started focuses new windows.
    Start awaitManager(std::chrono::steady_clock::time_point deadline);

    pid_t server_ = -1, manager_ = -1;
    int managerStatus_ = 0;  // how it ended, when it ended at its start
    std::string display_, why_;
    std::string managerHome_;  // openbox's XDG_CACHE_HOME, removed with the screen
    bool installed_ = false, ready_ = false;
};

// Whether a program is on PATH.
bool OnPath(const std::string& program);

}  // namespace test
