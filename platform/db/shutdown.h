#pragma once
// The end of the client library in a process.
//
// libfbclient installs handlers of its own for SIGINT and SIGTERM: on the
// signal a thread of the library shuts the engine down, while the program
// may be detaching on its main thread. The two race inside the embedded
// engine (seen spinning for minutes, holding the engine's lock files that
// every other embedded open of the user waits for). So the program keeps
// one path: the library's own shutdown on a signal is refused, the program
// is told instead, and it ends by detaching and then ShutdownClient().

namespace db {

// Refuses the library's shutdown on SIGINT/SIGTERM and calls `onSignal`
// instead (on the library's thread). Call before the first attach.
void KeepClientFromSignals(void (*onSignal)());

// Ends the client library: what is still attached is detached, the
// engine's threads stop. Waits at most `timeoutMs`; false when the library
// reported a failure or did not finish in time.
bool ShutdownClient(unsigned timeoutMs = 1000);

}  // namespace db
