#include "core/Startup.h"

#include <fcntl.h>
#include <pthread.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/ColumnLengths.h"
#include "core/CreateForms.h"
#include "core/FieldInput.h"
#include "core/FiscalRegister.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/WorkstationRun.h"
#include "core/schema/schema.h"
#include "platform/db/shutdown.h"
#include "platform/shell/shell.h"
#include "printing/PrintWorker.h"
#include "platform/ui/host.h"

namespace core::startup {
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

// --- the end on a signal ------------------------------------------------------
//
// SIGTERM, SIGINT and SIGHUP only ask for the end: the message loop sees the
// request and returns, the database is detached, the client library is shut
// down, on the main thread, in that order. Should the main thread be held
// (a statement waiting for a lock, a driver call), a watchdog ends the
// process once kExitBound has passed; the kernel then releases the engine's
// locks and the server rolls the connection's work back.
//
// The signals are blocked in every thread and taken by one thread of their
// own (sigwait), so no handler ever has to see them: the client library puts
// a handler of its own in place at the first attach, and a signal that came
// between that handler's install and its list of handlers being filled was
// lost, leaving the program running. The handlers below stay in place for a
// thread some library may start with the signals unblocked.

std::atomic<bool> stop_requested{false};
int stop_pipe[2] = {-1, -1};

void RequestStop() noexcept {
    stop_requested.store(true);
    if (stop_pipe[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] ssize_t n = ::write(stop_pipe[1], &c, 1);
    }
}

extern "C" void OnStopSignal(int) { RequestStop(); }
void OnClientSignal() { RequestStop(); }

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, sig);
    return set;
}

void TakeStopSignals(sigset_t set) {
    for (;;) {
        int sig = 0;
        if (::sigwait(&set, &sig) == 0) RequestStop();
    }
}

void Watchdog() {
    char c = 0;
    while (::read(stop_pipe[0], &c, 1) < 0 && errno == EINTR) {
    }
    std::this_thread::sleep_for(kExitBound);
    ::_exit(0);
}

void CatchStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

// Detach first, then the library: never the other way round, never on two threads.
void EndDatabase() {
    core::schema::StopIndexStatistics();
    ClosePrintWorkerConnections();
    core::run::End();
    if (Form_Base) {
        try {
            Form_Base->MyDB.Close();
        } catch (const std::exception&) {
        }
    }
    db::ShutdownClient(1000);
}

}  // namespace

bool StopRequested() { return stop_requested.load(); }

void PrepareBoundedExit() {
    static bool done = false;
    if (done) return;
    done = true;
    // Before any thread starts, so that every thread inherits the block.
    const sigset_t stops = StopSignals();
    ::pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    if (::pipe2(stop_pipe, O_CLOEXEC) == 0) std::thread(Watchdog).detach();
    std::thread(TakeStopSignals, stops).detach();
    db::KeepClientFromSignals(&OnClientSignal);
    CatchStopSignals();
}

void CreateProgramWindows(ui::Application& app) {
    CreateAllForms(app);
    // The windows' own datasets read through the data module's connection.
    if (Form_Base) BindFormDatasets(Form_Base->MyDB, Form_Base->TransactionRead);
    // Edits take no more characters than their columns hold.
    if (Form_Base && Form_Base->MyDB.Connected()) core::forms::ApplyColumnLengths(Form_Base->MyDB, Form_Base->TransactionRead);
}

bool ClaimSingleInstance() {
    return shell::claim_single_instance(kSingleInstanceName).state != shell::Instance::AlreadyRunning;
}

void UseUtf8Characters() {
    std::setlocale(LC_CTYPE, "");
    const char* set = ::nl_langinfo(CODESET);
    if (!set || std::string(set) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
}

Start StartProgram(ui::Application& app, const WindowCreator& create) {
    if (!ClaimSingleInstance()) return Start::SecondCopy;
    UseUtf8Characters();
    UseEmbeddedLockFolder();
    app.Title(kApplicationTitle);
    app.ExceptionText = core::forms::UserMessage;
    DataReady = false;
    create(app);
    DataReady = Form_Base && Form_Base->MyDB.Connected();
    return Start::Started;
}

int RunProgram(ui::Application& app, const WindowCreator& create) {
    PrepareBoundedExit();
    // The window host may have taken the stop signals for itself: they are
    // the program's, for the watchdog's bound to hold.
    CatchStopSignals();
    // From here on a stop ends whatever runs. The watch fires in every loop,
    // the start-up's error boxes and any box or modal window later included,
    // and the host closes them all as cancelled; so the start-up runs on
    // without waiting for anyone, and the loop is never entered.
    ui::Timer stopWatch(nullptr, "StopWatch");
    stopWatch.Interval(50);
    stopWatch.OnTimer = [&app](ui::Object&) {
        if (StopRequested()) app.Terminate();
    };
    stopWatch.Enabled(true);
    if (StopRequested()) app.Terminate();
    try {
        if (StartProgram(app, create) == Start::SecondCopy) return 0;
    } catch (const ui::ScriptFailure&) {
        throw;
    } catch (const std::exception& e) {
        // Started from a desktop launcher the program has no terminal: the
        // reason it cannot start (a damaged settings file, kept as it is for
        // whoever mends it) is shown in a box before it ends.
        app.ShowException(e);
        stopWatch.Enabled(false);
        EndDatabase();
        shell::release_single_instance(kSingleInstanceName);
        return 1;
    }
    // The client library may have put its own handlers in place on the first attach.
    CatchStopSignals();
    if (!StopRequested()) app.Run();
    stopWatch.Enabled(false);
    EndDatabase();
    try {
        core::fiscal::WriteConfirmed();
    } catch (const std::exception&) {
        // Left unwritten, they are lines of closed orders: nothing is lost.
    }
    shell::release_single_instance(kSingleInstanceName);
    return 0;
}

}  // namespace core::startup
