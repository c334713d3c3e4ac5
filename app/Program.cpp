#include "app/Program.h"

#include <cstdio>
#include <exception>

#include "platform/office/classes.h"
#include "platform/office/libreoffice.h"
#include "platform/ui/application.h"
#include "platform/ui_qt/qt_host.h"

namespace app {
namespace {

// The office program started by a print or report is ended here, while the
// program's static objects and UNO's runtime still exist: at exit UNO's
// objects go in no defined order, and a reference released after them
// crashes the program's end.
struct OfficeStop {
    ~OfficeStop() { office::stop_libreoffice(); }
};

}  // namespace

int RunVorlanto(int argc, char** argv, const core::startup::WindowCreator& create) {
    core::startup::PrepareBoundedExit();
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
        OfficeStop stop;
        return core::startup::RunProgram(app, create);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vorlanto: %s\n", e.what());
        return 1;
    }
}

}  // namespace app
