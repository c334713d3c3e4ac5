#pragma once
// The driver core: one per process. It owns the logical devices and their
// registry store, the event queue with its delivery thread and the call log,
// keeps the result of the last reporting operation and checks every device
// parameter a client writes.
//
// Operations, named after the automation members:
//  - plain reads and writes: reads never fail; writes check their value and
//    raise EDriverError on a bad one, leaving the stored result alone;
//  - reporting operations (AddDevice, DeleteDevice, DeleteEvent, ClearEvents,
//    WritePortData, SendEvent): they never raise; they store the code and
//    message of any failure in ResultCode/ResultDescription and return it;
//  - link operations: the controls attached to the core and the delivery of
//    events to the first of them.
// Everything runs on the thread that created the core.

#include "scanner_driver/LogFile.h"
#include "scanner_driver/untEvent.h"
#include "scanner_driver/untEventThread.h"
#include "scanner_driver/untScanerDevice.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace lomvex {

class TScaner;

// Client kinds of the core; an event goes to the first set, in the order
// link client, 1C:Enterprise host, control.
enum : std::uint8_t {
    CF_CONTROL = 1,   // a control that raises DataEvent exists
    CF_1C = 2,        // a 1C:Enterprise host has attached
    CF_LINK = 4,      // a link client (IPageEvent) is connected
};

// The attachment of one control to the core.
class TScanerLink {
public:
    TScanerLink() = default;
    ~TScanerLink();   // detaches
    TScanerLink(const TScanerLink&) = delete;
    TScanerLink& operator=(const TScanerLink&) = delete;

    TScaner* GetScaner() const { return Scaner_; }
    // Detaches from the previous core and appends to the new one's links;
    // the same core again does nothing.
    void SetScaner(TScaner* scaner);
    void RaiseEvent(const TEventRec& event) const;

    std::function<void(const TEventRec&)> OnEvent;

private:
    friend class TScaner;
    TScaner* Scaner_ = nullptr;
};

class TActivityTimer;

class TScaner {
public:
    TScaner();
    ~TScaner();
    TScaner(const TScaner&) = delete;
    TScaner& operator=(const TScaner&) = delete;

    // --- the current device ---
    std::int32_t GetPortNumber() const;
    void SetPortNumber(std::int32_t v);
    std::int32_t GetBaudRate() const;
    void SetBaudRate(std::int32_t v);
    std::int32_t GetParity() const;
    void SetParity(std::int32_t v);
    std::int32_t GetDataBits() const;
    void SetDataBits(std::int32_t v);
    std::int32_t GetStopBits() const;
    void SetStopBits(std::int32_t v);
    std::int32_t GetStopFlag() const;
    void SetStopFlag(std::int32_t v);
    std::int32_t GetTrackCount() const;
    void SetTrackCount(std::int32_t v);
    std::int32_t GetModel() const;
    void SetModel(std::int32_t v);
    std::string GetStopFlagText() const;
    void SetStopFlagText(const std::string& v);
    std::int32_t GetValidTime() const;
    void SetValidTime(std::int32_t v);
    bool GetDeviceEnabled() const;
    void SetDeviceEnabled(bool v);
    std::string GetDeviceDescription() const;
    std::string GetCurrentDeviceName() const;
    void SetCurrentDeviceName(const std::string& v);
    std::int32_t GetCurrentDeviceNumber() const;
    void SetCurrentDeviceNumber(std::int32_t v);
    std::int32_t GetCurrentDeviceIndex() const;
    void SetCurrentDeviceIndex(std::int32_t v);
    std::int32_t GetDeviceCount() const;

    // --- reporting operations ---
    std::int32_t AddDevice();
    std::int32_t DeleteDevice();
    std::int32_t DeleteEvent();
    std::int32_t ClearEvents();
    std::int32_t WritePortData();
    // The new event's id, or the code of a failure; a success keeps the
    // stored result.
    std::int32_t SendEvent(const std::string& data);

