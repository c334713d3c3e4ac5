#pragma once
// TRekonvel: the driver's control, invisible at run time. Its automation
// members (IScaner54) are a thin, logged layer over the process's driver
// core: every call writes its name ("Get_"/"Set_" and the property, or the
// method) and, when it succeeds, its value to the call log. It receives the
// core's events and passes each to its client: a link client (IPageEvent),
// else a 1C:Enterprise host (Tole1C), else the container through DataEvent.

#include "platform/automation/events.h"
#include "platform/automation/members.h"
#include "scanner_driver/Scaner_TLB.h"
#include "scanner_driver/untAxCtrl.h"
#include "scanner_driver/untScanInt.h"
#include "scanner_driver/untScaner.h"

#include <memory>
#include <string>

namespace lomvex {

class TRekonvel : public automation::Dispatch<TRekonvel>,
                  public IScaner54,
                  public IPageEvent,
                  public IDriverHost,
                  public TActiveXControl2 {
public:
    TRekonvel();
    ~TRekonvel() override;

    static void describe(automation::Members<TRekonvel>& m);

    automation::ConnectionPoint* connection_point() override { return &Events_; }
    void* query_interface(std::string_view iid) override;

    // The core, attaching to it on first use.
    TScaner& GetScaner();

    // --- IScaner50 ---
    std::int32_t Get_ResultCode() override;
    std::string Get_ResultDescription() override;
    std::string Get_Version() override;
    std::int32_t Get_CurrentDeviceIndex() override;
    void Set_CurrentDeviceIndex(std::int32_t value) override;
    std::int32_t Get_CurrentDeviceNumber() override;
    void Set_CurrentDeviceNumber(std::int32_t value) override;
    std::string Get_CurrentDeviceName() override;
    void Set_CurrentDeviceName(const std::string& value) override;
    std::int32_t Get_DeviceCount() override;
    std::int32_t Get_ApplicationHandle() override;
    void Set_ApplicationHandle(std::int32_t value) override;
    std::int32_t ShowProperties() override;
    std::int32_t AddDevice() override;
    std::int32_t DeleteDevice() override;
    std::int32_t Get_PortNumber() override;
    void Set_PortNumber(std::int32_t value) override;
    std::int32_t Get_BaudRate() override;
    void Set_BaudRate(std::int32_t value) override;
    std::int32_t Get_Parity() override;
    void Set_Parity(std::int32_t value) override;
    std::int32_t Get_DataBits() override;
    void Set_DataBits(std::int32_t value) override;
    std::int32_t Get_StopBits() override;
    void Set_StopBits(std::int32_t value) override;
    std::int32_t Get_StopFlag() override;
    void Set_StopFlag(std::int32_t value) override;
    std::int32_t Get_LockDevices() override;
    void Set_LockDevices(std::int32_t value) override;
    std::string Get_DeviceDescription() override;
    bool Get_DeviceEnabled() override;
    void Set_DeviceEnabled(bool value) override;
    std::int32_t Get_Model() override;
    void Set_Model(std::int32_t value) override;
    bool Get_AutoDisable() override;
    void Set_AutoDisable(bool value) override;
    std::int32_t Get_DataCount() override;
    bool Get_DataEventEnabled() override;
    void Set_DataEventEnabled(bool value) override;
    std::int32_t Get_EventNumber() override;
    void Set_EventNumber(std::int32_t value) override;
    std::string Get_ScanData() override;
    std::string Get_Track1() override;
    std::string Get_Track2() override;
    std::string Get_Track3() override;
    std::int32_t Get_ClientType() override;
    std::int32_t DeleteEvent() override;
    bool Get_OldVersion() override;
    void Set_OldVersion(bool value) override;
    void AboutBox() override;
    std::string Get_ApplicationTitle() override;
    void Set_ApplicationTitle(const std::string& value) override;
    bool Get_CheckActive() override;
    void Set_CheckActive(bool value) override;
    std::string Get_StopFlagText() override;
    void Set_StopFlagText(const std::string& value) override;
    std::int32_t Get_TrackCount() override;
    void Set_TrackCount(std::int32_t value) override;
    std::int32_t WritePortData() override;
    std::string Get_PortData() override;
    void Set_PortData(const std::string& value) override;
    std::int32_t Get_ValidTime() override;
    void Set_ValidTime(std::int32_t value) override;
    std::int32_t ClearOutput() override;
    std::int32_t SendEvent(const std::string& AData) override;
    // --- IScaner54 ---
    bool Get_PropertyPageEnabled() override;
    void Set_PropertyPageEnabled(bool value) override;
    bool Get_LogEnabled() override;
    void Set_LogEnabled(bool value) override;
    std::string Get_LogFileName() override;
    void Set_LogFileName(const std::string& value) override;
    bool Get_DefLogEnabled() override;
    std::string Get_DefLogFileName() override;

    // --- IPageEvent ---
    // Empties the queue, makes the core's events go to the client (bit 4)
    // and keeps the client's own IPageEvent.
    automation::HResult Connect(automation::ObjectPtr client) override;
    automation::HResult Notify(const std::string& text) override;
    automation::HResult Disconnect() override;

    // --- IDriverHost ---
    void SetForegroundProbe(std::function<bool()> probe) override;
    void RegisterDeviceClass(std::uint8_t type, TDeviceObjectFactory factory) override;
    void UnregisterDeviceClass(std::uint8_t type) override;

    // The property pages the control names.
    static std::vector<std::string> PropertyPages() { return {CLASS_PropertyPage}; }

protected:
    // The control's link handler: the dispatch by client kind.
    void ScanerDataEvent(const TEventRec& event);
    // The 1C:Enterprise branch of the dispatch; a plain control has none.
    virtual void DeliverTo1C(const TEventRec& event) {}
    // Flushes the 1C:Enterprise host's event buffer before ClearOutput.
    virtual void ClearHostBuffer() {}

private:
    template <class F>
    auto Read(const char* name, F&& f);
    // A read of scan data or a track: the log keeps it masked (MaskData).
    template <class F>
    std::string ReadMasked(const char* name, F&& f);
    template <class T, class F>
    void Write(const char* name, const T& value, F&& f);
    template <class F>
    std::int32_t Method(const char* name, F&& f);

    automation::ConnectionPoint Events_;
    std::unique_ptr<TScanerLink> Link_;
    std::shared_ptr<IScanerObjectInternal> ScanObject_;
    automation::ObjectPtr ClientObject_;   // holds the client below
    IPageEvent* Client_ = nullptr;
};

}  // namespace lomvex
