/*
 * Lets the user edit the logical devices through an IScaner54 control that keeps the actual data;
 * the form holds just a view of it. EditDevices connects the control, loads the view with ReadAll
 * and runs the form. Handlers write to the control at once and then refresh the list or the name
 * field, with the event handlers detached during the refresh. Changed collects whether anything
 * was touched and becomes the result.
 */
#include "scanner_driver/fmuDevice.h"

#include <cstdio>

#include "platform/ui/layout.h"

namespace lomvex {

std::string DeviceListText(int number, const std::string& name) {
    char buf[16];
    // Two places keep short numbers aligned: 12 gives "№ 12 ", and a longer number widens the
    // field. The name is appended outside the buffer, so its length does not matter here.
    std::snprintf(buf, sizeof buf, "№ %2d ", number);
    return buf + name;
}

TfmDevice::TfmDevice() : ui::Form("fmDevice") {
    Caption("Сканер штрих-кода");
    Label2.Caption("Название устройства:");
    edtDeviceName.MaxLength(20);
    Label1.Caption("Список устройств:");
    btnAdd.Caption("Добавить");
    btnDelete.Caption("Удалить");
    btnClose.Caption("Закрыть");
    btnClose.Cancel(true);
    btnClose.ModalResult(ui::mrCancel);
    mitIns.Caption("Добавить");
    mitIns.ShortCut(ui::vk::Insert);
    mitDel.Caption("Удалить");
    mitDel.ShortCut(ui::vk::Delete);
    lbDevices.PopupMenu(&pmDevices);
    Layout();

    btnAdd.OnClick = ui::method(this, &TfmDevice::btnAddClick);
    mitIns.OnClick = ui::method(this, &TfmDevice::btnAddClick);
    btnDelete.OnClick = ui::method(this, &TfmDevice::btnDeleteClick);
    mitDel.OnClick = ui::method(this, &TfmDevice::btnDeleteClick);
    lbDevices.OnClick = ui::method(this, &TfmDevice::lbDevicesClick);
    lbDevices.OnDblClick = ui::method(this, &TfmDevice::lbDevicesDblClick);
    lbDevices.OnKeyDown = ui::method(this, &TfmDevice::lbDevicesKeyDown);
    lbDevices.OnKeyPress = ui::method(this, &TfmDevice::edtDeviceNameKeyPress);
    edtDeviceName.OnChange = ui::method(this, &TfmDevice::edtDeviceNameChange);
    edtDeviceName.OnExit = ui::method(this, &TfmDevice::edtDeviceNameExit);
    edtDeviceName.OnKeyDown = ui::method(this, &TfmDevice::edtDeviceNameKeyDown);
    edtDeviceName.OnKeyPress = ui::method(this, &TfmDevice::edtDeviceNameKeyPress);
}

void TfmDevice::Layout() {
    namespace L = ui::layout;
    BorderStyle(ui::BorderStyle::Dialog);
    BorderIcons(ui::biSystemMenu);
    // The list gets what the two margins, the button column and one gap leave of the width.
    const int w = 380, h = 320, listW = w - 2 * L::Margin - L::ButtonWidth - L::Gap;
    SetBounds(0, 0, w, h);
    Label2.SetBounds(L::Margin, L::Margin, listW, L::LabelHeight);
    edtDeviceName.SetBounds(L::Margin, L::Margin + L::LabelHeight, listW, L::FieldHeight);
    const int y = L::Margin + L::LabelHeight + L::FieldHeight + L::Gap;
    Label1.SetBounds(L::Margin, y, listW, L::LabelHeight);
    lbDevices.SetBounds(L::Margin, y + L::LabelHeight, listW, h - y - L::LabelHeight - L::Margin);
    L::Column({&btnAdd, &btnDelete}, w - L::Margin - L::ButtonWidth, y + L::LabelHeight, L::ButtonWidth,
              L::ButtonHeight);
    // The button's bottom edge is at h - Margin, level with that of the list.
    btnClose.SetBounds(w - L::Margin - L::ButtonWidth, h - L::Margin - L::ButtonHeight, L::ButtonWidth,
                       L::ButtonHeight);
}

// Takes the OnChange handler away while the text is set, so that loading a name cannot run Rename,
// which would set Changed and write the name back to the control. The explicit nullptr is needed
// because a moved-from handler has no guaranteed state.
void TfmDevice::SetTextQuietly(const std::string& text) {
    auto h = std::move(edtDeviceName.OnChange);
    edtDeviceName.OnChange = nullptr;
    edtDeviceName.Text(text);
    edtDeviceName.OnChange = std::move(h);
}

// The control gives number and name for its current device only, so the loop makes the devices
// current one by one. The index read beforehand is put back at the end, and OnClick stays detached
// until the row is selected, so that filling does not count as a user's choice.
void TfmDevice::FillListQuietly() {
    auto h = std::move(lbDevices.OnClick);
    lbDevices.OnClick = nullptr;
    lbDevices.Items().Clear();
    const int current = Control->Get_CurrentDeviceIndex();
    const int count = Control->Get_DeviceCount();
    for (int i = 0; i < count; ++i) {
        Control->Set_CurrentDeviceIndex(i);
        const int number = Control->Get_CurrentDeviceNumber();
        // The device number travels with the row as its object; lbDevicesClick selects the device
        // by it.
        lbDevices.Items().AddObject(DeviceListText(number, Control->Get_CurrentDeviceName()), number);
    }
    lbDevices.ItemIndex(current);
    Control->Set_CurrentDeviceIndex(current);
    lbDevices.OnClick = std::move(h);
}

void TfmDevice::ReadAll() {
    FillListQuietly();
    // Read after the list is filled, when the user's current device is current again.
    SetTextQuietly(Control->Get_CurrentDeviceName());
}

void TfmDevice::ShowError() {
    ui::Application::instance().MessageBox(Control->Get_ResultDescription(), Caption(), ui::MB_OK | ui::MB_ICONERROR);
}

void TfmDevice::btnAddClick(ui::Object&) {
    if (Control->AddDevice() == 0) Changed = true;
    else ShowError();
    ReadAll();
}

void TfmDevice::btnDeleteClick(ui::Object&) {
    if (Control->DeleteDevice() == 0) Changed = true;
    else ShowError();
    ReadAll();
}

void TfmDevice::lbDevicesClick(ui::Object&) {
    const int i = lbDevices.ItemIndex();
    if (i < 0) return;
    // Choosing a row counts as a change, even if no name is edited.
    Changed = true;
    Control->Set_CurrentDeviceNumber(static_cast<std::int32_t>(lbDevices.Items().Objects(i)));
    SetTextQuietly(Control->Get_CurrentDeviceName());
}

// Writes the field to the control and reads the name back, so the row shows what the control
// holds. Old and new text are not compared: leaving the field or pressing Return sets Changed as
// well. With no row selected only the control is updated.
void TfmDevice::Rename() {
    Changed = true;
    Control->Set_CurrentDeviceName(edtDeviceName.Text());
    const int i = lbDevices.ItemIndex();
    if (i >= 0)
        lbDevices.Items().Put(i, DeviceListText(Control->Get_CurrentDeviceNumber(), Control->Get_CurrentDeviceName()));
}

void TfmDevice::edtDeviceNameChange(ui::Object&) { Rename(); }
void TfmDevice::edtDeviceNameExit(ui::Object&) { Rename(); }

void TfmDevice::edtDeviceNameKeyDown(ui::Object&, int& Key, ui::ShiftState) {
    if (Key == ui::vk::Return) Rename();
}

void TfmDevice::edtDeviceNameKeyPress(ui::Object&, char32_t& Key) {
    // Return has been dealt with in the key-down handlers; zeroing the character drops it here,
    // for the name field and the list alike.
    if (Key == U'\r') Key = 0;
}

// EditDevices ignores the modal result, so mrOk here and mrCancel elsewhere both just close the
// form.
void TfmDevice::lbDevicesDblClick(ui::Object&) { ModalResult(ui::mrOk); }

void TfmDevice::lbDevicesKeyDown(ui::Object&, int& Key, ui::ShiftState) {
    // The popup menu's shortcuts work in the list without opening the menu.
    if (Key == ui::vk::Insert) mitIns.Click();
    else if (Key == ui::vk::Delete) mitDel.Click();
    else if (Key == ui::vk::Return) ModalResult(ui::mrCancel);
}

bool EditDevices(ui::Form* owner, IScaner54& control) {
    auto f = ui::Application::create<TfmDevice>();
    // Must be set before ReadAll and before any handler runs, as they use the pointer without a
    // check.
    f->Control = &control;
    ui::Application& app = ui::Application::instance();
    f->SetBounds((app.ScreenWidth() - f->Width()) / 2, (app.ScreenHeight() - f->Height()) / 2, f->Width(),
                 f->Height());
    f->ReadAll();
    f->ShowModal();
    // Edits are already in the control by now; closing the form does not take them back.
    return f->Changed;
}

}  // namespace lomvex
