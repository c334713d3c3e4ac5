/*
 * Picks the device object behind each logical device, swaps it when type or class changes, and
 * keeps the device list in the registry. Factories sit in one mutex-guarded table;
 * CreateDeviceObject prefers a registered one, then the built-in one, then an object whose port
 * does not open. A TScanerDevice owns that object and hooks its events, so a frame runs from the
 * object through RelayData, which stamps it, to the owning list's OnData. Load turns registry
 * subkeys into devices and Save writes them back. Registering a class leaves existing objects
 * alone until RecreateDeviceObjects is called.
 */
#include "scanner_driver/untScanerDevice.h"

#include "platform/registry/registry.h"
#include "scanner_driver/untError.h"
#include "scanner_driver/untUtils.h"

#include <map>
#include <mutex>
#include <set>

namespace lomvex {

namespace {

// The object of a device type whose class is not plugged in: it keeps its
// parameters, and its port never opens.
class TUnavailableDevice : public TSerialDevice {
public:
    explicit TUnavailableDevice(std::uint8_t type) : type_(type) {}
    void Open() override { RaiseDriverError(E_PORT_UNAVAILABLE); }
    void Close() override {}
    bool IsOpen() const override { return false; }
    std::uint8_t DeviceType() const override { return type_; }
    void WriteData(const std::string& text) override {
        // Mirrors the real devices: empty text is accepted even on a closed port, and a USB reader
        // ignores writes, so neither raises here.
        if (!text.empty() && type_ != DT_USB_READER) RaiseDriverError(E_DEVICE_NOT_ENABLED);
    }

private:
    std::uint8_t type_;
};

// Folds an out-of-range type such as 9 into the barcode scanner. The factory maps are keyed by the
// folded value, so a raw type must pass through here before it is looked up or compared.
std::uint8_t NormalType(std::uint8_t type) {
    return type <= DT_USB_READER ? type : static_cast<std::uint8_t>(DT_BARCODE_SCANER);
}

struct DeviceClasses {
    std::mutex m;
    std::map<std::uint8_t, TDeviceObjectFactory> factories;
    std::map<std::uint8_t, TDeviceObjectFactory> builtIn;
};

// Built on first use and deliberately not deleted, so classes can be registered during static
// initialisation and the table still exists while other statics are destroyed.
DeviceClasses& Classes() {
    static DeviceClasses* c = new DeviceClasses;
    return *c;
}

constexpr const char* kDevicePrefix = "Device";

}  // namespace

void RegisterDeviceClass(std::uint8_t type, TDeviceObjectFactory factory) {
    std::lock_guard lock(Classes().m);
    // Replaces an earlier factory of the type. An empty factory still occupies the entry and hides
    // the built-in one, so the type then gets the unavailable object.
    Classes().factories[NormalType(type)] = std::move(factory);
}

void UnregisterDeviceClass(std::uint8_t type) {
    std::lock_guard lock(Classes().m);
    Classes().factories.erase(NormalType(type));
}

void SetBuiltInDeviceClass(std::uint8_t type, TDeviceObjectFactory factory) {
    std::lock_guard lock(Classes().m);
    Classes().builtIn[NormalType(type)] = std::move(factory);
}

std::unique_ptr<TSerialDevice> CreateDeviceObject(std::uint8_t type) {
    type = NormalType(type);
    // The factory is copied under the lock but called after it is released: the mutex is not
    // recursive, so a factory that registers a class itself would otherwise deadlock. A factory
    // that returns null leads to the unavailable object; one that raises passes its exception to
    // the caller.
    TDeviceObjectFactory factory;
    {
        std::lock_guard lock(Classes().m);
        auto it = Classes().factories.find(type);
        if (it != Classes().factories.end()) factory = it->second;
        else if (auto b = Classes().builtIn.find(type); b != Classes().builtIn.end()) factory = b->second;
    }
    if (factory)
        if (auto object = factory()) return object;
    return std::make_unique<TUnavailableDevice>(type);
}

// --- TScanerDevice --------------------------------------------------------------------

TScanerDevice::TScanerDevice() { SetDeviceType(DT_BARCODE_SCANER); }

TScanerDevice::~TScanerDevice() {
    // The object closes its port as it goes; a close that fails has nothing
    // left to report to.
    try {
        Object_.reset();
    } catch (...) {
    }
}

// The handlers capture this device, which owns the object. The list is looked up at each report
// instead of being captured, so a device without a TScanerDevices owner simply drops its frames
// and errors.
void TScanerDevice::Attach(std::unique_ptr<TSerialDevice> object) {
    Object_ = std::move(object);
    Object_->OnData = [this](const TEventRec& e) { RelayData(e); };
    Object_->OnError = [this](const std::string& m) {
        if (auto* list = dynamic_cast<TScanerDevices*>(Owner())) list->RelayError(m);
    };
}

void TScanerDevice::SetDeviceType(std::uint8_t type) {
    // Only the constructor's call finds no object; from then on the forwarding accessors rely on
    // Object_ being set.
    if (!Object_) {
        Attach(CreateDeviceObject(type));
        return;
    }
    if (NormalType(type) == Object_->DeviceType()) return;
    Replace(type);
}

void TScanerDevice::RecreateDeviceObject() { Replace(Object_->DeviceType()); }

void TScanerDevice::Replace(std::uint8_t type) {
    std::unique_ptr<TSerialDevice> fresh;
    try {
        fresh = CreateDeviceObject(type);
    } catch (const std::exception&) {
        return;   // no new object: the old one stays
    }
    std::unique_ptr<TSerialDevice> old = std::move(Object_);
    Attach(std::move(fresh));
    try {
        Object_->Assign(*old);
        if (old->GetEnabled()) {
            // The old object lets go of its port before the new one opens, because after Assign
            // both may name the same port.
            old->SetEnabled(false);
            Object_->SetEnabled(true);
        }
    } catch (const std::exception&) {
        // The new object stays, disabled; a failed re-open is not reported.
    }
    // Object_ is already the new object, so a late frame from the old one would be stamped with
    // the wrong type; its handlers are cut before it is destroyed.
    old->OnData = nullptr;
    old->OnError = nullptr;
    try {
        old.reset();
    } catch (...) {
    }
}

// Works on a copy and fills in only the model and the logical number; port, text and tracks stay
// as the device object set them. The type is read at this moment, so it follows a replaced object.
void TScanerDevice::RelayData(const TEventRec& event) {
    TEventRec e = event;
    e.Model = Object_->DeviceType();
    e.DeviceNumber = GetNumber();
    if (auto* list = dynamic_cast<TScanerDevices*>(Owner())) list->Relay(e);
}

// --- TScanerDevices -------------------------------------------------------------------

std::unique_ptr<TCustomDevice> TScanerDevices::NewDevice() { return std::make_unique<TScanerDevice>(); }

void TScanerDevices::Load() {
    // A key whose devices were all rejected counts as empty, so the next source is tried. Devices
    // already in the list are not cleared first, and loaded numbers are checked against them too.
    if (LoadFrom(kDriverKey) == 0 && LoadFrom(kDriverKey45) == 0) Add();
    Sort();
}

int TScanerDevices::LoadFrom(const std::string& keyPath) {
    int loaded = 0;
    TCustomDevice* last = nullptr;
    try {
        auto tree = registry::current_user();
        auto key = tree.open(keyPath);
        if (!key) return 0;
        for (const auto& name : key->subkeys()) {
            // The device joins the list before its values are read, so a failure below has to
            // delete it again. Values missing from the key leave the device's defaults in place,
            // and one bad subkey does not stop the others.
            TScanerDevice& device = AddScanerDevice();
            try {
                auto sub = key->open(name);
                if (!sub) throw registry::Error("the device key is gone");
                if (sub->has_value("DeviceNumber")) {
                    std::int32_t number = sub->read_int("DeviceNumber");
                    device.SetNumber(number);
                    // Two keys with one number would make two devices that
                    // selection and events cannot tell apart: the later one
                    // is not loaded.
                    for (int i = 0; i < Count(); ++i)
                        if (&GetItem(i) != &device && GetItem(i).GetNumber() == number) RaiseInvalidValue();
                }
                if (sub->has_value("DeviceName")) device.SetName(sub->read_string("DeviceName"));
                // The type comes before the port settings, so that these go straight to the final
                // object and are judged by its own setters.
                if (sub->has_value("ModelID")) device.SetDeviceType(ModelToDeviceType(sub->read_int("ModelID")));
                if (sub->has_value("CommN")) device.SetPortNumber(sub->read_int("CommN"));
                if (sub->has_value("PCRate")) device.SetBaudRate(sub->read_int("PCRate"));
                if (sub->has_value("Parity")) device.SetParity(sub->read_int("Parity"));
                if (sub->has_value("DataBits")) device.SetDataBits(sub->read_int("DataBits"));
                if (sub->has_value("StopBits")) device.SetStopBits(sub->read_int("StopBits"));
                // The flag must precede the text: a preset code overwrites the terminator and its
                // text, which would undo a text loaded earlier. A text that does not parse raises,
                // and the device is dropped.
                if (sub->has_value("StopFlag")) device.SetStopFlag(sub->read_int("StopFlag"));
                if (sub->has_value("StopFlagText")) device.SetStopFlagText(sub->read_string("StopFlagText"));
                if (sub->has_value("TrackCount")) device.SetTrackCount(sub->read_int("TrackCount"));
                if (sub->has_value("ValidTime")) device.SetValidTime(sub->read_int("ValidTime"));
                // Enabling comes last because it opens the port, which should already have its
                // settings. A failed open is caught here, so the device is still counted as
                // loaded.
                if (sub->has_value("ScanerEnable") && sub->read_dword("ScanerEnable") != 0) {
                    try {
                        device.SetEnabled(true);
                    } catch (const std::exception&) {
                        // Loaded disabled; the port may be free next time.
                    }
                }
                ++loaded;
                last = &device;
            } catch (const std::exception&) {
                Delete(device);
            }
        }
        // Only fully loaded devices reach last, so it cannot point at one deleted above. A stored
        // current number, if present, is applied over this choice.
        if (last) SetCurrentNumber(last->GetNumber());
        if (key->has_value("CurrentDeviceNumber")) {
            try {
                SetCurrentNumber(key->read_int("CurrentDeviceNumber"));
            } catch (const std::exception&) {
                // The last device loaded stays current.
            }
        }
    } catch (const std::exception&) {
        // A registry that cannot be read ends this key's loading quietly.
        if (last) SetCurrentNumber(last->GetNumber());
    }
    // Devices loaded before a failure still count: a key that breaks off after two gives 2, and
    // Load does not go on to the older key.
    return loaded;
}

void TScanerDevices::Save() const {
    try {
        auto tree = registry::current_user();
        // One rewrite of the settings file for the whole list.
        registry::Batch batch(tree);
        auto key = tree.create(kDriverKey);
        key.write_dword("CurrentDeviceNumber", static_cast<std::uint32_t>(GetCurrentNumber()));
        std::set<std::string> written;
        for (int i = 0; i < Count(); ++i) {
            const TScanerDevice& d = GetDevice(i);
            // Device number 3 is stored under "Device3"; loading takes the number from the
            // DeviceNumber value, not from this name.
            std::string name = kDevicePrefix + std::to_string(d.GetNumber());
            // The names are folded here and again in the clean-up below, so a subkey whose stored
            // spelling differs only in what folding evens out is not taken for a stale one.
            written.insert(registry::fold_name(name));
            auto sub = key.create(name);
            sub.write_int("DeviceNumber", d.GetNumber());
            sub.write_string("DeviceName", d.GetName());
            sub.write_int("CommN", d.GetPortNumber());
            sub.write_int("PCRate", d.GetBaudRate());
            sub.write_int("Parity", d.GetParity());
            sub.write_int("DataBits", d.GetDataBits());
            sub.write_int("StopBits", d.GetStopBits());
            // The registry holds model codes, not device types; LoadFrom converts back with
            // ModelToDeviceType.
            sub.write_int("ModelID", DeviceTypeToModel(d.GetDeviceType()));
            sub.write_bool("ScanerEnable", d.GetEnabled());
            sub.write_int("StopFlag", d.GetStopFlag());
            sub.write_string("StopFlagText", d.GetStopFlagText());
            sub.write_int("TrackCount", d.GetTrackCount());
            sub.write_int("ValidTime", d.GetValidTime());
        }
        // Only now, with every device written, the keys of devices that are
        // gone (and of anything else) go: a save cut short loses nothing.
        for (const auto& name : key.subkeys())
            if (!written.count(registry::fold_name(name))) DeleteRegKeyTree(std::string(kDriverKey) + "\\" + name);
        batch.commit();
    } catch (const std::exception&) {
        // The store keeps what it had.
    }
}

// Call this after registering or unregistering a class so that existing devices pick it up. Each
// rebuilt device keeps its parameters and is re-opened if it was enabled.
void TScanerDevices::RecreateDeviceObjects(std::uint8_t type) {
    for (int i = 0; i < Count(); ++i) {
        TScanerDevice& d = GetDevice(i);
        if (d.GetDeviceType() == NormalType(type)) d.RecreateDeviceObject();
    }
}

}  // namespace lomvex
