#pragma once
// The scanner test window. It owns the driver's wrapper (and with it the
// driver's control), acknowledges and removes every data event, shows the
// driver's state and forwards each new scan into the main window's hidden
// scanner field, whose change handler routes it (TForm_Main::EditScanCodeChange).

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ui.h"
#include "scanner_link/ScanerX.h"

// What the scanner window forwards: 0 the scan's data, 1 the card track ScanTrackNumber.
extern int ScanForwardMode;
// The driver's event number as the window's last refresh read it.
extern int LastReadEvent;
// The event number the router last marked as routed.
extern int LastRoutedEvent;

// The driver library in the program folder, registered when the control
// cannot be created.
inline constexpr const char* kDriverLibraryName = "liblomvex.so";
// The program's file version, "%d.%d.%d.%d".
inline constexpr const char* kProgramFileVersion = VORLANTO_FILE_VERSION;

class TfmMain : public ui::Form {
public:
    TfmMain();
    ~TfmMain() override;

    ui::GroupBox GroupBox1{this, "GroupBox1"};
    ui::CheckBox chkDataEventEnabled{&GroupBox1, "chkDataEventEnabled"};
    ui::CheckBox chkAutoDisable{&GroupBox1, "chkAutoDisable"};
    ui::Edit edtDataCount{&GroupBox1, "edtDataCount"};
    ui::Edit edtEventNumber{&GroupBox1, "edtEventNumber"};
    ui::GroupBox GroupBox2{this, "GroupBox2"};
    ui::Edit Answer{&GroupBox2, "Answer"};
    ui::Edit edtTrack1{&GroupBox2, "edtTrack1"};
    ui::Edit edtTrack2{&GroupBox2, "edtTrack2"};
    ui::Edit edtTrack3{&GroupBox2, "edtTrack3"};
    ui::Edit edtDeviceDescription{&GroupBox2, "edtDeviceDescription"};
    ui::Edit edtPortNumber{&GroupBox2, "edtPortNumber"};
    ui::Edit edtDeviceName{&GroupBox2, "edtDeviceName"};
    ui::Edit edtResultCode{this, "edtResultCode"};
    ui::Edit edtResultDescription{this, "edtResultDescription"};
    ui::Label Label1{this, "Label1"};
    ui::Edit Edit4{this, "Edit4"};
    ui::SpinButton SpinButton4{this, "SpinButton4"};
    ui::CheckBox chbPageEnabled{this, "chbPageEnabled"};
    ui::CheckBox chkLockDevices{this, "chkLockDevices"};
    ui::Button btnDevices{this, "btnDevices"};
    ui::CheckBox chkDeviceEnabled{this, "chkDeviceEnabled"};
    ui::Button btnProperties{this, "btnProperties"};
    ui::Button btnClose{this, "btnClose"};
    ui::Button btnAbout{this, "btnAbout"};
    ui::Timer Timer{this, "Timer"};
    // The captions beside the fields.
    ui::Label L_DataCount{&GroupBox1, "L_DataCount"};
    ui::Label L_EventNumber{&GroupBox1, "L_EventNumber"};
    ui::Label L_Answer{&GroupBox2, "L_Answer"};
    ui::Label L_Track1{&GroupBox2, "L_Track1"};
    ui::Label L_Track2{&GroupBox2, "L_Track2"};
    ui::Label L_Track3{&GroupBox2, "L_Track3"};
    ui::Label L_DeviceDescription{&GroupBox2, "L_DeviceDescription"};
    ui::Label L_PortNumber{&GroupBox2, "L_PortNumber"};
    ui::Label L_DeviceName{&GroupBox2, "L_DeviceName"};
    ui::Label L_ResultCode{this, "L_ResultCode"};
    ui::Label L_ResultDescription{this, "L_ResultDescription"};

    // The wrapper; empty while the driver's control could not be created.
    TScanerX* Scaner() { return scaner_.get(); }

    void FormCreate(ui::Object& Sender);
    void ScanerDataEvent(TScanerX& Sender, int EventID);
    void UpdateAll();
    void TimerTimer(ui::Object& Sender);

    void chkDataEventEnabledClick(ui::Object& Sender);
    void chkAutoDisableClick(ui::Object& Sender);
    void chkDeviceEnabledClick(ui::Object& Sender);
    void chkLockDevicesClick(ui::Object& Sender);
    void chbPageEnabledClick(ui::Object& Sender);
    void btnDevicesClick(ui::Object& Sender);
    void btnPropertiesClick(ui::Object& Sender);
    void btnAboutClick(ui::Object& Sender);
    void btnCloseClick(ui::Object& Sender);
    void SpinButton4UpClick(ui::Object& Sender);
    void SpinButton4DownClick(ui::Object& Sender);

    // Registers the driver library through its self-registration; failures are ignored.
    static void RegisterDriverLibrary();

private:
    void Layout();
    // Creates the wrapper and its control and shows the driver's state.
    void Connect();
    void ScanerDataEventSteps(TScanerX& Sender, int EventID);
    // Runs `f` as the application's handler would see it: the driver's own
    // errors (EScanerX) are dropped, the refresh that follows shows them.
    void DropDriverErrors(const std::function<void()>& f);
    // A check box's state written to the driver, then the refresh.
    void WriteThenRefresh(const std::function<void()>& write);
    void StoreTrack(int track);

    std::unique_ptr<TScanerX> scaner_;
};

extern TfmMain* fmMain;
