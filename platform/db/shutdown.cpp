/*
 * Installs one callback that turns the client library's shutdown on a signal into a call of the
 * program's function, and wraps the library's final shutdown.
 */
#include "platform/db/shutdown.h"

#include <ibase.h>

#include <atomic>

#include "platform/db/detail.h"

namespace db {
namespace {

std::atomic<void (*)()> signal_callback{nullptr};

int on_shutdown(const int reason, const int mask, void*) {
    // Another reason, such as the exit ShutdownClient reports, is let through with 0.
    if (reason != fb_shutrsn_signal || !(mask & fb_shut_confirmation)) return 0;
    if (auto cb = signal_callback.load()) cb();
    return 1;  // refused: not now, and not on the library's thread
}

}  // namespace

void KeepClientFromSignals(void (*onSignal)()) {
    static std::atomic<bool> registered{false};
    signal_callback = onSignal;
    // Later calls only replace the function.
    if (registered.exchange(true)) return;
    ISC_STATUS_ARRAY st;
    fb_shutdown_callback(st, on_shutdown, fb_shut_confirmation, nullptr);
}

bool ShutdownClient(unsigned timeoutMs) {
    detail::forget_interrupted_call();
    return fb_shutdown(timeoutMs, fb_shutrsn_exit_called) == 0;
}

}  // namespace db
