// The program entry: the single-instance check, the Qt window host, then the start-up.

#include <cstdio>
#include <exception>

#include "core/Startup.h"
#include "platform/office/classes.h"
#include "platform/shell/lsan_suppressions.h"
#include "platform/ui/application.h"
#include "platform/ui_qt/qt_host.h"

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) {
    // Before any toolkit start-up: a second copy ends silently wherever it runs.
    if (!core::startup::ClaimSingleInstance()) return 0;
    if (!uiqt::displayAvailable()) {
        std::fprintf(stderr,
                     "vorlanto: no display to open the windows on (set DISPLAY, or QT_QPA_PLATFORM, "
                     "for example QT_QPA_PLATFORM=offscreen)\n");
        return 2;
    }
    try {
        uiqt::QtHost host(argc, argv);
        ui::Application app(host);
        // Templates, reports and the upgrade's sample workbook reach the
        // spreadsheet through these ProgIDs; LibreOffice starts on first use.
        office::register_office_classes();
        return core::startup::RunProgram(app);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vorlanto: %s\n", e.what());
        return 1;
    }
}
