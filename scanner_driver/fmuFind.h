#pragma once
// The equipment search: every free port from COM1 to COM32 is opened with
// the current device's speed, data bits and parity, whatever arrives is
// shown per port, the three settings can be changed for all ports together
// and single ports switched off; OK stores the settings in the current
// device. Meanwhile every logical device is disabled, so that their ports
// are free.

#include "platform/ui/ui.h"
#include "scanner_driver/Scaner_TLB.h"
#include "scanner_driver/untPorts.h"
#include "scanner_driver/untUtils.h"

#include <vector>

namespace lomvex {

class TfmFind : public ui::Form {
public:
    explicit TfmFind(IScaner54& driver);
    ~TfmFind() override;

    // One row of lvPorts: its port's check box (captioned "COM" and the
    // number) and the data received so far.
    struct TPortRow {
        int Port = 0;
        ui::CheckBox* Check = nullptr;
        ui::Edit* Data = nullptr;
        std::string Text;
    };

    ui::Panel lvPorts{this, "lvPorts"};
    ui::Label lblPortColumn{&lvPorts, "lblPortColumn"};
    ui::Label lblDataColumn{&lvPorts, "lblDataColumn"};
    // Scrolls the rows when more ports opened than the list shows.
    ui::SpinButton sbPorts{&lvPorts, "sbPorts"};
    ui::Label lblData{this, "lblData"};
    ui::Edit edtData{this, "edtData"};
    ui::GroupBox gbParams{this, "gbParams"};
    ui::Label lblBaudRate{&gbParams, "lblBaudRate"};
    ui::ComboBox cbBaudRate{&gbParams, "cbBaudRate"};
    ui::Label lblDataBits{&gbParams, "lblDataBits"};
    ui::ComboBox cbDataBits{&gbParams, "cbDataBits"};
    ui::Label lblParity{&gbParams, "lblParity"};
    ui::ComboBox cbParity{&gbParams, "cbParity"};
    ui::Button btnClear{this, "btnClear"};
    ui::Button btnOK{this, "btnOK"};
    ui::Button btnCancel{this, "btnCancel"};

    // Step 3 of the search: the current device's settings on every port,
    // the ports opened, one checked row per open port.
    void StartSearch();
    // OK: the search's settings to the current device.
    void StoreParams();
    void CloseAll() { Ports_.CloseAll(); }

    const std::vector<TPortRow>& Rows() const { return Rows_; }
    TPortRow* RowOfPort(int port);
    const TSearchParams& Params() const { return Params_; }
    // The index of the first row in view; ScrollTo clamps it so the list
    // stays full.
    int TopRow() const { return TopRow_; }
    void ScrollTo(int top);
    static constexpr int VisibleRows = 8;

    void cbParamsChange(ui::Object& Sender);
    void btnClearClick(ui::Object& Sender);
    void RowCheckClick(TPortRow& row);

private:
    void Layout();
    void PortData(TPortList& list);
    void AddRow(int port);
    void WheelOver(ui::Control& c);

    int TopRow_ = 0;

    IScaner54& Driver_;
    TPortList Ports_;
    TSearchParams Params_;
    std::vector<TPortRow> Rows_;
    TListItems BaudRates_ = FillBaudRateList();
    TListItems DataBits_ = FillDataBitsList();
    TListItems Parities_ = FillParityList();
};

namespace fmuFind {
// Runs the search; true when the user closed it with OK. Every device gets
// its enabled state back and the current device stays current, also when
// the search or one of the devices fails; the first failure is raised then.
bool FindDevice(ui::Control* parent, IScaner54& driver);
}  // namespace fmuFind

}  // namespace lomvex
