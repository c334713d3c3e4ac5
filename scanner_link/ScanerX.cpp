#include "scanner_link/ScanerX.h"

#include "platform/automation/classes.h"

TScanerX::~TScanerX() {
    // The sink first, so that no event reaches a wrapper going away.
    events_.disconnect();
    control_.reset();
}

automation::Object& TScanerX::GetControl() {
    if (control_) return *control_;
    automation::ObjectPtr c = automation::create_object_by_class_id(scaner::kClassId);
    auto sink = automation::make_object<automation::EventSink>();
    sink->on(scaner::kDataEvent, [this](automation::Args& a) {
        const int id = a.empty() ? 0 : a[0].to_int32();
        if (OnDataEvent) OnDataEvent(*this, id);
    });
    events_ = automation::EventConnection(c, sink);
    control_ = std::move(c);
    return *control_;
}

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

void TScanerX::CheckResult(int result) {
    if (result < 0) throw EScanerX(GetResultDescription());
}

int TScanerX::GetResultCode() { return GetControl().get_id(scaner::ResultCode).to_int32(); }
std::string TScanerX::GetResultDescription() { return GetControl().get_id(scaner::ResultDescription).to_string(); }

std::string TScanerX::GetVersion() { return GetText(scaner::Version); }
int TScanerX::GetCurrentDeviceIndex() { return GetInt(scaner::CurrentDeviceIndex); }
void TScanerX::SetCurrentDeviceIndex(int v) { Put(scaner::CurrentDeviceIndex, v); }
int TScanerX::GetCurrentDeviceNumber() { return GetInt(scaner::CurrentDeviceNumber); }
void TScanerX::SetCurrentDeviceNumber(int v) { Put(scaner::CurrentDeviceNumber, v); }
std::string TScanerX::GetCurrentDeviceName() { return GetText(scaner::CurrentDeviceName); }
void TScanerX::SetCurrentDeviceName(const std::string& v) { Put(scaner::CurrentDeviceName, v); }
int TScanerX::GetDeviceCount() { return GetInt(scaner::DeviceCount); }
int TScanerX::GetPortNumber() { return GetInt(scaner::PortNumber); }
void TScanerX::SetPortNumber(int v) { Put(scaner::PortNumber, v); }
int TScanerX::GetBaudRate() { return GetInt(scaner::BaudRate); }
void TScanerX::SetBaudRate(int v) { Put(scaner::BaudRate, v); }
int TScanerX::GetParity() { return GetInt(scaner::Parity); }
void TScanerX::SetParity(int v) { Put(scaner::Parity, v); }
int TScanerX::GetDataBits() { return GetInt(scaner::DataBits); }
void TScanerX::SetDataBits(int v) { Put(scaner::DataBits, v); }
int TScanerX::GetStopBits() { return GetInt(scaner::StopBits); }
void TScanerX::SetStopBits(int v) { Put(scaner::StopBits, v); }
int TScanerX::GetStopFlag() { return GetInt(scaner::StopFlag); }
void TScanerX::SetStopFlag(int v) { Put(scaner::StopFlag, v); }
int TScanerX::GetLockDevices() { return GetInt(scaner::LockDevices); }
void TScanerX::SetLockDevices(int v) { Put(scaner::LockDevices, v); }
std::string TScanerX::GetDeviceDescription() { return GetText(scaner::DeviceDescription); }
bool TScanerX::GetDeviceEnabled() { return GetBool(scaner::DeviceEnabled); }
void TScanerX::SetDeviceEnabled(bool v) { Put(scaner::DeviceEnabled, v); }
int TScanerX::GetModel() { return GetInt(scaner::Model); }
void TScanerX::SetModel(int v) { Put(scaner::Model, v); }
bool TScanerX::GetAutoDisable() { return GetBool(scaner::AutoDisable); }
void TScanerX::SetAutoDisable(bool v) { Put(scaner::AutoDisable, v); }
int TScanerX::GetDataCount() { return GetInt(scaner::DataCount); }
bool TScanerX::GetDataEventEnabled() { return GetBool(scaner::DataEventEnabled); }
void TScanerX::SetDataEventEnabled(bool v) { Put(scaner::DataEventEnabled, v); }
int TScanerX::GetEventNumber() { return GetInt(scaner::EventNumber); }
void TScanerX::SetEventNumber(int v) { Put(scaner::EventNumber, v); }
std::string TScanerX::GetScanData() { return GetText(scaner::ScanData); }
std::string TScanerX::GetTrack1() { return GetText(scaner::Track1); }
std::string TScanerX::GetTrack2() { return GetText(scaner::Track2); }
std::string TScanerX::GetTrack3() { return GetText(scaner::Track3); }

void TScanerX::ShowProperties() { Call(scaner::ShowProperties); }
void TScanerX::AddDevice() { Call(scaner::AddDevice); }
void TScanerX::DeleteDevice() { Call(scaner::DeleteDevice); }
void TScanerX::DeleteEvent() { Call(scaner::DeleteEvent); }
