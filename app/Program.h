#pragma once
// The program's whole run, as main() does it: the single-instance check,
// the Qt window host, the start-up, the message loop and the orderly end.
// main() runs it with every window of the program; a process test runs it
// with a window creator of its own.

#include "core/Startup.h"

namespace app {

int RunVorlanto(int argc, char** argv,
                const core::startup::WindowCreator& create = core::startup::CreateProgramWindows);

}  // namespace app
