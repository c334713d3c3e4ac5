#pragma once
// The smoke check of windows on the Qt host: each widget against its
// control, and every window of an application shown once.

#include <string>
#include <vector>

#include <QTimer>

#include "platform/ui/ui.h"
#include "platform/ui_qt/qt_host.h"

namespace qttest {

// Each widget shows its control's caption, geometry, visibility and
// enabled state, down the whole tree.
void expectMatches(uiqt::QtHost& host, const ui::Control& c);

// Shows every window of `app` once (those not shown yet), checks it and
// hides it again.
void showEveryWindow(uiqt::QtHost& host, ui::Application& app);

// A window that opens a box or a modal window while the test looks at it
// would wait for an answer: this answers it (closes the box, cancels the
// modal window) and records what it answered, so the test fails on it
// instead of hanging.
class Watchdog {
public:
    explicit Watchdog(ui::Application& app, int ms = 3000);
    const std::vector<std::string>& answered() const { return answered_; }

private:
    ui::Application& app_;
    QTimer timer_;
    std::vector<std::string> answered_;
};

}  // namespace qttest
