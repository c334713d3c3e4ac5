/*
 * Wraps an automation object so that callers work with plain C++ values and exceptions. The object
 * and its event sink are created by the first call that needs them and kept until the destructor.
 * Get and Put do their access and then read the object's result code, while Call takes the
 * method's own return value as that code; a negative one becomes an EScanerX with the object's
 * description. Events travel the other way, from the sink to OnDataEvent.
 */
#include "scanner_link/ScanerX.h"

#include "platform/automation/classes.h"

TScanerX::~TScanerX() {
    // The sink first, so that no event reaches a wrapper going away.
    events_.disconnect();
    control_.reset();
}

// Works on a local pointer and fills control_ last: if the creation or the connection throws,
// control_ stays empty and the next call starts again from the beginning.
automation::Object& TScanerX::GetControl() {
    if (control_) return *control_;
    automation::ObjectPtr c = automation::create_object_by_class_id(scanlink::kClassId);
    auto sink = automation::make_object<automation::EventSink>();
    // The handler holds a bare this, so the wrapper must stay at one address while connected.
    // OnDataEvent is looked up when an event arrives, so it may be set after the connection; an
    // event without arguments is passed on as id 0.
    sink->on(scanlink::kDataEvent, [this](automation::Args& a) {
        const int id = a.empty() ? 0 : a[0].to_int32();
        if (OnDataEvent) OnDataEvent(*this, id);
    });
    events_ = automation::EventConnection(c, sink);
    control_ = std::move(c);
    return *control_;
}

// The value is read before Check, because Check reads another property of the same object; a
// negative code discards the value.
automation::Variant TScanerX::Get(automation::DispId id) {
    automation::Variant v = GetControl().get_id(id);
    Check();
    return v;
}

void TScanerX::Put(automation::DispId id, automation::Variant v) {
    GetControl().put_id(id, std::move(v));
    Check();
}

void TScanerX::Call(automation::DispId id) { CheckResult(GetControl().call_id(id).to_int32()); }

void TScanerX::Check() {
    if (GetResultCode() < 0) throw EScanerX(GetResultDescription());
}

// Zero and positive results pass: 0 returns, -1 throws. The description is fetched only on
// failure.
void TScanerX::CheckResult(int result) {
    if (result < 0) throw EScanerX(GetResultDescription());
}

// Goes to the control directly. Through Get it would reach Check, which calls this method again,
// without end.
int TScanerX::GetResultCode() { return GetControl().get_id(scanlink::ResultCode).to_int32(); }
std::string TScanerX::GetResultDescription() { return GetControl().get_id(scanlink::ResultDescription).to_string(); }

std::string TScanerX::GetVersion() { return GetText(scanlink::Version); }
int TScanerX::GetCurrentDeviceIndex() { return GetInt(scanlink::CurrentDeviceIndex); }
void TScanerX::SetCurrentDeviceIndex(int v) { Put(scanlink::CurrentDeviceIndex, v); }
int TScanerX::GetCurrentDeviceNumber() { return GetInt(scanlink::CurrentDeviceNumber); }
void TScanerX::SetCurrentDeviceNumber(int v) { Put(scanlink::CurrentDeviceNumber, v); }
std::string TScanerX::GetCurrentDeviceName() { return GetText(scanlink::CurrentDeviceName); }
void TScanerX::SetCurrentDeviceName(const std::string& v) { Put(scanlink::CurrentDeviceName, v); }
int TScanerX::GetDeviceCount() { return GetInt(scanlink::DeviceCount); }
int TScanerX::GetPortNumber() { return GetInt(scanlink::PortNumber); }
void TScanerX::SetPortNumber(int v) { Put(scanlink::PortNumber, v); }
int TScanerX::GetBaudRate() { return GetInt(scanlink::BaudRate); }
void TScanerX::SetBaudRate(int v) { Put(scanlink::BaudRate, v); }
int TScanerX::GetParity() { return GetInt(scanlink::Parity); }
void TScanerX::SetParity(int v) { Put(scanlink::Parity, v); }
int TScanerX::GetDataBits() { return GetInt(scanlink::DataBits); }
void TScanerX::SetDataBits(int v) { Put(scanlink::DataBits, v); }
int TScanerX::GetStopBits() { return GetInt(scanlink::StopBits); }
void TScanerX::SetStopBits(int v) { Put(scanlink::StopBits, v); }
int TScanerX::GetStopFlag() { return GetInt(scanlink::StopFlag); }
void TScanerX::SetStopFlag(int v) { Put(scanlink::StopFlag, v); }
int TScanerX::GetLockDevices() { return GetInt(scanlink::LockDevices); }
void TScanerX::SetLockDevices(int v) { Put(scanlink::LockDevices, v); }
std::string TScanerX::GetDeviceDescription() { return GetText(scanlink::DeviceDescription); }
bool TScanerX::GetDeviceEnabled() { return GetBool(scanlink::DeviceEnabled); }
void TScanerX::SetDeviceEnabled(bool v) { Put(scanlink::DeviceEnabled, v); }
int TScanerX::GetModel() { return GetInt(scanlink::Model); }
void TScanerX::SetModel(int v) { Put(scanlink::Model, v); }
bool TScanerX::GetAutoDisable() { return GetBool(scanlink::AutoDisable); }
void TScanerX::SetAutoDisable(bool v) { Put(scanlink::AutoDisable, v); }
int TScanerX::GetDataCount() { return GetInt(scanlink::DataCount); }
bool TScanerX::GetDataEventEnabled() { return GetBool(scanlink::DataEventEnabled); }
void TScanerX::SetDataEventEnabled(bool v) { Put(scanlink::DataEventEnabled, v); }
int TScanerX::GetEventNumber() { return GetInt(scanlink::EventNumber); }
void TScanerX::SetEventNumber(int v) { Put(scanlink::EventNumber, v); }
std::string TScanerX::GetScanData() { return GetText(scanlink::ScanData); }
std::string TScanerX::GetTrack1() { return GetText(scanlink::Track1); }
std::string TScanerX::GetTrack2() { return GetText(scanlink::Track2); }
std::string TScanerX::GetTrack3() { return GetText(scanlink::Track3); }

// These methods return nothing, so a caller learns of a negative result through the EScanerX that
// Call raises.
void TScanerX::ShowProperties() { Call(scanlink::ShowProperties); }
void TScanerX::AddDevice() { Call(scanlink::AddDevice); }
void TScanerX::DeleteDevice() { Call(scanlink::DeleteDevice); }
void TScanerX::DeleteEvent() { Call(scanlink::DeleteEvent); }
