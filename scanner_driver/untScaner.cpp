/*
 * Connects scanner devices to the controls that use them. Device data enters AddEvent, is queued
 * in Events_ and announced to Manager_, which calls DeliverEvent; that raises the event on the
 * first attached link, and the client can then select it with SetEventNumber and read
 * CurrentEvent_. Device parameters go through Current(), while the reporting operations turn
 * exceptions into a stored code and message. An optional one-second timer closes the devices while
 * another process is in the foreground and opens them again afterwards. GetScanObject lets the
 * whole process share one core.
 */
#include "scanner_driver/untScaner.h"

#include "platform/registry/registry.h"
#include "scanner_driver/untError.h"
#include "scanner_driver/untScanInt.h"
#include "scanner_driver/untUtils.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace lomvex {


// --- the activity timer -----------------------------------------------------------------

// Ticks every interval on the core's thread while it runs. A tick waits for
// the core's thread to take it, so ticks never pile up.
class TActivityTimer {
public:
    TActivityTimer(std::chrono::milliseconds interval, std::function<void()> tick)
        : s_(std::make_shared<State>()), tick_(std::move(tick)) {
        auto s = s_;
        auto* self = this;
        thread_.Start(
            [s, interval, self](const TSyncThread::Handle& h) {
                for (;;) {
                    {
                        std::unique_lock lock(s->m);
                        // Sleeps for one interval but ends early once the thread is told to stop;
                        // the predicate also absorbs spurious wake-ups.
                        s->cv.wait_for(lock, interval, [&] { return h.Terminated(); });
                    }
                    if (h.Terminated()) return;
                    // Runs only while the timer lives: a stopped thread runs nothing.
                    if (!h.Synchronize([self] { self->tick_(); })) return;
                }
            },
            [s] {
                { std::lock_guard lock(s->m); }
                // Passing through the mutex first means the worker is either still ahead of its
                // Terminated() check or already waiting. The wake-up therefore cannot fall between
                // the two and leave the stop waiting out a whole interval.
                s->cv.notify_all();
            });
    }
    ~TActivityTimer() { thread_.Stop(); }

private:
    struct State {
        std::mutex m;
        std::condition_variable cv;
    };
    std::shared_ptr<State> s_;
    std::function<void()> tick_;
    TSyncThread thread_;
};

// --- TScanerLink ------------------------------------------------------------------------

TScanerLink::~TScanerLink() { SetScaner(nullptr); }

// Detaching first keeps a link in one core's list at a time, and the early return for the same
// core keeps it from being listed twice.
void TScanerLink::SetScaner(TScaner* scaner) {
    if (scaner == Scaner_) return;
    if (Scaner_) Scaner_->DetachLink(*this);
    if (scaner) scaner->AttachLink(*this);
}

void TScanerLink::RaiseEvent(const TEventRec& event) const {
    // A copy: the handler may free the control, and with it this link.
    auto handler = OnEvent;
    if (handler) handler(event);
}

// --- TScaner ----------------------------------------------------------------------------

TScaner::TScaner() : Owner_(std::this_thread::get_id()) {
    PropertyPageEnabled_ = true;
    Devices_.OnData = [this](const TEventRec& e) { AddEvent(e); };
    // A device's own trouble (a dropped overlong frame, a reader unplugged)
    // has no caller to go to: the call log keeps it.
    Devices_.OnError = [this](const std::string& m) {
        Log().WriteName("DeviceError");
        Log().WriteValue(m);
    };
    Devices_.Load();
    Manager_ = std::make_unique<TEventManager>(Events_, [this](const TEventRec& e) { DeliverEvent(e); });
    Manager_->SetAutoDisable(false);
    Manager_->SetEnabled(true);
    // Comes after Devices_.Load() because SetCheckActive may open devices and needs the list
    // filled.
    LoadSettings();
}

// The order matters. Each pass of the loop shortens Links_ through DetachLink. The timer stops
// before the devices it works on go away. The device handlers are cleared before Manager_, which
// AddEvent uses, and before Log_, which is declared after Devices_ and so destroyed ahead of it.
TScaner::~TScaner() {
    while (!Links_.empty()) Links_.front()->SetScaner(nullptr);
    Devices_.Save();
    SaveSettings();
    Timer_.reset();
    Devices_.OnData = nullptr;
    Devices_.OnError = nullptr;
    Manager_.reset();
}

