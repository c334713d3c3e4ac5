/*
 * Holds one process-wide handler in an atomic; At runs it synchronously on the calling thread.
 */
#include "core/TestHold.h"

#include <atomic>

namespace core::test_hold {

namespace {
std::atomic<Handler> g_handler{nullptr};
}  // namespace

void Install(Handler handler) { g_handler = handler; }

void At(const char* moment) {
    if (const Handler h = g_handler.load()) h(moment);
}

}  // namespace core::test_hold
