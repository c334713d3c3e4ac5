#pragma once
// The interfaces between the control and a 1C:Enterprise host: the object
// offers IAddinLifecycle and IAddinMembers (through query_interface), the
// host's object offers IAsyncEvent for the external events. Every operation
// returns an HRESULT; S_FALSE (1) answers a name or index that is not there.

#include "platform/automation/error.h"
#include "platform/automation/object.h"
#include "platform/automation/variant.h"

#include <cstdint>
#include <string>

namespace lomvex {

inline constexpr const char* IID_IAddinLifecycle = "{AB634001-F13D-11D0-A459-004095E1DAEA}";
inline constexpr const char* IID_IAddinMembers = "{AB634003-F13D-11D0-A459-004095E1DAEA}";
inline constexpr const char* IID_IAsyncEvent = "{AB634004-F13D-11D0-A459-004095E1DAEA}";

constexpr automation::HResult S_FALSE = 1;

class IAddinLifecycle {
public:
    // The host's object; its IAsyncEvent receives the events.
    virtual automation::HResult Attach(automation::ObjectPtr host) = 0;
    virtual automation::HResult Detach() = 0;
    // Element 0 of the host's array takes the version the add-in speaks.
    virtual automation::HResult QueryVersion(automation::Array& info) = 0;

protected:
    ~IAddinLifecycle() = default;
};

class IAddinMembers {
public:
    virtual automation::HResult ExtensionName(std::string& name) = 0;
    virtual automation::HResult PropertyCount(std::int32_t& count) = 0;
    virtual automation::HResult LookupProperty(const std::string& name, std::int32_t& index) = 0;
    // alias 0: the English name, any other value: the Russian name; in upper case.
    virtual automation::HResult PropertyTitle(std::int32_t index, std::int32_t alias, std::string& title) = 0;
    virtual automation::HResult ReadProperty(std::int32_t index, automation::Variant& value) = 0;
    virtual automation::HResult WriteProperty(std::int32_t index, const automation::Variant& value) = 0;
    virtual automation::HResult PropertyReadable(std::int32_t index, std::int32_t& readable) = 0;
    virtual automation::HResult PropertyWritable(std::int32_t index, std::int32_t& writable) = 0;
    virtual automation::HResult MethodCount(std::int32_t& count) = 0;
    virtual automation::HResult LookupMethod(const std::string& name, std::int32_t& index) = 0;
    virtual automation::HResult MethodTitle(std::int32_t index, std::int32_t alias, std::string& title) = 0;
    virtual automation::HResult MethodParamCount(std::int32_t index, std::int32_t& count) = 0;
    virtual automation::HResult MethodParamDefault(std::int32_t method, std::int32_t param,
                                                   automation::Variant& value) = 0;
    virtual automation::HResult MethodHasResult(std::int32_t index, std::int32_t& hasResult) = 0;
    virtual automation::HResult InvokeProcedure(std::int32_t index, automation::Array& args) = 0;
    virtual automation::HResult InvokeFunction(std::int32_t index, automation::Variant& result,
                                               automation::Array& args) = 0;
    // The error information of the last failed call on this thread (the
    // message a failed read, write or call left), "" when there is none.
    virtual automation::HResult ErrorDescription(std::string& description) = 0;

protected:
    ~IAddinMembers() = default;
};

// The host's side.
class IAsyncEvent {
public:
    virtual automation::HResult SetQueueDepth(std::int32_t depth) = 0;
    virtual automation::HResult GetQueueDepth(std::int32_t& depth) = 0;   // not used by the driver
    virtual automation::HResult PostEvent(const std::string& source, const std::string& message,
                                          const std::string& data) = 0;
    virtual automation::HResult FlushQueue() = 0;

protected:
    ~IAsyncEvent() = default;
};

}  // namespace lomvex
