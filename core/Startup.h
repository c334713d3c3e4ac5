#pragma once
// The program's start-up: one copy per user session, every window created
// in its fixed order (the data module, which connects and loads the
// settings, near the end), the data-ready flag from the connection, then
// the message loop until the main window closes.
//
// The program (app/main.cpp) calls RunProgram with the host's application.
// Tests start the program headless the same way, step by step:
//
//   ui::HeadlessHost host;
//   ui::Application app(host);
//   core::startup::StartProgram(app);   // windows created, DataReady set
//   ... drive Form_Main, Form_Base ...

#include <chrono>
#include <functional>

#include "platform/ui/ui.h"

namespace core::startup {

// The name of the marker of a running copy.
inline constexpr const char* kSingleInstanceName = "one_inst_memfile_vorlanto";
// The application's title: the caption of its message boxes.
inline constexpr const char* kApplicationTitle = "Vorlanto";

// Creates the program's windows in their order.
using WindowCreator = std::function<void(ui::Application&)>;
// Every window of the program.
void CreateProgramWindows(ui::Application& app);

enum class Start {
    Started,     // the windows exist; DataReady tells whether the data can be used
    SecondCopy,  // another copy runs in this session: nothing was created
};

// Claims the single-instance marker for this process; false when another copy
// runs. main() asks before the window host exists, so that a second copy
// starts no toolkit and prints nothing; a repeated claim by the holder is true.
bool ClaimSingleInstance();

// The characters of names (the computer's, the program folder) are UTF-8:
// LC_CTYPE from the environment, or UTF-8 where it names another character
// set or none (the C locale of a kiosk autostart or a service). The client
// library converts the computer's name by it, and a name outside ASCII does
// not convert in the C locale: no connection would be made. Numbers keep
// the C locale's form. StartProgram calls it first.
void UseUtf8Characters();

// Claims the single-instance marker, sets DataReady to false, creates the
// windows and sets DataReady to the data module's connection state. A
// marker that cannot be made does not keep the program from starting.
Start StartProgram(ui::Application& app, const WindowCreator& create = CreateProgramWindows);

// After SIGTERM, SIGINT or SIGHUP the program ends within this time.
inline constexpr std::chrono::milliseconds kExitBound{1500};
// From here on a stop signal only asks for the end (see RunProgram), and a
// watchdog bounds it. main() calls it first, so that a signal during the
// toolkit's start-up is an orderly end too; RunProgram calls it as well.
void PrepareBoundedExit();
// A stop signal has come; the message loop ends at its next turn.
bool StopRequested();

// StartProgram, then the message loop until the main window closes or a
// stop signal comes, then the database is detached, the client library shut
// down and the marker given up. A stop signal also closes whatever box or
// modal window shows, at start-up too, and no other waits after it. A second
// copy ends at once and silently. The exit code is 0, or 1 when the start-up
// failed (its reason shown in a box).
int RunProgram(ui::Application& app, const WindowCreator& create = CreateProgramWindows);

}  // namespace core::startup
