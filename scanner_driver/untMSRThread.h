#pragma once
// The USB reader's thread: it waits for input reports and hands each to the
// thread that created it. Stopping sets its stop flag, cancels the waiting
// read and joins it. A reader that fails (unplugged) stops reading and says
// so once.

#include "platform/hid/hid.h"
#include "scanner_driver/untUtils.h"

#include <functional>
#include <memory>
#include <string>

namespace lomvex {

class TMSRThread {
public:
    TMSRThread() = default;
    ~TMSRThread() { Stop(); }
    TMSRThread(const TMSRThread&) = delete;
    TMSRThread& operator=(const TMSRThread&) = delete;

    // Reads the device from now on, `length` bytes a report.
    void Start(std::shared_ptr<hid::Device> device, std::size_t length);
    void Stop();
    // Reading, and not stopped by a failure.
    bool Running() const;

    // On the creating thread.
    std::function<void(const std::string& report)> OnData;
    std::function<void(const std::string& error)> OnStopped;

private:
    struct State;
    std::shared_ptr<State> s_;
    std::unique_ptr<TSyncThread> thread_;
};

}  // namespace lomvex
