#include "core/Startup.h"

#include "core/CreateForms.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "platform/shell/shell.h"

namespace vorlanto {

void CreateProgramWindows(ui::Application& app) {
    CreateAllForms(app);
    // The windows' own datasets read through the data module's connection.
    if (Form_Base) BindFormDatasets(Form_Base->MyDB, Form_Base->TransactionRead);
}

Start StartProgram(ui::Application& app, const WindowCreator& create) {
    if (shell::claim_single_instance(kSingleInstanceName).state == shell::Instance::AlreadyRunning)
        return Start::SecondCopy;
    app.Title(kApplicationTitle);
    DataReady = false;
    create(app);
    DataReady = Form_Base && Form_Base->MyDB.Connected();
    return Start::Started;
}

int RunProgram(ui::Application& app, const WindowCreator& create) {
    if (StartProgram(app, create) == Start::SecondCopy) return 0;
    app.Run();
    shell::release_single_instance(kSingleInstanceName);
    return 0;
}

}  // namespace vorlanto
