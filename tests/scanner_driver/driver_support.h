#pragma once
// Test support for the driver. FakeDevice is a device object for the tests: it "opens" unless its port is marked busy,
// keeps what a client writes, and raises frames from a worker thread of its
// own that hands them to the owner thread, as a port's event thread does.
// The bench knows every fake alive, so a test can reach the object behind a
// logical device.

#include "platform/automation/pump.h"
#include "scanner_driver/untError.h"
#include "scanner_driver/untSerialDevice.h"
#include "scanner_driver/untUtils.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace lomvex_test {

class FakeDevice;

struct FakeBench {
    std::set<int> busyPorts;
    std::vector<FakeDevice*> alive;
    int opens = 0;

    // The factory of a device type, to register as a device class.
    lomvex::TDeviceObjectFactory Factory(std::uint8_t type);
    FakeDevice* OnPort(int port) const;
};

class FakeDevice : public lomvex::TSerialDevice {
public:
    FakeDevice(std::uint8_t type, FakeBench& bench) : type_(type), bench_(bench) { bench_.alive.push_back(this); }
    ~FakeDevice() override {
        for (auto& t : workers_) t->Stop();
        bench_.alive.erase(std::remove(bench_.alive.begin(), bench_.alive.end(), this), bench_.alive.end());
    }

    void Open() override {
        if (bench_.busyPorts.count(PortNumber_)) lomvex::RaiseDriverError(lomvex::E_PORT_UNAVAILABLE);
        open_ = true;
        ++bench_.opens;
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    std::uint8_t DeviceType() const override { return type_; }
    void WriteData(const std::string& text) override {
        if (!writeFailure.empty()) throw std::runtime_error(writeFailure);
        if (text.empty()) return;
        if (!open_) lomvex::RaiseDriverError(lomvex::E_DEVICE_NOT_ENABLED);
        written += lomvex::TextToDeviceBytes(text);
    }

    // One frame as the device layer reports it (on the owner thread).
    void Frame(const std::string& bytes, std::string track1 = {}, std::string track2 = {}) {
        lomvex::TEventRec e;
        e.Port = "COM" + std::to_string(PortNumber_);
        e.ScanData = lomvex::EscapeControlChars(bytes);
        e.Track1 = std::move(track1);
        e.Track2 = std::move(track2);
        ReportFrame(e);
    }

    // Each frame in turn from a worker thread; returns at once.
    void EmitFromWorker(std::vector<std::string> frames) {
        auto worker = std::make_unique<lomvex::TSyncThread>();
        worker->Start([this, frames = std::move(frames)](const lomvex::TSyncThread::Handle& h) {
            for (const auto& f : frames) {
                // `this` is touched on the owner thread only, while the
                // device lives (a stopped worker runs nothing).
                if (!h.Synchronize([this, &f] {
                        reportThreads.insert(std::this_thread::get_id());
                        Frame(f);
                    }))
                    return;
            }
        });
        workers_.push_back(std::move(worker));
    }

    std::string written;
    std::string writeFailure;   // a failure that is not the driver's own
    std::set<std::thread::id> reportThreads;   // threads the frames were reported on

private:
    std::uint8_t type_;
    FakeBench& bench_;
    bool open_ = false;
    std::vector<std::unique_ptr<lomvex::TSyncThread>> workers_;
};

inline lomvex::TDeviceObjectFactory FakeBench::Factory(std::uint8_t type) {
    return [this, type] { return std::make_unique<FakeDevice>(type, *this); };
}

inline FakeDevice* FakeBench::OnPort(int port) const {
    for (auto* d : alive)
        if (d->GetPortNumber() == port) return d;
    return nullptr;
}

// The code and message of the driver error that f raises; {0, ""} when none.
inline std::pair<std::int32_t, std::string> DriverErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const lomvex::EDriverError& e) {
        return {e.Code(), e.what()};
    }
    return {0, ""};
}

inline std::int32_t DriverCodeOf(const std::function<void()>& f) { return DriverErrorOf(f).first; }

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Processes this thread's messages until pred holds; false after a generous
// limit (a hang guard, not a measure of speed).
inline bool PumpUntil(const std::function<bool()>& pred) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        automation::process_messages();
        if (pred()) return true;
        if (std::chrono::steady_clock::now() > limit) return false;
        automation::wait_messages(std::chrono::milliseconds(20));
    }
}

}  // namespace lomvex_test
