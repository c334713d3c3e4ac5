#pragma once
// The device objects: what stands between one physical device and its
// logical device. TSerialDevice is the base of the family: it keeps the
// parameter codes, the terminator and the enabled state; each concrete device
// (a serial scanner, reader or keyboard, the USB reader, or a simulated one)
// opens its transport, frames what it receives and reports every frame
// through OnData, on the thread that created it (OwnerThread(); device threads
// hand their data over with SynchronizeWith).

#include "scanner_driver/untTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace lomvex {

class TSerialDevice {
public:
    using TDataEvent = std::function<void(const TEventRec&)>;

    TSerialDevice();
    virtual ~TSerialDevice();
    TSerialDevice(const TSerialDevice&) = delete;
    TSerialDevice& operator=(const TSerialDevice&) = delete;

    // Setters, in the family's order. The base only stores the codes; a device
    // with a port applies them to it.
    virtual void SetParity(std::int32_t code);
    virtual void SetBaudRate(std::int32_t code);
    // A code outside 0 to 7 counts as 0. Codes other than 7 replace the
    // terminator and StopFlagText by the preset; 7 keeps both.
    virtual void SetStopFlag(std::int32_t code);
    virtual void SetDataBits(std::int32_t code);
    virtual void SetStopBits(std::int32_t code);
    virtual void SetPortNumber(std::int32_t number);
    // Nothing when the state is already the one asked for; the flag changes
    // only once Open or Close succeeded, so a failed open raises and leaves the
    // device disabled.
    virtual void SetEnabled(bool value);

    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual std::uint8_t DeviceType() const = 0;
    // Writes a client's text to the device; the base writes nothing.
    virtual void WriteData(const std::string& text);
    // Received bytes (on the owner thread); the base keeps nothing.
    virtual void ProcessData(const std::string& bytes);
    // Hands one frame to OnData.
    virtual void ReportFrame(const TEventRec& event);

    // Replaces the terminator and the text, whatever the stop-flag code;
    // nothing changes when the text does not parse (the error is raised).
    void SetStopFlagText(const std::string& text);
    void SetTrackCount(std::int32_t count) { TrackCount_ = count; }
    void SetValidTime(std::int32_t ms) { ValidTime_ = ms; }

    std::int32_t GetParity() const { return Parity_; }
    std::int32_t GetBaudRate() const { return BaudRate_; }
    std::int32_t GetStopFlag() const { return StopFlag_; }
    std::int32_t GetDataBits() const { return DataBits_; }
    std::int32_t GetStopBits() const { return StopBits_; }
    std::int32_t GetPortNumber() const { return PortNumber_; }
    const std::string& GetStopFlagText() const { return StopFlagText_; }
    const std::string& Terminator() const { return Terminator_; }
    std::int32_t GetTrackCount() const { return TrackCount_; }
    std::int32_t GetValidTime() const { return ValidTime_; }
    bool GetEnabled() const { return Enabled_; }

    // Copies the parameters of another device object through the setters,
    // so that a port receives them.
    void Assign(const TSerialDevice& other);

    TDataEvent OnData;

    // The thread that created the object: its frames are reported there.
    std::thread::id OwnerThread() const { return owner_; }

protected:
    std::int32_t ValidTime_ = 1000;
    std::int64_t LastRxTick_ = 0;
    std::int32_t Parity_ = 0;
    std::int32_t StopBits_ = 0;
    std::int32_t BaudRate_ = 7;
    std::int32_t DataBits_ = 4;
    std::int32_t PortNumber_ = 1;
    std::int32_t StopFlag_ = 0;
    std::string PartialData_;
    std::int32_t TrackCount_ = 1;
    std::string StopFlagText_;
    std::string Terminator_;
    bool Enabled_ = false;

private:
    std::thread::id owner_;
};

// Makes the device object of one device type.
using TDeviceObjectFactory = std::function<std::unique_ptr<TSerialDevice>()>;

}  // namespace lomvex
