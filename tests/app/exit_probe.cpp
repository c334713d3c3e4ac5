// The program's own run (app::RunVorlanto) with every window, which, once
// the message loop runs, writes a workbook through "Excel.Application" (as
// a template print or a report does; LibreOffice starts) and then presses
// "Выход". Its exit status is the program's.

#include <memory>

#include "app/Program.h"
#include "core/Unit_Main.h"
#include "platform/automation/classes.h"
#include "platform/automation/object.h"
#include "platform/shell/lsan_suppressions.h"
#include "platform/ui/timer.h"

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) {
    std::unique_ptr<ui::Timer> step;
    return app::RunVorlanto(argc, argv, [&](ui::Application& a) {
        core::startup::CreateProgramWindows(a);
        step = std::make_unique<ui::Timer>(nullptr, "ExitProbe");
        step->Interval(10);
        step->OnTimer = [&](ui::Object&) {
            step->Enabled(false);
            automation::ObjectPtr xl = automation::create_object("Excel.Application");
            xl->put("DisplayAlerts", false);
            xl->get("Workbooks").to_object()->call("Add");
            xl->get("Workbooks", 1).to_object()->get("Worksheets", 1).to_object()->put_indexed("Cells", {1, 1}, "Выход");
            Form_Main->Btn_Exit.Click();
        };
        step->Enabled(true);
    });
}
