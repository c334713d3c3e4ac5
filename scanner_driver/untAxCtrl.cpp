#include "scanner_driver/untAxCtrl.h"

#include <mutex>

namespace lomvex {


namespace {
std::mutex g_windows_mutex;
TControlWindows g_windows;

TControlWindows Windows() {
    std::lock_guard lock(g_windows_mutex);
    return g_windows;
}
}  // namespace

void SetControlWindows(TControlWindows windows) {
    std::lock_guard lock(g_windows_mutex);
    g_windows = std::move(windows);
}

void ShowPropertyPages(automation::Object& control, const std::vector<std::string>& pages) {
    if (pages.empty()) return;
    auto w = Windows();
    if (w.ShowPropertyFrame) w.ShowPropertyFrame(control, pages);
}

void ShowAboutBox(const std::string& title, const std::vector<std::string>& lines) {
    auto w = Windows();
    if (w.ShowAboutBox) w.ShowAboutBox(title, lines);
}

}  // namespace lomvex
