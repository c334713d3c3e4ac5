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
    // What went wrong outside any call (a frame too long to keep, a device
    // that stopped answering); on the owner thread.
    std::function<void(const std::string& message)> OnError;

    // The thread that created the object: its frames are reported there.
    std::thread::id OwnerThread() const { return owner_; }

protected:
    void ReportError(const std::string& message) {
        if (OnError) OnError(message);
    }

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

class TComm;
class TCustomComm;
class TUSBMSR;

// The device objects on a serial port: the port's received bytes are cut
// into frames by the terminator, and a partial frame older than ValidTime is
// dropped. A partial frame is kept up to kMaxPartialData bytes: a device
// that streams without a terminator loses that frame (reported through
// OnError once) and its bytes up to the next terminator, never the memory.
class TCommDevice : public TSerialDevice {
public:
    static constexpr std::size_t kMaxPartialData = 64 * 1024;

    TCommDevice();
    ~TCommDevice() override;

    void SetParity(std::int32_t code) override;
    void SetBaudRate(std::int32_t code) override;
    void SetDataBits(std::int32_t code) override;
    void SetStopBits(std::int32_t code) override;
    void SetPortNumber(std::int32_t number) override;

    void Open() override;
    void Close() override;
    bool IsOpen() const override;
    void WriteData(const std::string& text) override;

    TComm& Port() { return *Comm_; }
    std::size_t PartialSize() const { return PartialData_.size(); }
    // Bytes taken from the port since creation.
    std::uint64_t ReceivedBytes() const { return Received_; }

protected:
    // The bytes of one chunk after the gap check: append and cut frames.
    void ProcessData(const std::string& bytes) override;
    // Cuts the frames out of PartialData; the class's own rule.
    virtual void TakeFrames();
    virtual void Report(const std::string& frame);
    TEventRec SerialFrame(const std::string& frame) const;

private:
    void RxChar(TCustomComm& sender, int count);
    // Keeps a code the port has taken; a new setting starts a new frame.
    void Stored(std::int32_t& field, std::int32_t code);

    std::unique_ptr<TComm> Comm_;
    std::uint64_t Received_ = 0;
    bool skipping_ = false;   // dropping a frame that grew too long
};

class TBarCodeScaner : public TCommDevice {
public:
    std::uint8_t DeviceType() const override { return DT_BARCODE_SCANER; }
};

class TKeyBoard : public TCommDevice {
public:
    std::uint8_t DeviceType() const override { return DT_KEYBOARD; }
};

// The serial card reader: one frame per TrackCount terminators, split into
// tracks by their sentinels.
class TMSR : public TCommDevice {
public:
    std::uint8_t DeviceType() const override { return DT_MSR; }

protected:
    void TakeFrames() override;
    void Report(const std::string& frame) override;
};

// Splits an escaped card frame into its tracks by the sentinels "%", ";"
// and "?".
void SplitTracks(const std::string& frame, std::string& track1, std::string& track2, std::string& track3);

// The USB card reader: its reports are decoded on the owner thread; nothing
// is written to it.
class TUSBReader : public TSerialDevice {
public:
    TUSBReader();
    ~TUSBReader() override;

    void Open() override;
    void Close() override;
    bool IsOpen() const override;
    std::uint8_t DeviceType() const override { return DT_USB_READER; }
    void WriteData(const std::string&) override {}

    TUSBMSR& Reader();

private:
    std::unique_ptr<TUSBMSR> Reader_;
};

// Makes the classes above the device classes of their types (liblomvex.so
// does at load; a host's own classes registered later take precedence).
void InstallDeviceClasses();

}  // namespace lomvex
