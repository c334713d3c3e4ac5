/*
 * Listens on the serial ports and shows what arrives, so that a device's port and settings can be
 * found. FindDevice disables the logical devices, runs the dialog and restores them. StartSearch
 * copies the current device's settings, opens the ports and makes a row for each connected one;
 * incoming data then reaches PortData through Ports_.OnData. Changed settings go to the ports at
 * once, but to the driver only through StoreParams after OK.
 */
#include "scanner_driver/fmuFind.h"

#include "platform/ui/layout.h"

#include <algorithm>
#include <exception>

namespace lomvex {

namespace {

constexpr int kPortColumn = 70, kDataColumn = 335, kSpinWidth = 18;
constexpr int kRowHeight = ui::layout::FieldHeight + 2, kRowsTop = ui::layout::LabelHeight + 4;
constexpr int kRowsLeft = ui::layout::Margin / 2;
// Follows the row layout: left edge, port column, margin, data column and half a margin, so the
// spin button stands to the right of the data.
constexpr int kSpinLeft = kRowsLeft + kPortColumn + ui::layout::Margin + kDataColumn + ui::layout::Margin / 2;

// Items are added in the order of the code list, because the selected index is later turned back
// into a code with that same list.
void FillList(ui::ComboBox& box, const TListItems& items) {
    box.Style(ui::ComboBoxStyle::DropDownList);
    box.Items().Clear();
    for (const TListItem& i : items) box.Items().Add(i.Text);
}

}  // namespace

TfmFind::TfmFind(IScaner54& driver) : ui::Form("fmFind"), Driver_(driver) {
    Caption("Поиск оборудования");
    BorderStyle(ui::BorderStyle::Dialog);
    lblPortColumn.Caption("COM порт");
    lblDataColumn.Caption("Данные");
    lblData.Caption("Данные:");
    edtData.ReadOnly(true);
    gbParams.Caption("Параметры");
    lblBaudRate.Caption("Скорость:");
    lblDataBits.Caption("Бит в байте:");
    lblParity.Caption("Четность:");
    FillList(cbBaudRate, BaudRates_);
    FillList(cbDataBits, DataBits_);
    FillList(cbParity, Parities_);
    btnClear.Caption("Очистить");
    btnOK.Caption("OK");
    btnOK.ModalResult(ui::mrOk);
    btnOK.Default(true);
    btnCancel.Caption("Отмена");
    btnCancel.ModalResult(ui::mrCancel);
    btnCancel.Cancel(true);
    cbBaudRate.OnChange = ui::method(this, &TfmFind::cbParamsChange);
    cbDataBits.OnChange = ui::method(this, &TfmFind::cbParamsChange);
    cbParity.OnChange = ui::method(this, &TfmFind::cbParamsChange);
    btnClear.OnClick = ui::method(this, &TfmFind::btnClearClick);
    sbPorts.OnUpClick = [this](ui::Object&) { ScrollTo(TopRow_ - 1); };
    sbPorts.OnDownClick = [this](ui::Object&) { ScrollTo(TopRow_ + 1); };
    sbPorts.Visible(false);
    WheelOver(lvPorts);
    Ports_.OnData = [this](TPortList& list) { PortData(list); };
    Layout();
}

// The handler goes first, so that closing the ports cannot call PortData on a form being
// destroyed. Rows_ is declared after Ports_ and is therefore destroyed before it.
TfmFind::~TfmFind() {
    Ports_.OnData = nullptr;
    Ports_.CloseAll();
}

void TfmFind::Layout() {
    namespace L = ui::layout;
    const int listW = kSpinLeft + kSpinWidth + L::Margin / 2;
    lvPorts.BevelOuter(ui::BevelCut::Lowered);
    lvPorts.SetBounds(L::Margin, L::Margin, listW, kRowsTop + VisibleRows * kRowHeight + L::Margin);
    L::Cells({{&lblPortColumn, kPortColumn}, {&lblDataColumn, kDataColumn}}, kRowsLeft, 2, L::LabelHeight, L::Margin);
    L::Cells({{&sbPorts, kSpinWidth}}, kSpinLeft, kRowsTop, VisibleRows * kRowHeight - 2);
    int y = lvPorts.Top() + lvPorts.Height() + L::Gap;
    L::Fields(*this, {{&lblData, &edtData, listW - 70}}, L::Margin, y, 70);

    const int gx = lvPorts.Left() + listW + L::Gap, gw = 220;
    gbParams.SetBounds(gx, L::Margin, gw, 20 + 3 * (L::FieldHeight + L::Gap) + L::Margin);
    L::Fields(gbParams, {{&lblBaudRate, &cbBaudRate, 100}, {&lblDataBits, &cbDataBits, 100}, {&lblParity, &cbParity, 100}},
              L::Margin, 20, 95);
    SetBounds(0, 0, gx + gw + L::Margin, y + L::FieldHeight + 2 * L::Gap + L::ButtonHeight + L::Margin);
    L::ButtonsBottomRight(*this, {&btnClear, &btnOK, &btnCancel});
}

void TfmFind::AddRow(int port) {
    TPortRow row;
    row.Port = port;
    row.Check = &lvPorts.make<ui::CheckBox>("chkPort" + std::to_string(port));
    row.Data = &lvPorts.make<ui::Edit>("edtPort" + std::to_string(port));
    row.Check->Caption("COM" + std::to_string(port));
    // Checked before StartSearch attaches OnClick, so this does not run RowCheckClick.
    row.Check->Checked(true);
    row.Data->ReadOnly(true);
    WheelOver(*row.Check);
    WheelOver(*row.Data);
    Rows_.push_back(row);
}

// Needed on the panel and on the row controls, since these cover it. One wheel event moves the
// list by one row, whatever the size of delta.
void TfmFind::WheelOver(ui::Control& c) {
    c.OnMouseWheel = [this](ui::Object&, ui::ShiftState, int delta, ui::Point, bool& handled) {
        ScrollTo(TopRow_ + (delta < 0 ? 1 : -1));
        handled = true;
    };
}

void TfmFind::ScrollTo(int top) {
    namespace L = ui::layout;
    const int count = static_cast<int>(Rows_.size());
    // With 12 rows the last valid top is 4, so ScrollTo(9) shows rows 4 to 11. The inner max keeps
    // the upper bound at 0 when there are fewer than eight rows, as std::clamp needs bounds in
    // order.
    TopRow_ = std::clamp(top, 0, std::max(0, count - VisibleRows));
    // Only the rows in view stand in the list, one under the other.
    for (int i = 0; i < count; ++i) {
        const bool shown = i >= TopRow_ && i < TopRow_ + VisibleRows;
        TPortRow& r = Rows_[static_cast<std::size_t>(i)];
        if (shown)
            L::Cells({{r.Check, kPortColumn}, {r.Data, kDataColumn}}, kRowsLeft, kRowsTop + (i - TopRow_) * kRowHeight,
                     L::FieldHeight, L::Margin);
        r.Check->Visible(shown);
        r.Data->Visible(shown);
    }
    sbPorts.Visible(count > VisibleRows);
}

// Returns a pointer into Rows_, valid until the vector grows; null when the port has no row.
TfmFind::TPortRow* TfmFind::RowOfPort(int port) {
    for (TPortRow& r : Rows_)
        if (r.Port == port) return &r;
    return nullptr;
}

// The settings must be known before the ports open, and the ports must be open before the rows are
// made, because a port that did not connect gets no row.
void TfmFind::StartSearch() {
    Params_.Parity = Driver_.Get_Parity();
    Params_.BaudRate = Driver_.Get_BaudRate();
    Params_.DataBits = Driver_.Get_DataBits();
    Ports_.SetParams(Params_);
    Ports_.OpenAll();
    Rows_.reserve(static_cast<std::size_t>(Ports_.Count()));
    for (int i = 0; i < Ports_.Count(); ++i)
        if (Ports_.GetItem(i).Connected()) AddRow(Ports_.GetItem(i).PortNumber());
    // Handlers only once the rows stand (a vector that grows would move them).
    for (TPortRow& r : Rows_) r.Check->OnClick = [this, port = r.Port](ui::Object&) { RowCheckClick(*RowOfPort(port)); };
    ScrollTo(0);
    cbBaudRate.ItemIndex(IndexOfObject(BaudRates_, Params_.BaudRate));
    cbDataBits.ItemIndex(IndexOfObject(DataBits_, Params_.DataBits));
    cbParity.ItemIndex(IndexOfObject(Parities_, Params_.Parity));
}

// Writes to whichever device is current, so the caller must have the right one selected.
void TfmFind::StoreParams() {
    Driver_.Set_Parity(Params_.Parity);
    Driver_.Set_BaudRate(Params_.BaudRate);
    Driver_.Set_DataBits(Params_.DataBits);
}

void TfmFind::PortData(TPortList& list) {
    TPortRow* row = RowOfPort(list.LastPort);
    // Data from a port without a row is dropped.
    if (!row) return;
    // Text gathers everything received since the last clearing; both edits show it whole, so
    // edtData switches to the port that received last.
    row->Text += list.LastData;
    row->Data->Text(row->Text);
    edtData.Text(row->Text);
    // The row that receives comes into view, as a focused list row does.
    const int index = static_cast<int>(row - Rows_.data());
    if (index < TopRow_) ScrollTo(index);
    // Scrolls just far enough: with top row 0 and index 9 the new top is 2, which makes row 9 the
    // last one in view.
    if (index >= TopRow_ + VisibleRows) ScrollTo(index - VisibleRows + 1);
    ActiveControl(row->Check);
}

// Serves all three boxes: it rereads each of them and passes the complete set to the ports.
void TfmFind::cbParamsChange(ui::Object&) {
    // An item left unselected keeps its setting.
    auto code = [](const TListItems& items, const ui::ComboBox& box, std::int32_t old) {
        std::int32_t c = SelectedItemCode(items, box.ItemIndex());
        return c < 0 ? old : c;
    };
    Params_.BaudRate = code(BaudRates_, cbBaudRate, Params_.BaudRate);
    Params_.DataBits = code(DataBits_, cbDataBits, Params_.DataBits);
    Params_.Parity = code(Parities_, cbParity, Params_.Parity);
    Ports_.SetParams(Params_);
}

void TfmFind::RowCheckClick(TPortRow& row) {
    edtData.Text(row.Text);
    // Items are counted from 0 and ports from 1, so COM3 is item 2.
    TComm& port = Ports_.GetItem(row.Port - 1);
    // A checked port that is already connected is left alone; unchecking closes the port but keeps
    // its row and text.
    if (row.Check->Checked() && !port.Connected()) {
        port.OpenPurged();
    } else if (!row.Check->Checked()) {
        port.Close();
    }
}

void TfmFind::btnClearClick(ui::Object&) {
    for (TPortRow& r : Rows_) {
        // The stored text must go along with the edit's, or the next data would be appended to it
        // and bring the old text back.
        r.Text.clear();
        r.Data->Text("");
    }
    edtData.Text("");
}

namespace fmuFind {

bool FindDevice(ui::Control* parent, IScaner54& driver) {
    // Created before any device is disabled, so a failure here leaves the devices as they were.
    ui::FormPtr<TfmFind> dialog = ui::Application::create<TfmFind>(driver);
    (void)parent;   // the host places a modal dialog over the active window
    std::exception_ptr failure;
    bool ok = false;
    const std::int32_t current = driver.Get_CurrentDeviceIndex();
    // Grows with the loop and thus records how far it got. If disabling device 1 of three fails,
    // there are two entries: devices 0 and 1 are restored, and device 2 was never touched.
    std::vector<bool> enabled;
    try {
        const std::int32_t count = driver.Get_DeviceCount();
        for (std::int32_t i = 0; i < count; ++i) {
            driver.Set_CurrentDeviceIndex(i);
            // The state is saved before the device is disabled, so a device that fails while being
            // disabled is restored too.
            enabled.push_back(driver.Get_DeviceEnabled());
            driver.Set_DeviceEnabled(false);
        }
        // The loop leaves the last device current; StartSearch and StoreParams need the user's
        // one.
        driver.Set_CurrentDeviceIndex(current);
        dialog->StartSearch();
        ok = dialog->ShowModal() == ui::mrOk;
        if (ok) dialog->StoreParams();
    } catch (...) {
        failure = std::current_exception();
        ok = false;
    }
    // The search has to release its ports before the devices are enabled again and may want them.
    dialog->CloseAll();
    // Every device is given back its state, whatever failed before or here.
    for (std::size_t i = 0; i < enabled.size(); ++i) {
        // A try block per device lets the loop go on after a failure; only the first failure is
        // kept.
        try {
            driver.Set_CurrentDeviceIndex(static_cast<std::int32_t>(i));
            driver.Set_DeviceEnabled(enabled[i]);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    try {
        driver.Set_CurrentDeviceIndex(current);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    // The dialog is gone before the failure is raised to the caller.
    dialog.reset();
    if (failure) std::rethrow_exception(failure);
    return ok;
}

}  // namespace fmuFind

}  // namespace lomvex
