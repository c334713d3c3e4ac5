#pragma once
// The HID interfaces of the system, as the USB card reader is looked for
// among them.

#include "platform/hid/hid.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lomvex {

struct THidDeviceRec {
    std::string Path;
    std::string ProductName;   // UTF-8
    std::uint16_t VendorID = 0;
    std::uint16_t ProductID = 0;
    std::uint16_t VersionNumber = 0;
};

class THidDevice : public THidDeviceRec {};

class THidDevices {
public:
    // Refills the list; an interface that cannot be described is left out.
    void Enumerate();
    int Count() const { return static_cast<int>(Items_.size()); }
    const THidDevice& GetItem(int index) const { return Items_.at(static_cast<std::size_t>(index)); }

private:
    std::vector<THidDevice> Items_;
};

// The reader reports itself through four interfaces whose product string is
// the one character 8Ah of Windows-1251 (U+0409; a reader that sends U+008A
// counts too); the fourth is the one that delivers the card. "" when there
// are fewer.
std::string FindReaderPath();

}  // namespace lomvex
