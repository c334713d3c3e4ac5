#include "scanner_driver/untEventThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace lomvex {

// Shared with the thread, which may outlive the manager (see TSyncThread).
struct TEventManager::State {
    std::mutex m;
    std::condition_variable cv;
    bool wake = false;
    std::atomic<bool> enabled{false};
    bool autoDisable = false;   // the owner's thread only
    TScanerEvents* queue = nullptr;
    TDeliver callback;

    // The delivery step, on the owner's thread.
    void Deliver(const TEventRec& event) {
        if (autoDisable) enabled = false;
        TDeliver cb = callback;
        if (cb) cb(event);
    }
};

TEventManager::TEventManager(TScanerEvents& queue, TDeliver callback) : s_(std::make_shared<State>()) {
    s_->queue = &queue;
    s_->callback = std::move(callback);
    auto s = s_;
    thread_.Start(
        [s](const TSyncThread::Handle& h) {
            for (;;) {
                {
                    std::unique_lock lock(s->m);
                    s->cv.wait(lock, [&] { return s->wake || h.Terminated(); });
                    if (h.Terminated()) return;
                    s->wake = false;
                }
                // One wake drains everything that waits while delivery is on;
                // the switch is looked at again before each event.
                while (!h.Terminated() && s->enabled) {
                    TEventRec event;
                    {
                        TScanerEvents::Guard list(*s->queue);
                        TScanerEvent* e = list->FirstUnsent();
                        if (!e) break;
                        e->Sent = true;
                        event = e->Data;
                    }
                    bool ran = false;
                    try {
                        ran = h.Synchronize([s, &event] {
                            try {
                                s->Deliver(event);
                            } catch (...) {
                                // Delivery failures end as the core's result.
                            }
                        });
                    } catch (...) {
                    }
                    if (!ran) return;   // terminated, or the owner is gone
                }
            }
        },
        [s] {
            { std::lock_guard lock(s->m); }
            s->cv.notify_all();
        });
}

TEventManager::~TEventManager() {
    thread_.Stop();
    s_->callback = nullptr;
}

void TEventManager::Notify() {
    {
        std::lock_guard lock(s_->m);
        s_->wake = true;
    }
    s_->cv.notify_all();
}

bool TEventManager::GetEnabled() const { return s_->enabled; }

void TEventManager::SetEnabled(bool value) {
    s_->enabled = value;
    if (value) Notify();
}

bool TEventManager::GetAutoDisable() const { return s_->autoDisable; }
void TEventManager::SetAutoDisable(bool value) { s_->autoDisable = value; }

}  // namespace lomvex