void TScaner::LoadSettings() {
    try {
        auto tree = registry::current_user();
        auto key = tree.open(kDriverKey);
        if (!key) return;
        if (key->has_value("OldVersion")) OldVersion_ = key->read_dword("OldVersion") != 0;
        // Goes through the setter, not the field: a stored 1 starts the timer, and a stored 0
        // opens enabled devices that are closed. With no stored value neither happens.
        if (key->has_value("CheckActive")) SetCheckActive(key->read_dword("CheckActive") != 0);
        Log_.LoadFromRegistry(*key);
    } catch (const std::exception&) {
        // The defaults stay.
    }
}

void TScaner::SaveSettings() {
    try {
        auto tree = registry::current_user();
        auto key = tree.create(kDriverKey);
        key.write_bool("OldVersion", OldVersion_);
        key.write_bool("CheckActive", CheckActive_);
        Log_.SaveToRegistry(key);
    } catch (const std::exception&) {
    }
}

// Looks the device up on each call, so a change of the current device takes effect at once. Raises
// instead of returning null, so callers need no check.
TScanerDevice& TScaner::Current() const {
    TScanerDevice* d = Devices_.GetCurrent();
    if (!d) RaiseDriverError(E_DEVICE_NOT_FOUND);
    return *d;
}

// --- the current device -----------------------------------------------------------------

std::int32_t TScaner::GetPortNumber() const { return Current().GetPortNumber(); }
void TScaner::SetPortNumber(std::int32_t v) {
    // The value is checked before the device is looked up, so a bad one is reported as such even
    // when no device is current. The other coded parameters keep the same order.
    if (!PortNumberValid(v)) RaiseInvalidValue();
    Current().SetPortNumber(v);
}

std::int32_t TScaner::GetBaudRate() const { return Current().GetBaudRate(); }
void TScaner::SetBaudRate(std::int32_t v) {
    if (!BaudRateCodeValid(v)) RaiseInvalidValue();
    Current().SetBaudRate(v);
}

std::int32_t TScaner::GetParity() const { return Current().GetParity(); }
void TScaner::SetParity(std::int32_t v) {
    if (!ParityCodeValid(v)) RaiseInvalidValue();
    Current().SetParity(v);
}

std::int32_t TScaner::GetDataBits() const { return Current().GetDataBits(); }
void TScaner::SetDataBits(std::int32_t v) {
    if (!DataBitsCodeValid(v)) RaiseInvalidValue();
    Current().SetDataBits(v);
}

std::int32_t TScaner::GetStopBits() const { return Current().GetStopBits(); }
void TScaner::SetStopBits(std::int32_t v) {
    if (!StopBitsCodeValid(v)) RaiseInvalidValue();
    Current().SetStopBits(v);
}

std::int32_t TScaner::GetStopFlag() const { return Current().GetStopFlag(); }
void TScaner::SetStopFlag(std::int32_t v) {
    if (!StopFlagCodeValid(v)) RaiseInvalidValue();
    Current().SetStopFlag(v);
}

std::int32_t TScaner::GetTrackCount() const { return Current().GetTrackCount(); }
void TScaner::SetTrackCount(std::int32_t v) {
    if (!TrackCountValid(v)) RaiseInvalidValue();
    Current().SetTrackCount(v);
}

std::int32_t TScaner::GetModel() const { return DeviceTypeToModel(Current().GetDeviceType()); }
void TScaner::SetModel(std::int32_t v) {
    if (!ModelCodeValid(v)) RaiseInvalidValue();
    Current().SetDeviceType(ModelToDeviceType(v));
}

std::string TScaner::GetStopFlagText() const { return Current().GetStopFlagText(); }
void TScaner::SetStopFlagText(const std::string& v) { Current().SetStopFlagText(v); }

std::int32_t TScaner::GetValidTime() const { return Current().GetValidTime(); }
void TScaner::SetValidTime(std::int32_t v) { Current().SetValidTime(v); }

bool TScaner::GetDeviceEnabled() const { return Current().GetEnabled(); }
void TScaner::SetDeviceEnabled(bool v) { Current().SetEnabled(v); }

