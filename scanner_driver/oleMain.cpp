/*
 * Exposes the scanner core to automation clients as a control: calls go inward to the core and
 * scan events come back out. A typical member passes through a small logging template that writes
 * its name, runs the core call under an exception guard and then writes the value or result. The
 * link to the core is made on first use, which is already in the constructor. Each event is logged
 * and then takes one route, chosen by the client flags: the linked client, the 1C host or the
 * DataEvent of the control. The dispatch table at the end binds type library ids to these same
 * functions, so late-bound calls are logged too. The application handle and title are shared by
 * all controls of the process.
 */
#include "scanner_driver/oleMain.h"

#include "platform/automation/error.h"
#include "scanner_driver/fmuAbout.h"
#include "scanner_driver/untError.h"
#include "scanner_driver/untUtils.h"

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace lomvex {

namespace {

// Process-wide values of the control.
std::atomic<std::int32_t> g_application_handle{0};
// Guards g_application_title, because a string cannot be read while another thread assigns it. The
// handle above is atomic and needs no lock.
std::mutex g_title_mutex;
// Shared by all controls and set again by every constructor, so a title set by a client lasts only
// until the next control is created.
std::string g_application_title;

// Module file name without its directories and last extension: "/opt/app/scan.tool.so" gives
// "scan.tool". The directories are cut first, so a dot in a directory name has no effect. Without
// a slash the whole path counts as the name, and without a dot the name stays whole.
std::string ApplicationObjectTitle() {
    std::string path = GetModuleFileName();
    std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// A failure of the core as the caller of a member sees it: a failed call with
// the exception's message; the stored result stays as it was.
template <class F>
auto Guarded(F&& f) {
    // Exceptions that do not derive from std::exception match neither handler and pass through
    // unchanged.
    try {
        return f();
    } catch (const automation::Error&) {
        // An automation error already has its own result code, so it goes on as it is instead of
        // being replaced by the general code below.
        throw;
    } catch (const std::exception& e) {
        throw automation::Error(automation::hr::DISP_E_EXCEPTION, e.what());
    }
}

// Overloads for the value types that Read and Write log. Pass a std::string for text: a bare
// string literal would pick the bool overload, because pointer to bool is a built-in conversion
// and is preferred to building a string.
std::string LogText(const std::string& v) { return v; }
std::string LogText(std::int32_t v) { return std::to_string(v); }
std::string LogText(bool v) { return v ? "1" : "0"; }

// Binds the members of the type library to the control's functions.
class TBinder {
public:
    // The binder keeps a reference to the table, so it must not outlive it. It is meant as a local
    // of one describe call, since its end is what starts the completeness check.
    explicit TBinder(automation::Members<TRekonvel>& m) : m_(m) {}
    ~TBinder() noexcept(false) {
        // The number of bindings must equal the number of type library entries, so an entry added
        // there without a binding fails as soon as the table is built. The destructor is declared
        // noexcept(false) because destructors are noexcept by default and the throw would
        // otherwise end the process.
        if (bound_ != Members().size()) throw std::logic_error("lomvex: a member of the type library is not bound");
    }

    // Binds a property. Leaving out the setter makes P nullptr_t, which means read-only.
    template <class G, class P = std::nullptr_t>
    TBinder& prop(automation::DispId id, G get, P put = nullptr) {
        const TMemberDesc& d = desc(id, TMemberDesc::Kind::Property);
        // The descriptor and the binding must agree on access. Id 1 is bound without a setter, so
        // its descriptor must have Writable false; id 4 has a setter, so its descriptor must have
        // it true. A mismatch in either direction throws.
        if (d.Writable != !std::is_same_v<P, std::nullptr_t>) throw std::logic_error("lomvex: member access");
        m_.property(d.Name, id, get, put);
        alias(d);
        return *this;
    }
    // Binds a method. The number of arguments comes from the descriptor and not from the function,
    // so a function that reads a[0] relies on its descriptor declaring at least one argument.
    template <class F>
    TBinder& method(automation::DispId id, F fn) {
        const TMemberDesc& d = desc(id, TMemberDesc::Kind::Method);
        m_.method(d.Name, id, fn, automation::Arity(d.ArgCount));
        alias(d);
        return *this;
    }

private:
    // Finds the descriptor and counts it as bound. An unknown id and an id of the other kind end
    // in the same exception, so a property cannot be bound as a method by mistake.
    const TMemberDesc& desc(automation::DispId id, TMemberDesc::Kind kind) {
        const TMemberDesc* d = FindMember(id);
        if (!d || d->MemberKind != kind) throw std::logic_error("lomvex: unknown member " + std::to_string(id));
        ++bound_;
        return *d;
    }
    void alias(const TMemberDesc& d) {
        // A non-empty Help text becomes a second name for the same id. Only the first character is
        // tested, so Help must point to a string, if need be an empty one, and must not be null.
        if (*d.Help) m_.alias(d.Help, d.Id);
    }
    automation::Members<TRekonvel>& m_;
    std::size_t bound_ = 0;
};

using R = TRekonvel;
using VarRef = const automation::Variant&;

}  // namespace

// --- logging pattern --------------------------------------------------------------------

template <class F>
auto TRekonvel::Read(const char* name, F&& f) {
    // The name is written before the getter runs and the value after it, so a getter that throws
    // leaves a name without a value in the log.
    TScaner& s = GetScaner();
    s.Log().WriteName(std::string("Get_") + name);
    auto value = Guarded(f);
    s.Log().WriteValue(LogText(value));
    return value;
}

// Same order as Read, but only the masked form reaches the log; the caller receives the full
// string. Use it for members that return scanned or track data.
template <class F>
std::string TRekonvel::ReadMasked(const char* name, F&& f) {
    TScaner& s = GetScaner();
    s.Log().WriteName(std::string("Get_") + name);
    std::string value = Guarded(f);
    s.Log().WriteValue(MaskData(value));
    return value;
}

// The value is logged only after the setter has succeeded. If the setter throws, the log holds the
// name alone and the caller gets the error from Guarded.
template <class T, class F>
void TRekonvel::Write(const char* name, const T& value, F&& f) {
    TScaner& s = GetScaner();
    s.Log().WriteName(std::string("Set_") + name);
    Guarded([&] {
        f();
        return 0;
    });
    s.Log().WriteValue(LogText(value));
}

// For methods whose int32 result is both logged and returned. It suits calls that log nothing
// themselves; otherwise their lines would fall between the name and the result.
template <class F>
std::int32_t TRekonvel::Method(const char* name, F&& f) {
    TScaner& s = GetScaner();
    s.Log().WriteName(name);
    std::int32_t result = Guarded(f);
    s.Log().WriteValue(LogText(result));
    return result;
}

// --- construction -----------------------------------------------------------------------

TRekonvel::TRekonvel() : Events_(*this, {{"DataEvent", DISPID_DataEvent, 1}}) {
    {
        // The inner block releases the title lock before the core is touched, so the two are never
        // held up by each other here.
        std::lock_guard lock(g_title_mutex);
        g_application_title = ApplicationObjectTitle();
    }
    TScaner& s = GetScaner();
    // The new bit is added to the flags already there, so link or 1C bits are kept. The GetScaner
    // call above also attaches the control to the core, so events can arrive from here on.
    s.SetClientFlags(s.GetClientFlags() | CF_CONTROL);
}

// Client_ is a plain pointer into the object that ClientObject_ holds, so it is cleared first. In
// the same way the link goes before ScanObject_, because it points to the scanner obtained from
// that object.
TRekonvel::~TRekonvel() {
    Client_ = nullptr;
    ClientObject_.reset();
    // The next control attached receives the events from now on; the last
    // control takes the core with it.
    Link_.reset();
    ScanObject_.reset();
}

// Returns the core and attaches to it when needed. The first call creates the link, obtains the
// scan object, stores its scanner in the link and routes events to ScanerDataEvent. Later calls
// find the scanner set and just return it. The event callback captures this, so the link must not
// outlive the control.
TScaner& TRekonvel::GetScaner() {
    if (!Link_) Link_ = std::make_unique<TScanerLink>();
    if (!Link_->GetScaner()) {
        if (!ScanObject_) ScanObject_ = GetScanObject();
        Link_->SetScaner(&ScanObject_->GetScaner());
        Link_->OnEvent = [this](const TEventRec& e) { ScanerDataEvent(e); };
    }
    return *Link_->GetScaner();
}

// Both scanner interface ids give the same IScaner54 pointer. The casts matter: with several base
// classes each interface has its own address inside the object, and a void pointer made from plain
// this would lose that. No reference is added here, and an unknown id gives null.
void* TRekonvel::query_interface(std::string_view iid) {
    if (iid == IID_IScaner54 || iid == IID_IScaner50) return static_cast<IScaner54*>(this);
    if (iid == IID_IPageEvent) return static_cast<IPageEvent*>(this);
    if (iid == IID_IDriverHost) return static_cast<IDriverHost*>(this);
    if (iid == IID_IDataObject) return static_cast<IDataObject*>(this);
    return nullptr;
}

// --- the event dispatch -----------------------------------------------------------------

void TRekonvel::ScanerDataEvent(const TEventRec& event) {
    // A client may release the control in its handler: it lives to the end.
    automation::ObjectPtr keep(this);
    TScaner& s = GetScaner();
    try {
        TLogFile& log = s.Log();
        log.WriteName("ScanerDataEvent");
        // The empty value completes the name entry, so the fields below get entries of their own.
        log.WriteValue("");
        log.WriteValue("Port  : " + event.Port);
        log.WriteValue("Model  : " + DeviceTypeName(event.Model));
        log.WriteValue("Track1 : " + MaskData(event.Track1));
        log.WriteValue("Track2 : " + MaskData(event.Track2));
        log.WriteValue("Track3 : " + MaskData(event.Track3));
        log.WriteValue("ScanData : " + MaskData(event.ScanData));
        log.WriteValue("EventID : " + std::to_string(event.EventID));
        log.WriteValue("DeviceNumber : " + std::to_string(event.DeviceNumber));

        // The order of the tests is the priority, and one branch at most runs. The constructor
        // sets CF_CONTROL, so that test has to come last: with CF_LINK and CF_CONTROL both set,
        // only the linked client is served and DataEvent is not fired.
        const std::uint8_t flags = s.GetClientFlags();
        if (flags & CF_LINK) {
            // The client gets port and data in one string: port "COM3" and data "12345" arrive as
            // "COM3: 12345". This text is the full data, unlike the masked log entry above.
            if (Client_) Client_->Notify(event.Port + ": " + event.ScanData);
            // The link client sees each event once; the queue does not grow.
            s.SetEventNumber(event.EventID);
            // DeleteEvent takes no argument, so the event number is set just before it.
            s.DeleteEvent();
        } else if (flags & CF_1C) {
            DeliverTo1C(event);
        } else if ((flags & CF_CONTROL) && Events_.connected()) {
            // The event carries its id alone, matching the single argument declared for DataEvent
            // in the constructor. This branch does not delete the event.
            Events_.fire(DISPID_DataEvent, {event.EventID});
        }
    } catch (...) {
        // A failure in logging or in a client's handler is recorded as the core's error and does
        // not travel back into the code that raised the event.
        s.SetError(std::current_exception());
    }
}

// --- IPageEvent -------------------------------------------------------------------------

automation::HResult TRekonvel::Connect(automation::ObjectPtr client) {
    try {
        TScaner& s = GetScaner();
        // Events queued before the connection are dropped, so the new client does not start with
        // old scans.
        s.ClearEvents();
        s.SetClientFlags(s.GetClientFlags() | CF_LINK);
        // Client_ is the interface used for calls, while ClientObject_ is there to hold the object
        // behind it.
        Client_ = TakeInterface<IPageEvent>(std::move(client), IID_IPageEvent, ClientObject_);
        return automation::hr::S_OK;
    } catch (const automation::Error& e) {
        // Errors leave as result codes and not as exceptions: an automation error keeps its own
        // code, anything else becomes E_FAIL.
        return e.code();
    } catch (...) {
        return automation::hr::E_FAIL;
    }
}

// The control sends these notices to its client; one sent to the control itself is accepted and
// has no effect.
automation::HResult TRekonvel::Notify(const std::string&) { return automation::hr::S_OK; }

// Clears only the link bit, so events then fall to the 1C or control route. The bit goes before
// the pointer, so the link route is closed by the time the client is let go. Calling it without a
// client is harmless and also gives S_OK.
automation::HResult TRekonvel::Disconnect() {
    try {
        TScaner& s = GetScaner();
        s.SetClientFlags(s.GetClientFlags() & ~CF_LINK);
        Client_ = nullptr;
        ClientObject_.reset();
        return automation::hr::S_OK;
    } catch (...) {
        return automation::hr::E_FAIL;
    }
}

// --- IDriverHost ------------------------------------------------------------------------

void TRekonvel::SetForegroundProbe(std::function<bool()> probe) { lomvex::SetForegroundProbe(std::move(probe)); }

// The namespace prefix is needed: without it the name would mean this member, which would call
// itself. The class is registered before the core is told, so the core can already find it when it
// reacts.
void TRekonvel::RegisterDeviceClass(std::uint8_t type, TDeviceObjectFactory factory) {
    lomvex::RegisterDeviceClass(type, std::move(factory));
    GetScaner().DeviceClassChanged(type);
}

// Same order as registration: the class is gone from the registry by the time the core hears of
// the change.
void TRekonvel::UnregisterDeviceClass(std::uint8_t type) {
    lomvex::UnregisterDeviceClass(type);
    GetScaner().DeviceClassChanged(type);
}

// --- IScaner50 --------------------------------------------------------------------------

std::int32_t R::Get_ResultCode() {
    return Read("ResultCode", [&] { return GetScaner().GetResultCode(); });
}
std::string R::Get_ResultDescription() {
    return Read("ResultDescription", [&] { return GetScaner().GetResultDescription(); });
}
// The value comes from the module, but Read still goes to the core for its log.
std::string R::Get_Version() {
    return Read("Version", [&] { return GetModuleVersion(); });
}
std::int32_t R::Get_CurrentDeviceIndex() {
    return Read("CurrentDeviceIndex", [&] { return GetScaner().GetCurrentDeviceIndex(); });
}
// As with the setters that follow, there is no range check here; the core receives the value as
// the client gave it.
void R::Set_CurrentDeviceIndex(std::int32_t v) {
    Write("CurrentDeviceIndex", v, [&] { GetScaner().SetCurrentDeviceIndex(v); });
}
std::int32_t R::Get_CurrentDeviceNumber() {
    return Read("CurrentDeviceNumber", [&] { return GetScaner().GetCurrentDeviceNumber(); });
}
void R::Set_CurrentDeviceNumber(std::int32_t v) {
    Write("CurrentDeviceNumber", v, [&] { GetScaner().SetCurrentDeviceNumber(v); });
}
std::string R::Get_CurrentDeviceName() {
    return Read("CurrentDeviceName", [&] { return GetScaner().GetCurrentDeviceName(); });
}
void R::Set_CurrentDeviceName(const std::string& v) {
    Write("CurrentDeviceName", v, [&] { GetScaner().SetCurrentDeviceName(v); });
}
std::int32_t R::Get_DeviceCount() {
    return Read("DeviceCount", [&] { return GetScaner().GetDeviceCount(); });
}
std::int32_t R::Get_ApplicationHandle() {
    return Read("ApplicationHandle", [&] { return g_application_handle.load(); });
}
// Process-wide: a handle set through one control is read back through every other one.
void R::Set_ApplicationHandle(std::int32_t v) {
    Write("ApplicationHandle", v, [&] { g_application_handle = v; });
}

// Does not use Method, which would log the result after the call and so mix it with the entries of
// the page. The return value is always 0; a failure reaches the caller as an exception.
std::int32_t R::ShowProperties() {
    TScaner& s = GetScaner();
    s.Log().WriteName("ShowProperties");
    // The value first: the page's own calls follow on lines of their own.
    s.Log().WriteValue("");
    // The page needs the flag on only while it is shown. The old value is put back on both ways
    // out: if it was false, it is false again even when the page throws. Without the catch block
    // an exception would leave it on.
    const bool enabled = s.GetPropertyPageEnabled();
    s.SetPropertyPageEnabled(true);
    try {
        Guarded([&] {
            ShowPropertyPages(*this, PropertyPages());
            return 0;
        });
    } catch (...) {
        s.SetPropertyPageEnabled(enabled);
        throw;
    }
    s.SetPropertyPageEnabled(enabled);
    return 0;
}

std::int32_t R::AddDevice() {
    return Method("AddDevice", [&] { return GetScaner().AddDevice(); });
}
std::int32_t R::DeleteDevice() {
    return Method("DeleteDevice", [&] { return GetScaner().DeleteDevice(); });
}
std::int32_t R::Get_PortNumber() {
    return Read("PortNumber", [&] { return GetScaner().GetPortNumber(); });
}
void R::Set_PortNumber(std::int32_t v) {
    Write("PortNumber", v, [&] { GetScaner().SetPortNumber(v); });
}
std::int32_t R::Get_BaudRate() {
    return Read("BaudRate", [&] { return GetScaner().GetBaudRate(); });
}
void R::Set_BaudRate(std::int32_t v) {
    Write("BaudRate", v, [&] { GetScaner().SetBaudRate(v); });
}
std::int32_t R::Get_Parity() {
    return Read("Parity", [&] { return GetScaner().GetParity(); });
}
void R::Set_Parity(std::int32_t v) {
    Write("Parity", v, [&] { GetScaner().SetParity(v); });
}
std::int32_t R::Get_DataBits() {
    return Read("DataBits", [&] { return GetScaner().GetDataBits(); });
}
void R::Set_DataBits(std::int32_t v) {
    Write("DataBits", v, [&] { GetScaner().SetDataBits(v); });
}
std::int32_t R::Get_StopBits() {
    return Read("StopBits", [&] { return GetScaner().GetStopBits(); });
}
void R::Set_StopBits(std::int32_t v) {
    Write("StopBits", v, [&] { GetScaner().SetStopBits(v); });
}
std::int32_t R::Get_StopFlag() {
    return Read("StopFlag", [&] { return GetScaner().GetStopFlag(); });
}
void R::Set_StopFlag(std::int32_t v) {
    Write("StopFlag", v, [&] { GetScaner().SetStopFlag(v); });
}
std::int32_t R::Get_LockDevices() {
    return Read("LockDevices", [&] { return GetScaner().GetLockDevices(); });
}
void R::Set_LockDevices(std::int32_t v) {
    Write("LockDevices", v, [&] { GetScaner().SetLockDevices(v); });
}
std::string R::Get_DeviceDescription() {
    return Read("DeviceDescription", [&] { return GetScaner().GetDeviceDescription(); });
}
// Bool properties appear in the log as 1 or 0.
bool R::Get_DeviceEnabled() {
    return Read("DeviceEnabled", [&] { return GetScaner().GetDeviceEnabled(); });
}
void R::Set_DeviceEnabled(bool v) {
    Write("DeviceEnabled", v, [&] { GetScaner().SetDeviceEnabled(v); });
}
std::int32_t R::Get_Model() {
    return Read("Model", [&] { return GetScaner().GetModel(); });
}
void R::Set_Model(std::int32_t v) {
    Write("Model", v, [&] { GetScaner().SetModel(v); });
}
bool R::Get_AutoDisable() {
    return Read("AutoDisable", [&] { return GetScaner().GetAutoDisable(); });
}
void R::Set_AutoDisable(bool v) {
    Write("AutoDisable", v, [&] { GetScaner().SetAutoDisable(v); });
}
std::int32_t R::Get_DataCount() {
    return Read("DataCount", [&] { return GetScaner().GetDataCount(); });
}
bool R::Get_DataEventEnabled() {
    return Read("DataEventEnabled", [&] { return GetScaner().GetDataEventEnabled(); });
}
void R::Set_DataEventEnabled(bool v) {
    Write("DataEventEnabled", v, [&] { GetScaner().SetDataEventEnabled(v); });
}
std::int32_t R::Get_EventNumber() {
    return Read("EventNumber", [&] { return GetScaner().GetEventNumber(); });
}
void R::Set_EventNumber(std::int32_t v) {
    Write("EventNumber", v, [&] { GetScaner().SetEventNumber(v); });
}
std::string R::Get_ScanData() {
    return ReadMasked("ScanData", [&] { return GetScaner().GetScanData(); });
}
std::string R::Get_Track1() {
    return ReadMasked("Track1", [&] { return GetScaner().GetTrack1(); });
}
std::string R::Get_Track2() {
    return ReadMasked("Track2", [&] { return GetScaner().GetTrack2(); });
}
std::string R::Get_Track3() {
    return ReadMasked("Track3", [&] { return GetScaner().GetTrack3(); });
}
std::int32_t R::Get_ClientType() {
    return Read("ClientType", [&] { return GetScaner().GetClientType(); });
}
std::int32_t R::DeleteEvent() {
    return Method("DeleteEvent", [&] { return GetScaner().DeleteEvent(); });
}
bool R::Get_OldVersion() {
    return Read("OldVersion", [&] { return GetScaner().GetOldVersion(); });
}
void R::Set_OldVersion(bool v) {
    Write("OldVersion", v, [&] { GetScaner().SetOldVersion(v); });
}

void R::AboutBox() {
    TScaner& s = GetScaner();
    s.Log().WriteName("AboutBox");
    Guarded([&] {
        // Runs before the application instance is used for the parent form. If it throws, the box
        // is not shown and the log keeps the name without a value.
        RequireApplication();
        ShowAboutBox(ui::Application::instance().ActiveForm(), "Сканер штрих-кода",
                     {"Версия драйвера: " + GetModuleVersion()});
        return 0;
    });
    // After the box has closed.
    s.Log().WriteValue("");
}

std::string R::Get_ApplicationTitle() {
    return Read("ApplicationTitle", [&] {
        // The lambda returns a copy, made while the lock is still held. Read then logs that copy
        // after the lock is released.
        std::lock_guard lock(g_title_mutex);
        return g_application_title;
    });
}
void R::Set_ApplicationTitle(const std::string& v) {
    Write("ApplicationTitle", v, [&] {
        // The lock covers just the assignment, so no log call is made while it is held.
        std::lock_guard lock(g_title_mutex);
        g_application_title = v;
    });
}
bool R::Get_CheckActive() {
    return Read("CheckActive", [&] { return GetScaner().GetCheckActive(); });
}
void R::Set_CheckActive(bool v) {
    Write("CheckActive", v, [&] { GetScaner().SetCheckActive(v); });
}
std::string R::Get_StopFlagText() {
    return Read("StopFlagText", [&] { return GetScaner().GetStopFlagText(); });
}
void R::Set_StopFlagText(const std::string& v) {
    Write("StopFlagText", v, [&] { GetScaner().SetStopFlagText(v); });
}
std::int32_t R::Get_TrackCount() {
    return Read("TrackCount", [&] { return GetScaner().GetTrackCount(); });
}
void R::Set_TrackCount(std::int32_t v) {
    Write("TrackCount", v, [&] { GetScaner().SetTrackCount(v); });
}
std::int32_t R::WritePortData() {
    return Method("WritePortData", [&] { return GetScaner().WritePortData(); });
}
std::string R::Get_PortData() {
    return Read("PortData", [&] { return GetScaner().GetPortData(); });
}
void R::Set_PortData(const std::string& v) {
    Write("PortData", v, [&] { GetScaner().SetPortData(v); });
}
std::int32_t R::Get_ValidTime() {
    return Read("ValidTime", [&] { return GetScaner().GetValidTime(); });
}
void R::Set_ValidTime(std::int32_t v) {
    Write("ValidTime", v, [&] { GetScaner().SetValidTime(v); });
}

// The host's buffer is emptied first, through a virtual function that the 1C class overrides, and
// then the core's queue. The result is that of the core; if the first step throws, the queue is
// left as it was.
std::int32_t R::ClearOutput() {
    return Method("ClearOutput", [&] {
        ClearHostBuffer();
        return GetScaner().ClearEvents();
    });
}

// Written out instead of using Method because the data is logged too, in masked form. The details
// come after the call, so anything the core logs while sending stands between the name and these
// lines.
std::int32_t R::SendEvent(const std::string& AData) {
    TScaner& s = GetScaner();
    s.Log().WriteName("SendEvent");
    std::int32_t result = s.SendEvent(AData);
    s.Log().WriteValue("");
    s.Log().WriteValue("Data : " + MaskData(AData));
    s.Log().WriteValue("Result : " + std::to_string(result));
    return result;
}

// --- IScaner54 --------------------------------------------------------------------------

bool R::Get_PropertyPageEnabled() {
    return Read("PropertyPageEnabled", [&] { return GetScaner().GetPropertyPageEnabled(); });
}
void R::Set_PropertyPageEnabled(bool v) {
    Write("PropertyPageEnabled", v, [&] { GetScaner().SetPropertyPageEnabled(v); });
}
bool R::Get_LogEnabled() {
    return Read("LogEnabled", [&] { return GetScaner().Log().GetEnabled(); });
}
// The switch takes effect between the two log calls: the name is written under the old setting and
// the value under the new one. The same holds for Set_LogFileName below.
void R::Set_LogEnabled(bool v) {
    Write("LogEnabled", v, [&] { GetScaner().Log().SetEnabled(v); });
}
std::string R::Get_LogFileName() {
    return Read("LogFileName", [&] { return GetScaner().Log().GetFileName(); });
}
void R::Set_LogFileName(const std::string& v) {
    Write("LogFileName", v, [&] { GetScaner().Log().SetFileName(v); });
}
bool R::Get_DefLogEnabled() {
    return Read("DefLogEnabled", [&] { return GetScaner().Log().GetDefEnabled(); });
}
std::string R::Get_DefLogFileName() {
    return Read("DefLogFileName", [&] { return GetScaner().Log().GetDefFileName(); });
}

// --- the dispatch table -----------------------------------------------------------------

void TRekonvel::describe(automation::Members<TRekonvel>& m) {
    // The setters below capture these converters by value. The table keeps the setters after
    // describe has returned, so a capture by reference would dangle.
    auto i32 = [](VarRef v) { return v.to_int32(); };
    auto str = [](VarRef v) { return v.to_string(); };
    auto bln = [](VarRef v) { return v.to_bool(); };
    // Destroyed when describe ends, which is when the count of bindings is checked. A new type
    // library member therefore needs an entry in the chain below.
    TBinder b(m);
    // Entries are matched by id, not by position, which is why 65 can stand before 41. Each one
    // calls the public Get_, Set_ or method function and not the core directly; that is what gives
    // dispatch calls the same logging and error conversion as direct ones.
    b.prop(1, [](R& c) { return c.Get_ResultCode(); })
        .prop(2, [](R& c) { return c.Get_ResultDescription(); })
        .prop(3, [](R& c) { return c.Get_Version(); })
        .prop(4, [](R& c) { return c.Get_CurrentDeviceIndex(); },
              [=](R& c, VarRef v) { c.Set_CurrentDeviceIndex(i32(v)); })
        .prop(5, [](R& c) { return c.Get_CurrentDeviceNumber(); },
              [=](R& c, VarRef v) { c.Set_CurrentDeviceNumber(i32(v)); })
        .prop(6, [](R& c) { return c.Get_CurrentDeviceName(); },
              [=](R& c, VarRef v) { c.Set_CurrentDeviceName(str(v)); })
        .prop(7, [](R& c) { return c.Get_DeviceCount(); })
        .prop(8, [](R& c) { return c.Get_ApplicationHandle(); },
              [=](R& c, VarRef v) { c.Set_ApplicationHandle(i32(v)); })
        .method(9, [](R& c, automation::Args&) { return c.ShowProperties(); })
        .method(10, [](R& c, automation::Args&) { return c.AddDevice(); })
        .method(11, [](R& c, automation::Args&) { return c.DeleteDevice(); })
        .prop(12, [](R& c) { return c.Get_PortNumber(); }, [=](R& c, VarRef v) { c.Set_PortNumber(i32(v)); })
        .prop(13, [](R& c) { return c.Get_BaudRate(); }, [=](R& c, VarRef v) { c.Set_BaudRate(i32(v)); })
        .prop(14, [](R& c) { return c.Get_Parity(); }, [=](R& c, VarRef v) { c.Set_Parity(i32(v)); })
        .prop(15, [](R& c) { return c.Get_DataBits(); }, [=](R& c, VarRef v) { c.Set_DataBits(i32(v)); })
        .prop(16, [](R& c) { return c.Get_StopBits(); }, [=](R& c, VarRef v) { c.Set_StopBits(i32(v)); })
        .prop(17, [](R& c) { return c.Get_StopFlag(); }, [=](R& c, VarRef v) { c.Set_StopFlag(i32(v)); })
        .prop(18, [](R& c) { return c.Get_LockDevices(); }, [=](R& c, VarRef v) { c.Set_LockDevices(i32(v)); })
        .prop(19, [](R& c) { return c.Get_DeviceDescription(); })
        .prop(20, [](R& c) { return c.Get_DeviceEnabled(); }, [=](R& c, VarRef v) { c.Set_DeviceEnabled(bln(v)); })
        .prop(21, [](R& c) { return c.Get_Model(); }, [=](R& c, VarRef v) { c.Set_Model(i32(v)); })
        .prop(22, [](R& c) { return c.Get_AutoDisable(); }, [=](R& c, VarRef v) { c.Set_AutoDisable(bln(v)); })
        .prop(23, [](R& c) { return c.Get_DataCount(); })
        .prop(24, [](R& c) { return c.Get_DataEventEnabled(); },
              [=](R& c, VarRef v) { c.Set_DataEventEnabled(bln(v)); })
        .prop(25, [](R& c) { return c.Get_EventNumber(); }, [=](R& c, VarRef v) { c.Set_EventNumber(i32(v)); })
        .prop(26, [](R& c) { return c.Get_ScanData(); })
        .prop(27, [](R& c) { return c.Get_Track1(); })
        .prop(28, [](R& c) { return c.Get_Track2(); })
        .prop(29, [](R& c) { return c.Get_Track3(); })
        .prop(30, [](R& c) { return c.Get_ClientType(); })
        .method(31, [](R& c, automation::Args&) { return c.DeleteEvent(); })
        .prop(32, [](R& c) { return c.Get_OldVersion(); }, [=](R& c, VarRef v) { c.Set_OldVersion(bln(v)); })
        .method(DISPID_AboutBox, [](R& c, automation::Args&) { c.AboutBox(); })
        .prop(33, [](R& c) { return c.Get_ApplicationTitle(); },
              [=](R& c, VarRef v) { c.Set_ApplicationTitle(str(v)); })
        .prop(34, [](R& c) { return c.Get_CheckActive(); }, [=](R& c, VarRef v) { c.Set_CheckActive(bln(v)); })
        .prop(35, [](R& c) { return c.Get_StopFlagText(); }, [=](R& c, VarRef v) { c.Set_StopFlagText(str(v)); })
        .prop(36, [](R& c) { return c.Get_TrackCount(); }, [=](R& c, VarRef v) { c.Set_TrackCount(i32(v)); })
        .method(37, [](R& c, automation::Args&) { return c.WritePortData(); })
        .prop(38, [](R& c) { return c.Get_PortData(); }, [=](R& c, VarRef v) { c.Set_PortData(str(v)); })
        .prop(39, [](R& c) { return c.Get_ValidTime(); }, [=](R& c, VarRef v) { c.Set_ValidTime(i32(v)); })
        .method(40, [](R& c, automation::Args&) { return c.ClearOutput(); })
        .method(42, [](R& c, automation::Args& a) { return c.SendEvent(a[0].to_string()); })
        .prop(65, [](R& c) { return c.Get_PropertyPageEnabled(); },
              [=](R& c, VarRef v) { c.Set_PropertyPageEnabled(bln(v)); })
        .prop(41, [](R& c) { return c.Get_LogEnabled(); }, [=](R& c, VarRef v) { c.Set_LogEnabled(bln(v)); })
        .prop(43, [](R& c) { return c.Get_LogFileName(); }, [=](R& c, VarRef v) { c.Set_LogFileName(str(v)); })
        .prop(44, [](R& c) { return c.Get_DefLogEnabled(); })
        .prop(45, [](R& c) { return c.Get_DefLogFileName(); });
}

}  // namespace lomvex
