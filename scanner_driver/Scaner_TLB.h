#pragma once
// The driver's type library "Scaner" 5.0: the class Rekonvel, its dual
// interfaces IScaner50 and IScaner54, its event interface IScanerEvents and
// the client-link interface IPageEvent.
//
// The members are described once, in Members(): number, English name, the
// Russian name (the member's help string, also its second name), kind, type
// and access. The dispatch table of the control and the 1C:Enterprise tables
// are built from it. The native interfaces below are the same members in the
// order of the interfaces' function tables; a failing member throws
// automation::Error with the driver's message.

#include "platform/automation/object.h"
#include "platform/automation/variant.h"

#include <cstdint>
#include <span>
#include <string>

namespace lomvex {

inline constexpr const char* LIBID_Scaner = "{691870D4-592F-11D3-B029-0000E8DBEDCE}";
inline constexpr const char* IID_IScaner50 = "{9EE812C6-E98F-11D2-AF3E-0000E8DBEDCE}";
inline constexpr const char* DIID_IScanerEvents = "{691870D6-592F-11D3-B029-0000E8DBEDCE}";
inline constexpr const char* IID_IScaner54 = "{8EE25383-3155-493A-BEA0-3FA7D75B17CD}";
inline constexpr const char* CLASS_Rekonvel = "{691870D7-592F-11D3-B029-0000E8DBEDCE}";
inline constexpr const char* IID_IPageEvent = "{EF8B4142-5C49-11D3-9D4B-0000E8DBEDCE}";
inline constexpr const char* CLASS_PropertyPage = "{3721A3F9-605D-11D3-9D57-0000E8DBEDCE}";
inline constexpr const char* kProgID = "AddIn.Rekonvel";
inline constexpr const char* kLibraryHelp = "Pelgor: Драйвер сканера штрих-кода";
inline constexpr const char* kDataEventHelp = "Событие от устройства";

constexpr automation::DispId DISPID_DataEvent = 1;
constexpr automation::DispId DISPID_AboutBox = -552;

struct TMemberDesc {
    enum class Kind { Property, Method };
    automation::DispId Id;
    const char* Name;
    const char* Help;                 // the Russian name; "" when none
    Kind MemberKind;
    automation::VarType Type;         // of the value read or returned; Empty: no result
    bool Readable, Writable;          // properties
    std::size_t ArgCount;             // methods
    bool Scaner54;                    // added by IScaner54
};

// The members of IScaner54 (the inherited ones included), in interface order.
std::span<const TMemberDesc> Members();
const TMemberDesc* FindMember(automation::DispId id);

// One function of an interface's table: a method, a property read or a
// property write, with its slot (0 to 6 are IUnknown's and IDispatch's).
struct TFuncDesc {
    enum class Kind { Method, PropertyGet, PropertyPut };
    const TMemberDesc* Member;
    Kind FuncKind;
    int Slot;
};
// The functions of IScaner54 in slot order (IScaner50's come first).
std::span<const TFuncDesc> Functions();
int FunctionCount(bool scaner54);   // 65 for IScaner50, 73 for IScaner54

// --- native interfaces --------------------------------------------------------------

class IScaner50 {
public:
    virtual std::int32_t Get_ResultCode() = 0;
    virtual std::string Get_ResultDescription() = 0;
    virtual std::string Get_Version() = 0;
    virtual std::int32_t Get_CurrentDeviceIndex() = 0;
    virtual void Set_CurrentDeviceIndex(std::int32_t value) = 0;
    virtual std::int32_t Get_CurrentDeviceNumber() = 0;
    virtual void Set_CurrentDeviceNumber(std::int32_t value) = 0;
    virtual std::string Get_CurrentDeviceName() = 0;
    virtual void Set_CurrentDeviceName(const std::string& value) = 0;
    virtual std::int32_t Get_DeviceCount() = 0;
    virtual std::int32_t Get_ApplicationHandle() = 0;
    virtual void Set_ApplicationHandle(std::int32_t value) = 0;
    virtual std::int32_t ShowProperties() = 0;
    virtual std::int32_t AddDevice() = 0;
    virtual std::int32_t DeleteDevice() = 0;
    virtual std::int32_t Get_PortNumber() = 0;
    virtual void Set_PortNumber(std::int32_t value) = 0;
    virtual std::int32_t Get_BaudRate() = 0;
    virtual void Set_BaudRate(std::int32_t value) = 0;
    virtual std::int32_t Get_Parity() = 0;
    virtual void Set_Parity(std::int32_t value) = 0;
    virtual std::int32_t Get_DataBits() = 0;
    virtual void Set_DataBits(std::int32_t value) = 0;
    virtual std::int32_t Get_StopBits() = 0;
    virtual void Set_StopBits(std::int32_t value) = 0;
    virtual std::int32_t Get_StopFlag() = 0;
    virtual void Set_StopFlag(std::int32_t value) = 0;
    virtual std::int32_t Get_LockDevices() = 0;
    virtual void Set_LockDevices(std::int32_t value) = 0;
    virtual std::string Get_DeviceDescription() = 0;
    virtual bool Get_DeviceEnabled() = 0;
    virtual void Set_DeviceEnabled(bool value) = 0;
    virtual std::int32_t Get_Model() = 0;
    virtual void Set_Model(std::int32_t value) = 0;
    virtual bool Get_AutoDisable() = 0;
    virtual void Set_AutoDisable(bool value) = 0;
    virtual std::int32_t Get_DataCount() = 0;
    virtual bool Get_DataEventEnabled() = 0;
    virtual void Set_DataEventEnabled(bool value) = 0;
    virtual std::int32_t Get_EventNumber() = 0;
    virtual void Set_EventNumber(std::int32_t value) = 0;
    virtual std::string Get_ScanData() = 0;
    virtual std::string Get_Track1() = 0;
    virtual std::string Get_Track2() = 0;
    virtual std::string Get_Track3() = 0;
    virtual std::int32_t Get_ClientType() = 0;
    virtual std::int32_t DeleteEvent() = 0;
    virtual bool Get_OldVersion() = 0;
    virtual void Set_OldVersion(bool value) = 0;
    virtual void AboutBox() = 0;
    virtual std::string Get_ApplicationTitle() = 0;
    virtual void Set_ApplicationTitle(const std::string& value) = 0;
    virtual bool Get_CheckActive() = 0;
    virtual void Set_CheckActive(bool value) = 0;
    virtual std::string Get_StopFlagText() = 0;
    virtual void Set_StopFlagText(const std::string& value) = 0;
    virtual std::int32_t Get_TrackCount() = 0;
    virtual void Set_TrackCount(std::int32_t value) = 0;
    virtual std::int32_t WritePortData() = 0;
    virtual std::string Get_PortData() = 0;
    virtual void Set_PortData(const std::string& value) = 0;
    virtual std::int32_t Get_ValidTime() = 0;
    virtual void Set_ValidTime(std::int32_t value) = 0;
    virtual std::int32_t ClearOutput() = 0;
    virtual std::int32_t SendEvent(const std::string& AData) = 0;

protected:
    ~IScaner50() = default;
};

class IScaner54 : public IScaner50 {
public:
    virtual bool Get_PropertyPageEnabled() = 0;
    virtual void Set_PropertyPageEnabled(bool value) = 0;
    virtual bool Get_LogEnabled() = 0;
    virtual void Set_LogEnabled(bool value) = 0;
    virtual std::string Get_LogFileName() = 0;
    virtual void Set_LogFileName(const std::string& value) = 0;
    virtual bool Get_DefLogEnabled() = 0;
    virtual std::string Get_DefLogFileName() = 0;

protected:
    ~IScaner54() = default;
};

// The client link: the control implements it, and so does every link client;
// the control notifies its client with "port: data" of every event.
class IPageEvent {
public:
    virtual automation::HResult Connect(automation::ObjectPtr client) = 0;
    virtual automation::HResult Notify(const std::string& text) = 0;
    virtual automation::HResult Disconnect() = 0;

protected:
    ~IPageEvent() = default;
};

}  // namespace lomvex
