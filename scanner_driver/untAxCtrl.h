#pragma once
// What the control offers beyond its automation members:
//  - IDriverHost, a native interface of ours through which the host process
//    plugs in what only it knows or has: whether one of its windows is in the
//    foreground (CheckActive) and device classes of its own (a simulated
//    device);
//  - the windows of the control (property frame, about box), which the
//    dialog units supply; without them the calls show nothing.

#include "platform/automation/object.h"
#include "scanner_driver/untSerialDevice.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lomvex {

inline constexpr const char* IID_IDriverHost = "{301EE526-8B57-463E-8CD4-BDA2EFFED92A}";

class IDriverHost {
public:
    // True while a window of the host process is in the foreground.
    virtual void SetForegroundProbe(std::function<bool()> probe) = 0;
    // The device objects of a device type come from the factory from now on;
    // the core's devices of that type get new objects (keeping their
    // parameters, re-opened when they were open).
    virtual void RegisterDeviceClass(std::uint8_t type, TDeviceObjectFactory factory) = 0;
    virtual void UnregisterDeviceClass(std::uint8_t type) = 0;

protected:
    ~IDriverHost() = default;
};

struct TControlWindows {
    // The system property frame over the control with the given page class
    // ids; owner the active window; raises on failure.
    std::function<void(automation::Object& control, const std::vector<std::string>& pages)> ShowPropertyFrame;
    // A modal about box with a title and lines.
    std::function<void(const std::string& title, const std::vector<std::string>& lines)> ShowAboutBox;
};

void SetControlWindows(TControlWindows windows);

// Asks a client's object for one of its native interfaces and keeps the
// object while the interface is held; with none, both are dropped.
template <class I>
I* TakeInterface(automation::ObjectPtr object, const char* iid, automation::ObjectPtr& holder) {
    holder.reset();
    if (!object) return nullptr;
    I* i = automation::query<I>(*object, iid);
    if (i) holder = std::move(object);
    return i;
}

// The control's property pages in the property frame (nothing without a frame).
void ShowPropertyPages(automation::Object& control, const std::vector<std::string>& pages);
void ShowAboutBox(const std::string& title, const std::vector<std::string>& lines);

}  // namespace lomvex
