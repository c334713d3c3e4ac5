#pragma once
// The control's property page "Сканер штрих-кода": the current device, its
// model and serial parameters, the device switch, the library's switches,
// the device editor, the equipment search, the about box and the extra
// parameters. Every change is written to the control at once, through its
// automation interface, so the page's work is logged like any client's.
// While the page is open it is the control's link client: device reads
// reach it as notifications and leave the queue.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ui.h"
#include "scanner_driver/Scaner_TLB.h"
#include "scanner_driver/fmuParams.h"
#include "scanner_driver/untAxCtrl.h"
#include "scanner_driver/untUtils.h"

namespace lomvex {

class TfmPage;

// The page's client object: the control notifies it of every device read.
class TPageEvents : public TNativeObject, public IPageEvent {
public:
    explicit TPageEvents(TfmPage* page) : page_(page) {}
    automation::HResult Connect(automation::ObjectPtr) override { return automation::hr::S_OK; }
    automation::HResult Notify(const std::string& text) override;
    automation::HResult Disconnect() override { return automation::hr::S_OK; }
    void* query_interface(std::string_view iid) override;
    void Forget() { page_ = nullptr; }

private:
    TfmPage* page_;
};

class TfmPage : public TPropertyPage {
public:
    explicit TfmPage(ui::Control* parent);
    ~TfmPage() override;

    ui::Label Label1{this, "Label1"};
    ui::ComboBox cbDevices{this, "cbDevices"};
    ui::Button btnDevices{this, "btnDevices"};
    ui::CheckBox chbDeviceEnabled{this, "chbDeviceEnabled"};
    ui::Label lblModel{this, "lblModel"};
    ui::ComboBox cbModel{this, "cbModel"};
    ui::Label lblPortNumber{this, "lblPortNumber"};
    ui::ComboBox cbPortNumber{this, "cbPortNumber"};
    ui::Label lblBaudRate{this, "lblBaudRate"};
    ui::ComboBox cbBaudRate{this, "cbBaudRate"};
    ui::Label lblParity{this, "lblParity"};
    ui::ComboBox cbParity{this, "cbParity"};
    ui::Label lblDataBits{this, "lblDataBits"};
    ui::ComboBox cbDataBits{this, "cbDataBits"};
    ui::Label lblStopBits{this, "lblStopBits"};
    ui::ComboBox cbStopBits{this, "cbStopBits"};
    ui::Label lblStopFlag{this, "lblStopFlag"};
    ui::ComboBox cbStopFlag{this, "cbStopFlag"};
    ui::Label lblStopFlagText{this, "lblStopFlagText"};
    ui::Edit edtStopFlagText{this, "edtStopFlagText"};
    ui::Label lblTrackCount{this, "lblTrackCount"};
    ui::Edit edtTrackCount{this, "edtTrackCount"};
    ui::UpDown udTrackCount{this, "udTrackCount"};
    ui::Label lblValidTime{this, "lblValidTime"};
    ui::Edit edtValidTime{this, "edtValidTime"};
    ui::CheckBox chbCheckActive{this, "chbCheckActive"};
    ui::CheckBox chbOldVersion{this, "chbOldVersion"};
    ui::Button btnParams{this, "btnParams"};
    ui::Label Label7{this, "Label7"};
    ui::Edit edtResult{this, "edtResult"};
    ui::Button btnAbout{this, "btnAbout"};
    ui::Button btnFindDevice{this, "btnFindDevice"};
    ui::Button btnClear{this, "btnClear"};

    // TPropertyPage
    void UpdatePropertyPage() override;
    void UpdateObject() override {}
    void PageShow() override { FormShow(*this); }
    void PageClose() override { Disconnect(); }

    void ReadAll();
    void ShowNotification(const std::string& text);
    void FormShow(ui::Object& Sender);
    void Disconnect();

    void cbDevicesChange(ui::Object& Sender);
    void cbModelChange(ui::Object& Sender);
    void cbPortNumberChange(ui::Object& Sender);
    void cbBaudRateChange(ui::Object& Sender);
    void cbParityChange(ui::Object& Sender);
    void cbDataBitsChange(ui::Object& Sender);
    void cbStopBitsChange(ui::Object& Sender);
    void cbStopFlagChange(ui::Object& Sender);
    void edtStopFlagTextChange(ui::Object& Sender);
    void udTrackCountClick(ui::Object& Sender, ui::UDBtnType Button);
    void edtValidTimeKeyPress(ui::Object& Sender, char32_t& Key);
    void edtValidTimeChange(ui::Object& Sender);
    void chbDeviceEnabledClick(ui::Object& Sender);
    void chbCheckActiveClick(ui::Object& Sender);
    void chbOldVersionClick(ui::Object& Sender);
    void btnDevicesClick(ui::Object& Sender);
    void btnFindDeviceClick(ui::Object& Sender);
    void btnAboutClick(ui::Object& Sender);
    void btnClearClick(ui::Object& Sender);
    void btnParamsClick(ui::Object& Sender);

    // The control's interface; raises when the page has no control.
    IScaner54& GetControl();
    // The extra parameters dialog, made on first use.
    TfmParams& GetParamsDialog();

private:
    void Layout();
    void ShowResult();
    void FillDeviceList();
    void ShowModelFields();
    void ShowStopFlagText();
    void SetControlsEnabled(bool enabled);
    // Writes the selected code of a list; a value the control refuses is
    // shown again as the control holds it before the error goes on.
    void WriteCode(ui::ComboBox& box, const TListItems& items, const std::function<std::int32_t()>& read,
                   const std::function<void(std::int32_t)>& write);
    void ShowCode(ui::ComboBox& box, const TListItems& items, std::int32_t code);
    void AfterDialog(bool changed);

    TListItems Models_, Ports_, Bauds_, Parities_, DataBits_, StopBits_, StopFlags_;
    IScaner54* Control_ = nullptr;
    automation::ObjectPtr ControlObject_;
    IPageEvent* PageEvent_ = nullptr;
    automation::Ptr<TPageEvents> Events_;
    bool SavedAutoDisable_ = false, SavedDataEventEnabled_ = true;
    int Refreshes_ = 0, Showings_ = 0;
    ui::FormPtr<TfmParams> Params_;
};

// "№ %d %s" up to 9, "№%d %s" from 10 on.
std::string DeviceItemText(int number, const std::string& name);

// The page's class object, as the library's module serves it.
automation::ObjectPtr MakePageClass();

}  // namespace lomvex
