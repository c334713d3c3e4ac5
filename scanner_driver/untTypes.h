#pragma once
// Types that every unit of the driver shares: the scanner data event and the
// codes of the device types.

#include <cstdint>
#include <string>

namespace lomvex {

// Device types of the device objects (not the Model codes of the interface).
enum : std::uint8_t {
    DT_BARCODE_SCANER = 0,
    DT_MSR = 1,        // serial magnetic card reader
    DT_KEYBOARD = 2,   // restaurant keyboard
    DT_USB_READER = 3, // USB magnetic card reader
};

// One scanner data event.
struct TEventRec {
    std::string Port;          // "COM3", "USB"
    std::uint8_t Model = 0;    // device type of the source
    std::string Track1;
    std::string Track2;
    std::string Track3;
    std::string ScanData;
    std::int32_t EventID = 0;  // stamped by the queue; 0 until queued
    std::int32_t DeviceNumber = 0;

    friend bool operator==(const TEventRec&, const TEventRec&) = default;
};

// Limits of the logical device list.
constexpr int kMaxDevices = 99;
constexpr int kMaxDeviceNameLength = 20;   // characters
constexpr int kMaxPortNumber = 32;

}  // namespace lomvex
