// The program's own run (app::RunVorlanto) with every window, and one step
// once the message loop runs, by VORLANTO_PROBE_STEP:
//   (none)  writes a workbook through "Excel.Application" (as a template
//           print or a report does; LibreOffice starts), then presses "Выход";
//   box     shows a message box;
//   modal   shows a modal window;
//   dialog  shows the open-file dialog;
//   idle    does nothing.
// With VORLANTO_PROBE_SHOWN it makes that file once a box, a dialog or a
// modal window shows, the start-up's own error boxes included (a timer looks,
// which fires in their loops too). Its exit status is the program's.

#include <QApplication>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/Program.h"
#include "core/Unit_Main.h"
#include "core/Unit_Period.h"
#include "platform/automation/classes.h"
#include "platform/automation/object.h"
#include "platform/shell/lsan_suppressions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/timer.h"

VORLANTO_LSAN_SUPPRESSIONS()

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

void WriteWorkbookAndExit() {
    automation::ObjectPtr xl = automation::create_object("Excel.Application");
    xl->put("DisplayAlerts", false);
    xl->get("Workbooks").to_object()->call("Add");
    xl->get("Workbooks", 1).to_object()->get("Worksheets", 1).to_object()->put_indexed("Cells", {1, 1}, "Выход");
    Form_Main->Btn_Exit.Click();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string step = Env("VORLANTO_PROBE_STEP"), shown = Env("VORLANTO_PROBE_SHOWN");
    std::unique_ptr<ui::Timer> watch, run;
    return app::RunVorlanto(argc, argv, [&](ui::Application& a) {
        if (!shown.empty()) {
            watch = std::make_unique<ui::Timer>(nullptr, "ProbeWatch");
            watch->Interval(5);
            watch->OnTimer = [&](ui::Object&) {
                if (!QApplication::activeModalWidget()) return;
                watch->Enabled(false);
                std::ofstream(shown) << step;
            };
            watch->Enabled(true);
        }
        core::startup::CreateProgramWindows(a);
        run = std::make_unique<ui::Timer>(nullptr, "ProbeStep");
        run->Interval(10);
        run->OnTimer = [&](ui::Object&) {
            run->Enabled(false);
            if (step.empty()) {
                WriteWorkbookAndExit();
            } else if (step == "box") {
                ui::ShowMessage("Проверка");
            } else if (step == "modal") {
                Form_Period->ShowModal();
            } else if (step == "dialog") {
                ui::OpenDialog open(nullptr, "ProbeOpen");
                open.Execute();
            }
        };
        run->Enabled(true);
    });
}
