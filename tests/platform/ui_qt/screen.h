#pragma once
// The screen a test binary's windows are laid out on: 1024 x 768, the
// smallest the program is built for, where the windows scale by 1024/800.
// The offscreen platform's own screen (800 x 600) scales nothing and so
// hides what scaling does to a window.
//
//   static const bool screen = qttest::UseSmallestScreen();  // in one source file of the binary
//
// It must run before the binary's QApplication exists; the target defines
// VORLANTO_SCREEN_CONFIG (the screen's description for the offscreen platform).

#include <cstdlib>

namespace qttest {

// What a window may cover of that screen: a window manager's title bar
// takes the top 30 pixels above a window's client area.
inline constexpr int kScreenWidth = 1024, kScreenHeight = 768, kTitleBar = 30;
inline constexpr int kWorkWidth = kScreenWidth, kWorkHeight = kScreenHeight - kTitleBar;

#ifdef VORLANTO_SCREEN_CONFIG
inline bool UseSmallestScreen() {
    return ::setenv("QT_QPA_PLATFORM", "offscreen:configfile=" VORLANTO_SCREEN_CONFIG, 1) == 0;
}
#endif

}  // namespace qttest
