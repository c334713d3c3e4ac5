#pragma once
// A scripted HID backend for tests: the test adds devices, queues reports
// for them and unplugs them; readers see exactly that.

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "platform/hid/hid.h"

namespace hid {

class ScriptedBackend : public Backend {
public:
    ScriptedBackend() { set_backend(this); }
    ~ScriptedBackend() override { set_backend(nullptr); }

    void add(DeviceInfo info);
    // A report for the device's readers (queued until read).
    void report(const std::string& path, std::string bytes);
    // The device goes away: reads fail, opens fail, enumeration leaves it out.
    void unplug(const std::string& path);
    int opens(const std::string& path) const { return count(path, &Node::opens); }
    // Readers of the path that are open now.
    int open_readers(const std::string& path) const { return count(path, &Node::readers); }

    std::vector<DeviceInfo> enumerate() override;
    std::unique_ptr<Device> open(const std::string& path) override;

private:
    struct Node {
        DeviceInfo info;
        bool present = true;
        std::deque<std::string> reports;
        int opens = 0;
        int readers = 0;
    };
    class Reader;
    int count(const std::string& path, int Node::*what) const;
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::shared_ptr<Node>> nodes_;
};

}  // namespace hid