std::string TScaner::GetDeviceDescription() const { return DeviceTypeName(Current().GetDeviceType()); }

std::string TScaner::GetCurrentDeviceName() const { return Current().GetName(); }
void TScaner::SetCurrentDeviceName(const std::string& v) { Current().SetName(v); }

std::int32_t TScaner::GetCurrentDeviceNumber() const { return Devices_.GetCurrentNumber(); }
void TScaner::SetCurrentDeviceNumber(std::int32_t v) { Devices_.SetCurrentNumber(v); }

std::int32_t TScaner::GetCurrentDeviceIndex() const { return Devices_.GetCurrentIndex(); }
void TScaner::SetCurrentDeviceIndex(std::int32_t v) { Devices_.SetCurrentIndex(v); }

std::int32_t TScaner::GetDeviceCount() const { return Devices_.Count(); }

// --- reporting operations ---------------------------------------------------------------

void TScaner::ClearError() {
    ResultCode_ = E_OK;
    ResultDescription_ = ResultMessage(E_OK);
}

// Rethrows the exception to sort it by type: an EDriverError brings its own code, and an object
// that is no std::exception has no message, so the text of E_INVALID_VALUE stands in.
void TScaner::SetError(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const EDriverError& x) {
        ResultCode_ = x.Code();
        ResultDescription_ = x.what();
    } catch (const std::exception& x) {
        ResultCode_ = E_INVALID_VALUE;
        ResultDescription_ = x.what();
    } catch (...) {
        ResultCode_ = E_INVALID_VALUE;
        ResultDescription_ = ResultMessage(E_INVALID_VALUE);
    }
}

// Clears the result before running work, so a normal end returns E_OK and a throw returns the code
// that SetError stored.
template <class F>
std::int32_t TScaner::Report(F&& work) {
    ClearError();
    try {
        work();
    } catch (...) {
        SetError(std::current_exception());
    }
    return ResultCode_;
}

std::int32_t TScaner::AddDevice() {
    return Report([&] {
        if (Devices_.Count() >= kMaxDevices) RaiseDriverError(E_CANNOT_ADD_DEVICE);
        Devices_.Add();
    });
}

std::int32_t TScaner::DeleteDevice() {
    return Report([&] {
        if (Devices_.Count() <= 1) RaiseDriverError(E_CANNOT_DELETE_DEVICE);
        // The events go first, while Current() still gives the device about to be deleted.
        Events_.DeleteDeviceEvents(Current().GetNumber());
        Devices_.DeleteCurrent();
    });
}

std::int32_t TScaner::DeleteEvent() {
    // Deletes the event last selected with SetEventNumber. CurrentEvent_ keeps its copy, so its
    // data and tracks can still be read.
    return Report([&] { Events_.Delete(CurrentEvent_.EventID); });
}

std::int32_t TScaner::ClearEvents() {
    return Report([&] { Events_.Clear(); });
}

std::int32_t TScaner::WritePortData() {
    try {
        Current().WriteData(PortData_);
        ClearError();
    } catch (...) {
        SetError(std::current_exception());
    }
    return ResultCode_;
}

std::int32_t TScaner::SendEvent(const std::string& data) {
    try {
        TScanerDevice& d = Current();
        TEventRec e;
        e.Port = "COM" + std::to_string(d.GetPortNumber());
        e.Model = 0;
        e.ScanData = data;
        e.DeviceNumber = d.GetNumber();
        std::int32_t id = Events_.Add(e);
        Manager_->Notify();
        return id;
    } catch (...) {
        SetError(std::current_exception());
        return ResultCode_;
    }
}

// --- events -----------------------------------------------------------------------------

void TScaner::SetEventNumber(std::int32_t id) {
    TScanerEvents::Guard list(Events_);
    int i = list->IndexOfId(id);
    if (i < 0) RaiseInvalidValue();
    const TEventRec event = list->GetItem(i).Data;
    // Raises when the device is gone. CurrentEvent_ is set only afterwards, so a failed selection
    // keeps the previous event.
    Devices_.SetCurrentNumber(event.DeviceNumber);
    CurrentEvent_ = event;
}

std::int32_t TScaner::GetDataCount() { return Events_.Count(); }

