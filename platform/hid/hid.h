#pragma once
// HID devices: enumeration (path, product string, attributes) and input
// reports of one device, on hidapi (hidraw). A Backend stands between the
// callers and hidapi so that tests can put scripted devices in its place
// (platform/hid/scripted.h).
//
// Reports come as the Windows HID stack gives them, which is how the
// drivers above expect them: the report id first, 0 for a device without
// numbered reports (hidraw leaves that byte out there).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace hid {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DeviceInfo {
    std::string path;      // /dev/hidraw3
    std::string product;   // UTF-8
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
    std::uint16_t release = 0;
};

class Device {
public:
    virtual ~Device() = default;
    // Waits for the next input report (at most max bytes). "" once cancel()
    // was called; Error when the device fails or is unplugged.
    virtual std::string read(std::size_t max) = 0;
    // Makes a waiting read, and every later one, return "" at once; from any
    // thread.
    virtual void cancel() = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    // The HID interfaces present; none when the system cannot be asked.
    virtual std::vector<DeviceInfo> enumerate() = 0;
    // Opens one for reading; Error naming the path when it cannot.
    virtual std::unique_ptr<Device> open(const std::string& path) = 0;
};

// The backend in use: hidapi unless a test put another in its place.
Backend& backend();
// Puts b in place (not owned); nullptr brings hidapi back.
void set_backend(Backend* b);

// What opening a device says when it fails, the same for every backend:
// no path given, or the path (quoted) of one that does not open.
std::string NoDeviceText();
std::string NotOpenedText(const std::string& path);

// Whether a report descriptor declares report ids (then every report
// begins with one).
bool uses_report_ids(const std::vector<std::uint8_t>& descriptor);

}  // namespace hid
