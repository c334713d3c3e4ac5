#pragma once
// Named moments of the program's work where a process test may hold the
// program or stop it dead (a receipt's mark committed, an order's owed
// tickets taken, a print job's steps). The program itself does nothing
// there and reads no setting for them: only a test binary installs a
// handler, in its own workstation processes, before they run.

namespace core::test_hold {

using Handler = void (*)(const char* moment);

// Tests only; nullptr takes the handler away again.
void Install(Handler handler);

// Calls the installed handler with the moment's name; nothing without one.
void At(const char* moment);

}  // namespace core::test_hold
