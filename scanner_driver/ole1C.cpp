/*
 * Presents the scanner control to a 1C host as an add-in. The constructor turns the control's
 * function descriptions into property and method tables; the host looks a name up there, gets an
 * index and uses it to read, write or call, which ends in the control's own invoke with the item's
 * dispatch id. Attach stores the host's event interface, through which scanner events are
 * delivered until Detach.
 */
#include "scanner_driver/ole1C.h"

#include "scanner_driver/Scaner_TLB.h"
#include "scanner_driver/untUtils.h"

namespace lomvex {


namespace hr = automation::hr;

namespace {
constexpr std::int32_t kQueueDepth = 1000;
}

Tole1C::Tole1C() { BuildMemberTables(); }

Tole1C::~Tole1C() {
    // AsyncEvent_ is a plain pointer into the host, so it is cleared before the reference in Host_
    // is released.
    AsyncEvent_ = nullptr;
    Host_.reset();
}

void* Tole1C::query_interface(std::string_view iid) {
    // Each interface is a separate base with its own address, so the pointer is cast before it
    // becomes void; other ids go to the base class.
    if (iid == IID_IAddinLifecycle) return static_cast<IAddinLifecycle*>(this);
    if (iid == IID_IAddinMembers) return static_cast<IAddinMembers*>(this);
    return TRekonvel::query_interface(iid);
}

void Tole1C::BuildMemberTables() {
    Properties_.Clear();
    Methods_.Clear();
    for (const TFuncDesc& f : Functions()) {
        const TMemberDesc& m = *f.Member;
        switch (f.FuncKind) {
        case TFuncDesc::Kind::Method: Methods_.Add(m.Id, m.Name, m.Help); break;
        case TFuncDesc::Kind::PropertyGet: {
            TAddinItem& item = Properties_.Add(m.Id, m.Name, m.Help);
            item.Readable = true;
            item.Type = m.Type;
            break;
        }
        case TFuncDesc::Kind::PropertyPut:
            // A setter adds no entry but marks the one made by its getter, so the getter has to
            // come first in Functions(); a property with a setter alone is left out of the table.
            if (TAddinItem* item = Properties_.LastWithId(m.Id)) item->Writable = true;
            break;
        }
    }
}

// --- IAddinLifecycle ---------------------------------------------------------------------

automation::HResult Tole1C::Attach(automation::ObjectPtr host) {
    TScaner& s = GetScaner();
    // The flag is added to those already set, so the other client flags survive.
    s.SetClientFlags(s.GetClientFlags() | CF_1C);
    AsyncEvent_ = TakeInterface<IAsyncEvent>(std::move(host), IID_IAsyncEvent, Host_);
    // A host without the event interface is still attached successfully; its events then stay
    // queued, as DeliverTo1C does nothing.
    if (AsyncEvent_) {
        automation::HResult h = AsyncEvent_->SetQueueDepth(kQueueDepth);
        if (automation::failed(h)) return h;
    }
    return hr::S_OK;
}

automation::HResult Tole1C::Detach() {
    // The 1C bit stays: the control keeps choosing the host's branch.
    AsyncEvent_ = nullptr;
    Host_.reset();
    return hr::S_OK;
}

automation::HResult Tole1C::QueryVersion(automation::Array& info) {
    try {
        // The version goes into element 0 of the host's array. An array that does not accept it
        // yields an error code, not an exception in the host.
        info.at({0}) = automation::Variant("1000");
        return hr::S_OK;
    } catch (const automation::Error& e) {
        return e.code();
    }
}

// --- IAddinMembers -----------------------------------------------------------------------

automation::HResult Tole1C::ExtensionName(std::string& name) {
    name = "Rekonvel";
    return hr::S_OK;
}

automation::HResult Tole1C::PropertyCount(std::int32_t& count) {
    count = Properties_.Count();
    return hr::S_OK;
}

automation::HResult Tole1C::MethodCount(std::int32_t& count) {
    count = Methods_.Count();
    return hr::S_OK;
}

automation::HResult Tole1C::LookupProperty(const std::string& name, std::int32_t& index) {
    index = Properties_.Find(name);
    // An unknown name is reported as S_FALSE with a negative index, not as an error.
    return index < 0 ? S_FALSE : hr::S_OK;
}

automation::HResult Tole1C::LookupMethod(const std::string& name, std::int32_t& index) {
    index = Methods_.Find(name);
    return index < 0 ? S_FALSE : hr::S_OK;
}

automation::HResult Tole1C::Title(TAddinItem* item, std::int32_t alias, std::string& title) {
    if (!item) {
        title.clear();
        return S_FALSE;
    }
    // Alias 0 selects the English name, any other value the Russian one, both in upper case.
    title = AnsiUpperCase(alias == 0 ? item->EnglishName : item->RussianName);
    return hr::S_OK;
}

automation::HResult Tole1C::PropertyTitle(std::int32_t index, std::int32_t alias, std::string& title) {
    return Title(Properties_.Get(index), alias, title);
}

automation::HResult Tole1C::MethodTitle(std::int32_t index, std::int32_t alias, std::string& title) {
    return Title(Methods_.Get(index), alias, title);
}

// Calls from the host pass through here, so that automation and standard exceptions become result
// codes. An automation error keeps its own code, other standard ones give DISP_E_EXCEPTION. The
// text is kept for ErrorDescription, and a later success clears it.
template <class F>
automation::HResult Tole1C::Invoke(F&& f) {
    try {
        f();
        LastError_.clear();
        return hr::S_OK;
    } catch (const automation::Error& e) {
        LastError_ = e.what();
        return e.code();
    } catch (const std::exception& e) {
        LastError_ = e.what();
        return hr::DISP_E_EXCEPTION;
    }
}

automation::HResult Tole1C::ReadProperty(std::int32_t index, automation::Variant& value) {
    TAddinItem* item = Properties_.Get(index);
    if (!item) return S_FALSE;
    // Emptied first, so that a failed read does not leave the host's old value in place.
    value = automation::Variant();
    return Invoke([&] {
        value = invoke(item->DispId, automation::kPropertyGet);
        // The host takes no booleans: 1 and 0.
        if (item->Type == automation::VarType::Bool) value = automation::Variant(value.to_bool() ? 1 : 0);
    });
}

automation::HResult Tole1C::WriteProperty(std::int32_t index, const automation::Variant& value) {
    TAddinItem* item = Properties_.Get(index);
    // A bad index returns before Invoke, so the text of the last error stays as it was.
    if (!item) return S_FALSE;
    return Invoke([&] {
        std::vector<automation::Variant> args{value};
        invoke(item->DispId, automation::kPropertyPut, args);
    });
}

automation::HResult Tole1C::PropertyReadable(std::int32_t index, std::int32_t& readable) {
    TAddinItem* item = Properties_.Get(index);
    if (!item) return S_FALSE;
    readable = item->Readable ? 1 : 0;
    return hr::S_OK;
}

automation::HResult Tole1C::PropertyWritable(std::int32_t index, std::int32_t& writable) {
    TAddinItem* item = Properties_.Get(index);
    if (!item) return S_FALSE;
    writable = item->Writable ? 1 : 0;
    return hr::S_OK;
}

automation::HResult Tole1C::MethodParamCount(std::int32_t index, std::int32_t& count) {
    if (!Methods_.Get(index)) return S_FALSE;
    // Methods are offered without parameters, which is why InvokeProcedure and InvokeFunction
    // ignore their argument arrays.
    count = 0;
    return hr::S_OK;
}

automation::HResult Tole1C::MethodParamDefault(std::int32_t, std::int32_t, automation::Variant& value) {
    value = automation::Variant();
    return hr::S_OK;
}

automation::HResult Tole1C::MethodHasResult(std::int32_t, std::int32_t& hasResult) {
    // Each method is declared to have a result, whatever the index; a host that does not want it
    // uses InvokeProcedure, which discards it.
    hasResult = 1;
    return hr::S_OK;
}

automation::HResult Tole1C::InvokeProcedure(std::int32_t index, automation::Array&) {
    TAddinItem* item = Methods_.Get(index);
    if (!item) return S_FALSE;
    return Invoke([&] { invoke(item->DispId, automation::kMethod); });
}

automation::HResult Tole1C::InvokeFunction(std::int32_t index, automation::Variant& result, automation::Array&) {
    TAddinItem* item = Methods_.Get(index);
    if (!item) return S_FALSE;
    return Invoke([&] { result = invoke(item->DispId, automation::kMethod); });
}

automation::HResult Tole1C::ErrorDescription(std::string& description) {
    description = LastError_;
    return hr::S_OK;
}

// --- events ------------------------------------------------------------------------------

void Tole1C::DeliverTo1C(const TEventRec& event) {
    if (!AsyncEvent_) return;   // stays queued
    // Held for the call: a host may detach while it takes the event.
    automation::ObjectPtr host = Host_;
    IAsyncEvent* sink = AsyncEvent_;
    automation::HResult h;
    // In the old mode the event is selected and deleted here, and the host gets the scan data
    // itself under fixed names. Otherwise the names depend on the model and only the number is
    // sent, "42" for event 42, with no deletion here.
    if (Get_OldVersion()) {
        TScaner& s = GetScaner();
        s.SetEventNumber(event.EventID);
        s.DeleteEvent();
        h = sink->PostEvent("BarCodeScaner", "BarCodeValue", Get_ScanData());
    } else {
        h = sink->PostEvent(DeviceTypeSourceName(event.Model), DeviceTypeEventName(event.Model),
                            std::to_string(event.EventID));
    }
    if (automation::failed(h)) throw automation::Error(h, "Событие не передано 1С:Предприятию");
}

void Tole1C::ClearHostBuffer() {
    // With no host attached there is no buffer to clear, and that is not an error.
    if (!AsyncEvent_) return;
    automation::HResult h = AsyncEvent_->FlushQueue();
    if (automation::failed(h)) throw automation::Error(h, "Очередь событий 1С:Предприятия не очищена");
}

}  // namespace lomvex
