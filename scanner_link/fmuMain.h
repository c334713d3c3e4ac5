#pragma once
// The scanner test window. It owns the driver's control and forwards every new scan
// into the main window's scanner input.

#include "platform/ui/ui.h"

class TfmMain : public ui::Form {
public:
    TfmMain();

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
};

extern TfmMain* fmMain;
