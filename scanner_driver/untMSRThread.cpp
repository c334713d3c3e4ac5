/*
 * Runs a blocking read loop on a worker thread and passes reports to the creating thread through
 * Synchronize, with one shared State kept alive by the owner, the loop and the cancel callback.
 */
#include "scanner_driver/untMSRThread.h"

#include <atomic>

namespace lomvex {

struct TMSRThread::State {
    std::shared_ptr<hid::Device> device;
    std::size_t length = 0;
    // Set by the reading thread and read by Running() on another, hence atomic.
    std::atomic<bool> failed{false};
    TMSRThread* owner = nullptr;   // touched on the creating thread only
};

void TMSRThread::Start(std::shared_ptr<hid::Device> device, std::size_t length) {
    Stop();
    s_ = std::make_shared<State>();
    s_->device = std::move(device);
    s_->length = length;
    s_->owner = this;
    thread_ = std::make_unique<TSyncThread>();
    auto s = s_;
    thread_->Start(
        [s](const TSyncThread::Handle& h) {
            while (!h.Terminated()) {
                std::string report;
                try {
                    report = s->device->read(s->length);
                } catch (const std::exception& e) {
                    // Unplugged or broken: no more reads, one report.
                    s->failed = true;
                    std::string why = e.what();
                    h.Synchronize([s, why] {
                        if (s->owner && s->owner->OnStopped) s->owner->OnStopped(why);
                    });
                    return;
                }
                if (report.empty()) continue;   // cancelled
                // The loop reads nothing further until this call returns, so report can be passed
                // by reference.
                h.Synchronize([s, &report] {
                    if (s->owner && s->owner->OnData) s->owner->OnData(report);
                });
            }
        },
        [s] { s->device->cancel(); });
}

void TMSRThread::Stop() {
    if (!s_) return;
    // Cleared before the join, so a call still waiting to run on this thread finds no owner and
    // raises nothing.
    s_->owner = nullptr;
    thread_.reset();   // stop flag, cancelled read, join
    s_.reset();
}

bool TMSRThread::Running() const { return s_ && !s_->failed; }

}  // namespace lomvex
