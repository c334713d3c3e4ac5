#include "core/Startup.h"

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "core/ColumnLengths.h"
#include "core/CreateForms.h"
#include "core/FieldInput.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "platform/shell/shell.h"

namespace vorlanto {
namespace {

// The embedded engine keeps its lock files in a folder that an ordinary user
// may not write. Every copy of this user's program must use the same one,
// so that two of them never open one database file each believing it is
// alone: the session folder, else a folder of this user under /tmp.
void UseEmbeddedLockFolder() {
    if (std::getenv("FIREBIRD_LOCK") || ::geteuid() == 0) return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string dir = runtime && *runtime ? std::string(runtime) + "/vorlanto-firebird"
                                                : "/tmp/vorlanto-firebird-" + std::to_string(::geteuid());
    ::mkdir(dir.c_str(), 0700);
    struct stat st{};
    if (::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
        ::setenv("FIREBIRD_LOCK", dir.c_str(), 1);
}

}  // namespace

void CreateProgramWindows(ui::Application& app) {
    CreateAllForms(app);
    // The windows' own datasets read through the data module's connection.
    if (Form_Base) BindFormDatasets(Form_Base->MyDB, Form_Base->TransactionRead);
    // Edits take no more characters than their columns hold.
    if (Form_Base && Form_Base->MyDB.Connected()) forms::ApplyColumnLengths(Form_Base->MyDB, Form_Base->TransactionRead);
}

Start StartProgram(ui::Application& app, const WindowCreator& create) {
    if (shell::claim_single_instance(kSingleInstanceName).state == shell::Instance::AlreadyRunning)
        return Start::SecondCopy;
    UseEmbeddedLockFolder();
    app.Title(kApplicationTitle);
    app.ExceptionText = forms::UserMessage;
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
