#pragma once
// The driver's logical devices: each owns the device object of its type and
// relays its frames, stamped with the device type and the logical number, to
// the list's OnData. The list loads itself from the registry store and saves
// itself there.

#include "scanner_driver/untDevice.h"
#include "scanner_driver/untSerialDevice.h"

#include <functional>
#include <memory>
#include <string>

namespace lomvex {

class TScanerDevices;

class TScanerDevice : public TCustomDevice {
public:
    TScanerDevice();
    ~TScanerDevice() override;

    // The device object, forwarded. Reads never fail; the setters store the
    // codes as given (the driver core checks a client's values first).
    std::int32_t GetPortNumber() const { return Object_->GetPortNumber(); }
    void SetPortNumber(std::int32_t v) { Object_->SetPortNumber(v); }
    std::int32_t GetBaudRate() const { return Object_->GetBaudRate(); }
    void SetBaudRate(std::int32_t v) { Object_->SetBaudRate(v); }
    std::int32_t GetParity() const { return Object_->GetParity(); }
    void SetParity(std::int32_t v) { Object_->SetParity(v); }
    std::int32_t GetDataBits() const { return Object_->GetDataBits(); }
    void SetDataBits(std::int32_t v) { Object_->SetDataBits(v); }
    std::int32_t GetStopBits() const { return Object_->GetStopBits(); }
    void SetStopBits(std::int32_t v) { Object_->SetStopBits(v); }
    std::int32_t GetStopFlag() const { return Object_->GetStopFlag(); }
    void SetStopFlag(std::int32_t v) { Object_->SetStopFlag(v); }
    const std::string& GetStopFlagText() const { return Object_->GetStopFlagText(); }
    void SetStopFlagText(const std::string& v) { Object_->SetStopFlagText(v); }
    std::int32_t GetTrackCount() const { return Object_->GetTrackCount(); }
    void SetTrackCount(std::int32_t v) { Object_->SetTrackCount(v); }
    std::int32_t GetValidTime() const { return Object_->GetValidTime(); }
    void SetValidTime(std::int32_t v) { Object_->SetValidTime(v); }
    bool GetEnabled() const { return Object_->GetEnabled(); }
    void SetEnabled(bool v) { Object_->SetEnabled(v); }
    bool IsOpen() const { return Object_->IsOpen(); }
    void WriteData(const std::string& text) { Object_->WriteData(text); }

    std::uint8_t GetDeviceType() const { return Object_->DeviceType(); }
    // Replaces the device object by one of the type, keeping the parameters
    // and re-opening it when the old one was open; never raises.
    void SetDeviceType(std::uint8_t type);
    // The same with a fresh object of the current type (a device class has
    // been plugged in).
    void RecreateDeviceObject();

    TSerialDevice& DeviceObject() const { return *Object_; }

private:
    void Attach(std::unique_ptr<TSerialDevice> object);
    void Replace(std::uint8_t type);
    void RelayData(const TEventRec& event);

    std::unique_ptr<TSerialDevice> Object_;
};

class TScanerDevices : public TCustomDevices {
public:
    TScanerDevices() = default;

    TScanerDevice& GetDevice(int index) const { return static_cast<TScanerDevice&>(GetItem(index)); }
    TScanerDevice* GetCurrent() const { return static_cast<TScanerDevice*>(Current()); }
    TScanerDevice* FindDevice(std::int32_t number) const { return static_cast<TScanerDevice*>(FindNumber(number)); }
    TScanerDevice& AddScanerDevice() { return static_cast<TScanerDevice&>(Add()); }

    // The 5.0 key, else the 4.5 key, else one default device; sorted.
    void Load();
    // Loads the devices of one key; returns how many it gave.
    int LoadFrom(const std::string& keyPath);
    // Writes the 5.0 key: the current number and one subkey per device; then
    // removes the subkeys of devices that no longer exist. Registry failures
    // are swallowed.
    void Save() const;

    // Re-creates the device objects of one device type.
    void RecreateDeviceObjects(std::uint8_t type);

    // Every device's frames, stamped with type and number.
    std::function<void(const TEventRec&)> OnData;
    // What a device reports outside any call (see TSerialDevice::OnError).
    std::function<void(const std::string&)> OnError;

protected:
    std::unique_ptr<TCustomDevice> NewDevice() override;

private:
    friend class TScanerDevice;
    void Relay(const TEventRec& event) const {
        if (OnData) OnData(event);
    }
    void RelayError(const std::string& message) const {
        if (OnError) OnError(message);
    }
};

// Device classes: the device object for a device type comes from the class
// registered for that type (the device layer registers its serial and USB
// classes; a host may add a simulated one). Without one, the type has an
// object that keeps its parameters and cannot be opened ("Порт недоступен").
void RegisterDeviceClass(std::uint8_t type, TDeviceObjectFactory factory);
// Removes a registered class; the type's own class (below) serves again.
void UnregisterDeviceClass(std::uint8_t type);
// The library's own class of a type, used while no class is registered.
void SetBuiltInDeviceClass(std::uint8_t type, TDeviceObjectFactory factory);
// Types outside 0 to 3 make a barcode scanner.
std::unique_ptr<TSerialDevice> CreateDeviceObject(std::uint8_t type);

}  // namespace lomvex