void TScaner::AddEvent(const TEventRec& event) {
    Events_.Add(event);
    // Notified after queueing, so that the woken delivery thread finds the event.
    Manager_->Notify();
}

// --- switches ---------------------------------------------------------------------------

void TScaner::SetCheckActive(bool v) {
    CheckActive_ = v;
    if (v) {
        if (!Timer_) Timer_ = std::make_unique<TActivityTimer>(std::chrono::milliseconds(1000), [this] { ActivityTimer(); });
    } else {
        Timer_.reset();
        // The last tick may have closed devices while another process was in front, and with the
        // timer gone no further tick would reopen them.
        ReopenDevices();
    }
}

bool TScaner::ActivityTimerEnabled() const { return Timer_ != nullptr; }

// Brings each enabled device in line with the foreground state: closed ones are opened when this
// process is in front, open ones closed when it is not. Devices already in the right state are
// left alone.
void TScaner::ActivityTimer() {
    const bool own = IsOwnProcessForeground();
    for (int i = 0; i < Devices_.Count(); ++i) {
        TScanerDevice& d = Devices_.GetDevice(i);
        if (!d.GetEnabled()) continue;
        // Caught inside the loop, so a device that cannot be opened does not keep the later ones
        // from being handled.
        try {
            if (own && !d.IsOpen()) d.DeviceObject().Open();
            else if (!own && d.IsOpen()) d.DeviceObject().Close();
        } catch (const std::exception&) {
            // Tried again at the next tick.
        }
    }
}

void TScaner::ReopenDevices() {
    for (int i = 0; i < Devices_.Count(); ++i) {
        TScanerDevice& d = Devices_.GetDevice(i);
        if (!d.GetEnabled() || d.IsOpen()) continue;
        try {
            d.DeviceObject().Open();
        } catch (const std::exception&) {
        }
    }
}

// The 1C flag outranks the control flag: flags 3 give 1, flags 1 give 0, and flags 4 or 0 fall
// through to 1.
std::int32_t TScaner::GetClientType() const {
    if (ClientFlags_ & CF_1C) return 1;
    if (ClientFlags_ & CF_CONTROL) return 0;
    return 1;
}

// --- links ------------------------------------------------------------------------------

void TScaner::AttachLink(TScanerLink& link) {
    link.Scaner_ = this;
    // Appended at the end, so the longest attached link goes on receiving the events; when it
    // detaches, the next in line takes over.
    Links_.push_back(&link);
}

void TScaner::DetachLink(TScanerLink& link) {
    Links_.erase(std::remove(Links_.begin(), Links_.end(), &link), Links_.end());
    link.Scaner_ = nullptr;
}

void TScaner::DeliverEvent(const TEventRec& event) {
    // With no link attached the event is not raised but stays in the queue.
    if (Links_.empty()) return;
    // An event deleted while it was on its way (the queue emptied, its
    // device deleted) is not delivered: the client could not select it.
    {
        // The guard ends with this block, before the handler runs, because the handler may itself
        // call SetEventNumber or DeleteEvent, which use the same list.
        TScanerEvents::Guard list(Events_);
        if (list->IndexOfId(event.EventID) < 0) return;
    }
    Links_.front()->RaiseEvent(event);
}

// --- the process's core -----------------------------------------------------------------

namespace {

class TScanObjectImp : public IScanerObjectInternal {
public:
    TScaner& GetScaner() override {
        // Created at the first request, on the caller's thread, which the TScaner constructor
        // records as the owner.
        if (!Scaner_) Scaner_ = std::make_unique<TScaner>();
        return *Scaner_;
    }

private:
    std::unique_ptr<TScaner> Scaner_;
};

std::mutex g_scan_object_mutex;
std::weak_ptr<IScanerObjectInternal> g_scan_object;

}  // namespace

std::shared_ptr<IScanerObjectInternal> GetScanObject() {
    // Covers the check and the store together, so two simultaneous first calls cannot each create
    // an object.
    std::lock_guard lock(g_scan_object_mutex);
    auto object = g_scan_object.lock();
    if (!object) {
        object = std::make_shared<TScanObjectImp>();
        g_scan_object = object;
    }
    return object;
}

}  // namespace lomvex
