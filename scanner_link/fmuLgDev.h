#pragma once
// The device test window "Тест свойств устройств": the driver's logical
// devices chosen by index or number, added and deleted, and every parameter
// of the current device set by its list, by its code or by stepping the
// code. Every action is followed by a full refresh; while the window exists
// the errors of its actions are shown in its result fields, not in a box.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "scanner_link/ScanerX.h"

struct TComboItem {
    std::string Text;
    int Code;
};

class TfmDevices : public ui::Form {
public:
    TfmDevices();

    ui::GroupBox GroupBox1{this, "GroupBox1"};
    ui::ComboBox cbDeviceIndex{&GroupBox1, "cbDeviceIndex"};
    ui::ComboBox cbDeviceNumber{&GroupBox1, "cbDeviceNumber"};
    ui::Edit edtDeviceCount{&GroupBox1, "edtDeviceCount"};
    ui::GroupBox GroupBox2{this, "GroupBox2"};
    ui::Edit edtDeviceName{&GroupBox2, "edtDeviceName"};
    ui::ComboBox cboPortNumber{&GroupBox2, "cboPortNumber"};
    ui::Edit edtPortNumber{&GroupBox2, "edtPortNumber"};
    ui::UpDown udPortNumber{&GroupBox2, "udPortNumber"};
    ui::ComboBox cboBaudRate{&GroupBox2, "cboBaudRate"};
    ui::Edit edtBaudRate{&GroupBox2, "edtBaudRate"};
    ui::UpDown udBaudRate{&GroupBox2, "udBaudRate"};
    ui::ComboBox cboParity{&GroupBox2, "cboParity"};
    ui::Edit edtParity{&GroupBox2, "edtParity"};
    ui::UpDown udParity{&GroupBox2, "udParity"};
    ui::ComboBox cboDataBits{&GroupBox2, "cboDataBits"};
    ui::Edit edtDataBits{&GroupBox2, "edtDataBits"};
    ui::UpDown udDataBits{&GroupBox2, "udDataBits"};
    ui::ComboBox cboStopBits{&GroupBox2, "cboStopBits"};
    ui::Edit edtStopBits{&GroupBox2, "edtStopBits"};
    ui::UpDown udStopBits{&GroupBox2, "udStopBits"};
    ui::ComboBox cboStopFlag{&GroupBox2, "cboStopFlag"};
    ui::Edit edtStopFlag{&GroupBox2, "edtStopFlag"};
    ui::UpDown udStopFlag{&GroupBox2, "udStopFlag"};
    ui::ComboBox cboModelID{&GroupBox2, "cboModelID"};
    ui::Edit edtModelID{&GroupBox2, "edtModelID"};
    ui::UpDown udModelID{&GroupBox2, "udModelID"};
    ui::CheckBox chkDeviceEnabled{&GroupBox2, "chkDeviceEnabled"};
    ui::GroupBox GroupBox3{this, "GroupBox3"};
    ui::Button btnAdd{&GroupBox3, "btnAdd"};
    ui::Button btnDelete{&GroupBox3, "btnDelete"};
    ui::Button btnClose{&GroupBox3, "btnClose"};
    ui::Edit edtResultCode{this, "edtResultCode"};
    ui::Edit edtResultDescription{this, "edtResultDescription"};
    ui::Label L_ResultCode{this, "L_ResultCode"};
    ui::Label L_ResultDescription{this, "L_ResultDescription"};

    // The wrapper the window works on (the scanner window's).
    TScanerX* Scaner = nullptr;

    void FormCreate(ui::Object& Sender);
    void UpdateAll();
    void DeviceIndexClick(ui::Object& Sender);
    void DeviceNumberClick(ui::Object& Sender);
    void edtDeviceNameExit(ui::Object& Sender);
    void btnAddClick(ui::Object& Sender);
    void btnDeleteClick(ui::Object& Sender);
    void btnCloseClick(ui::Object& Sender);
    void chkDeviceEnabledClick(ui::Object& Sender);
    void EditorKeyDown(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void EditorKeyPress(ui::Object& Sender, char32_t& Key);

    // One parameter row: its list, edit and up-down control and how the
    // driver reads and writes its code.
    struct ParamRow {
        ui::ComboBox* List;
        ui::Edit* Code;
        ui::UpDown* Steps;
        std::vector<TComboItem> Items;
        std::function<int(TScanerX&)> Read;
        std::function<void(TScanerX&, int)> Write;
    };
    std::vector<ParamRow>& Rows() { return rows_; }
    // The three handlers of a row.
    void ParamListChange(ParamRow& row);
    void ParamEditExit(ParamRow& row);
    void ParamUpDownClick(ParamRow& row);

private:
    void Layout();
    // Runs an action, then the refresh; its failure goes to the result fields.
    void Act(const std::function<void()>& action);
    void ShowError(const std::exception& e);
    std::vector<ParamRow> rows_;
};

// Opens the window modally on the wrapper, in the given font.
void ShowDevicesTest(TScanerX& scaner, const ui::Font& font);

// The text as an integer; otherwise the conversion error of the typed text.
int StrToIntOrError(const std::string& text);