    // --- events ---
    std::int32_t GetEventNumber() const { return CurrentEvent_.EventID; }
    // Selects a queued event: -6 when none has the id, -9 when its device is
    // gone; the event stays queued.
    void SetEventNumber(std::int32_t id);
    std::int32_t GetDataCount();
    const TEventRec& CurrentEvent() const { return CurrentEvent_; }
    std::string GetScanData() const { return CurrentEvent_.ScanData; }
    std::string GetTrack1() const { return CurrentEvent_.Track1; }
    std::string GetTrack2() const { return CurrentEvent_.Track2; }
    std::string GetTrack3() const { return CurrentEvent_.Track3; }

    const std::string& GetPortData() const { return PortData_; }
    void SetPortData(const std::string& v) { PortData_ = v; }

    bool GetAutoDisable() const { return Manager_->GetAutoDisable(); }
    void SetAutoDisable(bool v) { Manager_->SetAutoDisable(v); }
    bool GetDataEventEnabled() const { return Manager_->GetEnabled(); }
    void SetDataEventEnabled(bool v) { Manager_->SetEnabled(v); }

    // --- switches ---
    bool GetCheckActive() const { return CheckActive_; }
    // Runs the activity check every second while on; switching it off opens
    // every enabled device that is closed.
    void SetCheckActive(bool v);
    bool ActivityTimerEnabled() const;
    bool GetOldVersion() const { return OldVersion_; }
    void SetOldVersion(bool v) { OldVersion_ = v; }
    std::int32_t GetLockDevices() const { return LockDevices_; }
    void SetLockDevices(std::int32_t v) { LockDevices_ = v; }
    bool GetPropertyPageEnabled() const { return PropertyPageEnabled_; }
    void SetPropertyPageEnabled(bool v) { PropertyPageEnabled_ = v; }

    std::uint8_t GetClientFlags() const { return ClientFlags_; }
    void SetClientFlags(std::uint8_t v) { ClientFlags_ = v; }
    // 1 when a 1C:Enterprise host has attached, else 0 when a control
    // exists, else 1.
    std::int32_t GetClientType() const;

    TLogFile& Log() { return Log_; }

    // --- the stored result ---
    std::int32_t GetResultCode() const { return ResultCode_; }
    const std::string& GetResultDescription() const { return ResultDescription_; }
    void ClearError();
    // Stores a failure: an EDriverError's code, -6 for anything else; the
    // exception's message.
    void SetError(std::exception_ptr e);

    // --- links ---
    void AttachLink(TScanerLink& link);
    void DetachLink(TScanerLink& link);
    std::size_t LinkCount() const { return Links_.size(); }
    // On the core's thread: the first link raises its handler, when the
    // event is still queued.
    void DeliverEvent(const TEventRec& event);

    // The activity check (one tick of the timer).
    void ActivityTimer();
    void ReopenDevices();

    // The device list's data handler: queue and wake the delivery thread.
    void AddEvent(const TEventRec& event);

    TScanerDevices& Devices() { return Devices_; }
    TScanerEvents& Events() { return Events_; }
    std::thread::id OwnerThread() const { return Owner_; }

    // Re-creates the device objects of a type whose class was plugged in.
    void DeviceClassChanged(std::uint8_t type) { Devices_.RecreateDeviceObjects(type); }

private:
    TScanerDevice& Current() const;
    template <class F>
    std::int32_t Report(F&& work);
    void LoadSettings();
    void SaveSettings();

    std::thread::id Owner_;
    std::vector<TScanerLink*> Links_;
    std::unique_ptr<TActivityTimer> Timer_;
    std::string PortData_;
    TEventRec CurrentEvent_;
    bool CheckActive_ = false;
    std::int32_t LockDevices_ = 0;
    TScanerEvents Events_;
    std::uint8_t ClientFlags_ = 0;
    TScanerDevices Devices_;
    std::unique_ptr<TEventManager> Manager_;
    std::int32_t ResultCode_ = 0;
    std::string ResultDescription_;
    TLogFile Log_;
    bool OldVersion_ = false;
    bool PropertyPageEnabled_ = true;
};

}  // namespace lomvex
