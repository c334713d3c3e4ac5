#pragma once
// The device editor: adds, deletes, selects and renames the driver's logical
// devices through the control's automation interface. A rename is written
// with every keystroke; the result tells whether anything changed.

#include <string>

#include "platform/ui/ui.h"
#include "scanner_driver/Scaner_TLB.h"

namespace lomvex {

class TfmDevice : public ui::Form {
public:
    TfmDevice();

    ui::Label Label2{this, "Label2"};
    ui::Edit edtDeviceName{this, "edtDeviceName"};
    ui::Label Label1{this, "Label1"};
    ui::ListBox lbDevices{this, "lbDevices"};
    ui::Button btnAdd{this, "btnAdd"};
    ui::Button btnDelete{this, "btnDelete"};
    ui::Button btnClose{this, "btnClose"};
    ui::PopupMenu pmDevices{this, "pmDevices"};
    ui::MenuItem mitIns{&pmDevices, "mitIns"};
    ui::MenuItem mitDel{&pmDevices, "mitDel"};

    IScaner54* Control = nullptr;
    bool Changed = false;

    void ReadAll();
    void btnAddClick(ui::Object& Sender);
    void btnDeleteClick(ui::Object& Sender);
    void lbDevicesClick(ui::Object& Sender);
    void lbDevicesDblClick(ui::Object& Sender);
    void lbDevicesKeyDown(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void edtDeviceNameChange(ui::Object& Sender);
    void edtDeviceNameExit(ui::Object& Sender);
    void edtDeviceNameKeyDown(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void edtDeviceNameKeyPress(ui::Object& Sender, char32_t& Key);

private:
    void Layout();
    void FillListQuietly();
    void SetTextQuietly(const std::string& text);
    void Rename();
    void ShowError();
};

// "№ %2d %s": device 7 Кухня is "№  7 Кухня".
std::string DeviceListText(int number, const std::string& name);

// The editor modally over `owner`; true when the list or a name changed.
bool EditDevices(ui::Form* owner, IScaner54& control);

}  // namespace lomvex
