/*
 * Plays HID devices from memory under one mutex and one condition variable. The test side queues
 * reports on a node or marks it absent and then wakes the readers; a reader sleeps until its node
 * has a report, is gone, or the reader is cancelled. Readers of one node share its queue, so a
 * report goes to whichever takes it first. Readers refer to the backend itself, which must outlive
 * them.
 */
#include "platform/hid/scripted.h"

#include <algorithm>
#include <atomic>

namespace hid {

class ScriptedBackend::Reader : public Device {
public:
    Reader(ScriptedBackend& b, std::shared_ptr<Node> n) : b_(b), n_(std::move(n)) {
        std::lock_guard lock(b_.m_);
        ++n_->readers;
    }
    ~Reader() override {
        std::lock_guard lock(b_.m_);
        --n_->readers;
    }
    std::string read(std::size_t max) override {
        std::unique_lock lock(b_.m_);
        b_.cv_.wait(lock, [&] { return cancelled_ || !n_->present || !n_->reports.empty(); });
        // The order of the tests matters: cancel wins over unplugging, and unplugging wins over
        // reports still queued.
        if (cancelled_) return {};
        if (!n_->present) throw Error("\"" + n_->info.path + "\": устройство отключено");
        std::string r = std::move(n_->reports.front());
        n_->reports.pop_front();
        if (r.size() > max) r.resize(max);
        return r;
    }
    void cancel() override {
        {
            // Setting the flag under the mutex keeps the wake-up from falling between a reader's
            // test of the condition and its sleep.
            std::lock_guard lock(b_.m_);
            cancelled_ = true;
        }
        b_.cv_.notify_all();
    }

private:
    ScriptedBackend& b_;
    std::shared_ptr<Node> n_;
    bool cancelled_ = false;   // under b_.m_
};

void ScriptedBackend::add(DeviceInfo info) {
    std::lock_guard lock(m_);
    auto n = std::make_shared<Node>();
    n->info = std::move(info);
    nodes_.push_back(std::move(n));
}

void ScriptedBackend::report(const std::string& path, std::string bytes) {
    {
        std::lock_guard lock(m_);
        for (auto& n : nodes_)
            if (n->present && n->info.path == path) n->reports.push_back(bytes);
    }
    cv_.notify_all();
}

void ScriptedBackend::unplug(const std::string& path) {
    {
        std::lock_guard lock(m_);
        for (auto& n : nodes_)
            if (n->info.path == path) n->present = false;
    }
    cv_.notify_all();
}

// The member pointer picks which counter to add up. Unplugged nodes count too, so totals cover a
// path that was added again.
int ScriptedBackend::count(const std::string& path, int Node::*what) const {
    std::lock_guard lock(m_);
    int total = 0;
    for (auto& n : nodes_)
        if (n->info.path == path) total += (*n).*what;
    return total;
}

std::vector<DeviceInfo> ScriptedBackend::enumerate() {
    std::lock_guard lock(m_);
    std::vector<DeviceInfo> out;
    for (auto& n : nodes_)
        if (n->present) out.push_back(n->info);
    return out;
}

std::unique_ptr<Device> ScriptedBackend::open(const std::string& path) {
    std::shared_ptr<Node> node;
    {
        std::lock_guard lock(m_);
        for (auto& n : nodes_)
            if (n->present && n->info.path == path) node = n;
        if (!node) throw Error(path.empty() ? NoDeviceText() : NotOpenedText(path));
        ++node->opens;
    }
    // Runs after the lock's block has ended, since the Reader constructor locks the same
    // non-recursive mutex.
    return std::make_unique<Reader>(*this, node);
}

}  // namespace hid
