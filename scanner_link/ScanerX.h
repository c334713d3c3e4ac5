#pragma once
// TScanerX: the program's one door to the scanner driver's control
// ("AddIn.Rekonvel"). It creates the control on first use, reads and writes
// its members by number, relays its DataEvent and turns every negative driver
// result into EScanerX carrying the driver's own description.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/automation/events.h"
#include "platform/automation/object.h"

// The driver's description of its last failure; no code.
class EScanerX : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An error with a result code besides its text (the device test window shows both).
class ECustomError : public std::runtime_error {
public:
    ECustomError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

namespace scanlink {

// The control's class and ProgID.
inline constexpr const char* kClassId = "{691870D7-592F-11D3-B029-0000E8DBEDCE}";
inline constexpr const char* kProgId = "AddIn.Rekonvel";

// Member numbers of the control's automation interface.
enum DispId : automation::DispId {
    ResultCode = 1, ResultDescription = 2, Version = 3, CurrentDeviceIndex = 4, CurrentDeviceNumber = 5,
    CurrentDeviceName = 6, DeviceCount = 7, ShowProperties = 9, AddDevice = 10, DeleteDevice = 11,
    PortNumber = 12, BaudRate = 13, Parity = 14, DataBits = 15, StopBits = 16, StopFlag = 17,
    LockDevices = 18, DeviceDescription = 19, DeviceEnabled = 20, Model = 21, AutoDisable = 22,
    DataCount = 23, DataEventEnabled = 24, EventNumber = 25, ScanData = 26, Track1 = 27, Track2 = 28,
    Track3 = 29, DeleteEvent = 31, WritePortData = 37, PortData = 38, PropertyPageEnabled = 65,
};
inline constexpr automation::DispId kDataEvent = 1;

}  // namespace scanlink

class TScanerX {
public:
    using DataEventHandler = std::function<void(TScanerX& Sender, int EventID)>;

    TScanerX() = default;
    ~TScanerX();
    TScanerX(const TScanerX&) = delete;
    TScanerX& operator=(const TScanerX&) = delete;

    DataEventHandler OnDataEvent;

    // The control, created on the first call (automation::Error when the
    // class is not registered; no control is kept then and the next call
    // tries again).
    automation::Object& GetControl();
    bool HasControl() const { return static_cast<bool>(control_); }

    std::string GetVersion();
    int GetCurrentDeviceIndex();
    void SetCurrentDeviceIndex(int v);
    int GetCurrentDeviceNumber();
    void SetCurrentDeviceNumber(int v);
    std::string GetCurrentDeviceName();
    void SetCurrentDeviceName(const std::string& v);
    int GetDeviceCount();
    int GetPortNumber();
    void SetPortNumber(int v);
    int GetBaudRate();
    void SetBaudRate(int v);
    int GetParity();
    void SetParity(int v);
    int GetDataBits();
    void SetDataBits(int v);
    int GetStopBits();
    void SetStopBits(int v);
    int GetStopFlag();
    void SetStopFlag(int v);
    int GetLockDevices();
    void SetLockDevices(int v);
    std::string GetDeviceDescription();
    bool GetDeviceEnabled();
    void SetDeviceEnabled(bool v);
    int GetModel();
    void SetModel(int v);
    bool GetAutoDisable();
    void SetAutoDisable(bool v);
    int GetDataCount();
    bool GetDataEventEnabled();
    void SetDataEventEnabled(bool v);
    int GetEventNumber();
    void SetEventNumber(int v);
    std::string GetScanData();
    std::string GetTrack1();
    std::string GetTrack2();
    std::string GetTrack3();

    // The driver's last result, without a check.
    int GetResultCode();
    std::string GetResultDescription();

    void ShowProperties();
    void AddDevice();
    void DeleteDevice();
    void DeleteEvent();

    // EScanerX when the driver's last method call failed.
    void Check();
    // EScanerX when `result` is negative.
    void CheckResult(int result);

private:
    automation::Variant Get(automation::DispId id);
    void Put(automation::DispId id, automation::Variant v);
    int GetInt(automation::DispId id) { return Get(id).to_int32(); }
    std::string GetText(automation::DispId id) { return Get(id).to_string(); }
    bool GetBool(automation::DispId id) { return Get(id).to_bool(); }
    void Call(automation::DispId id);

    automation::ObjectPtr control_;
    automation::EventConnection events_;
};
