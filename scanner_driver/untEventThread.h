#pragma once
// The delivery thread: takes the queued events one at a time, in the order
// they came, and hands each synchronously to the thread that created the
// core, where the core passes it to its client.

#include "scanner_driver/untEvent.h"
#include "scanner_driver/untUtils.h"

#include <functional>
#include <memory>

namespace lomvex {

class TEventManager {
public:
    using TDeliver = std::function<void(const TEventRec&)>;

    // Starts the delivery thread over the queue. The callback runs on the
    // creating thread. DataEventEnabled starts false.
    TEventManager(TScanerEvents& queue, TDeliver callback);
    ~TEventManager();   // stops the thread
    TEventManager(const TEventManager&) = delete;
    TEventManager& operator=(const TEventManager&) = delete;

    // Wakes the thread: it delivers every waiting event while delivery is on.
    void Notify();
    bool GetEnabled() const;
    // Switching on wakes the thread.
    void SetEnabled(bool value);
    // One event per switching on of DataEventEnabled.
    bool GetAutoDisable() const;
    void SetAutoDisable(bool value);

private:
    struct State;
    std::shared_ptr<State> s_;
    TSyncThread thread_;
};

}  // namespace lomvex
