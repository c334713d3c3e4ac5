/*
 * Runs the device test window, which shows the scanner driver's settings and writes each change
 * straight back to it. Seven parameters share one table, rows_, that ties a list, a code field and
 * up-down steps to a getter and a setter of TScanerX. User actions on the driver go through Act,
 * which performs the change and then rereads everything with UpdateAll, so the window shows what
 * the driver holds rather than what was typed. Failures end up as text in the result fields
 * instead of leaving the handler. Scaner has to be set before any of this has an effect.
 */
#include "scanner_link/fmuLgDev.h"

#include <charconv>

#include "platform/text/format.h"
#include "platform/ui/layout.h"
#include "scanner_link/cuUtils.h"
#include "scanner_link/fmuMain.h"

namespace {

std::vector<TComboItem> Ports() {
    std::vector<TComboItem> v;
    for (int i = 1; i <= 32; ++i) v.push_back({"COM " + std::to_string(i), i});
    return v;
}


}  // namespace

// Accepts the text only if from_chars consumes all of it. "-5" gives -5, while "", "12a", " 7",
// "+5" and numbers too large for an int throw the not-an-integer message.
int StrToIntOrError(const std::string& text) {
    int v = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || p != end) throw std::runtime_error(text::NotAnIntegerText(text));
    return v;
}

TfmDevices::TfmDevices() : ui::Form("fmDevices") {
    Caption("Тест свойств устройств");
    GroupBox1.Caption("Список логических устройств:");
    GroupBox2.Caption("Параметры активного устройства :");
    GroupBox3.Caption("Команды:");
    // Indexes count from 0, so here the list position is the value itself; numbers count from 1,
    // so there position 4 means number 5.
    for (int i = 0; i <= 98; ++i) cbDeviceIndex.Items().Add(std::to_string(i));
    for (int i = 1; i <= 99; ++i) cbDeviceNumber.Items().Add(std::to_string(i));
    edtDeviceCount.ReadOnly(true);
    edtDeviceName.MaxLength(24);
    chkDeviceEnabled.Caption("Устройство включено");
    btnAdd.Caption("Добавить");
    btnDelete.Caption("Удалить");
    btnClose.Caption("Закрыть");
    edtResultCode.ReadOnly(true);
    edtResultDescription.ReadOnly(true);

    using S = TScanerX;
    // Each item pairs the text shown with the code the driver takes, and the codes are not always
    // consecutive: picking "9600" writes 7. The order of the rows must match the captions array in
    // Layout.
    rows_ = {
        {&cboPortNumber, &edtPortNumber, &udPortNumber, Ports(), &S::GetPortNumber, &S::SetPortNumber},
        {&cboBaudRate, &edtBaudRate, &udBaudRate,
         {{"300", 1}, {"600", 2}, {"1200", 3}, {"2400", 4}, {"4800", 5}, {"9600", 7}, {"14400", 9}, {"19200", 10},
          {"38400", 12}},
         &S::GetBaudRate, &S::SetBaudRate},
        {&cboParity, &edtParity, &udParity,
         {{"Нет", 0}, {"Нечетность", 1}, {"Четность", 2}, {"Установлен", 3}, {"Сброшен", 4}}, &S::GetParity,
         &S::SetParity},
        {&cboDataBits, &edtDataBits, &udDataBits, {{"7", 3}, {"8", 4}}, &S::GetDataBits, &S::SetDataBits},
        {&cboStopBits, &edtStopBits, &udStopBits, {{"1", 0}, {"2", 2}}, &S::GetStopBits, &S::SetStopBits},
        {&cboStopFlag, &edtStopFlag, &udStopFlag,
         {{"CR (0DH)", 0}, {"LF (0AH)", 1}, {"CR/LF (0D0AH)", 2}, {"Space (20H)", 3}, {"Tab (09H)", 4},
          {"Esc (1BH)", 5}, {"Ctrl-C (03H)", 6}},
         &S::GetStopFlag, &S::SetStopFlag},
        {&cboModelID, &edtModelID, &udModelID,
         {{"Сканер штрих-кода", 0}, {"Считыватель магнитных карт", 1}, {"Ресторанная клавиатура (OT-201)", 5}},
         &S::GetModel, &S::SetModel},
    };
    for (ParamRow& r : rows_) {
        r.Steps->Min(-32768);
        r.Steps->Max(32767);
        // The handlers keep a reference to the row itself, so rows_ must not be refilled or
        // resized once they are attached.
        r.List->OnChange = [this, &r](ui::Object&) { ParamListChange(r); };
        r.Code->OnExit = [this, &r](ui::Object&) { ParamEditExit(r); };
        r.Code->OnKeyDown = ui::method(this, &TfmDevices::EditorKeyDown);
        r.Code->OnKeyPress = ui::method(this, &TfmDevices::EditorKeyPress);
        r.Steps->OnClick = [this, &r](ui::Object&, ui::UDBtnType) { ParamUpDownClick(r); };
    }
    // Layout walks rows_ to place the controls, so the table has to be complete by now.
    Layout();
    edtDeviceName.OnExit = ui::method(this, &TfmDevices::edtDeviceNameExit);
    edtDeviceName.OnKeyDown = ui::method(this, &TfmDevices::EditorKeyDown);
    edtDeviceName.OnKeyPress = ui::method(this, &TfmDevices::EditorKeyPress);
    cbDeviceIndex.OnChange = ui::method(this, &TfmDevices::DeviceIndexClick);
    cbDeviceNumber.OnChange = ui::method(this, &TfmDevices::DeviceNumberClick);
    btnAdd.OnClick = ui::method(this, &TfmDevices::btnAddClick);
    btnDelete.OnClick = ui::method(this, &TfmDevices::btnDeleteClick);
    btnClose.OnClick = ui::method(this, &TfmDevices::btnCloseClick);
    chkDeviceEnabled.OnClick = ui::method(this, &TfmDevices::chkDeviceEnabledClick);
    OnCreate = ui::method(this, &TfmDevices::FormCreate);
}

void TfmDevices::Layout() {
    namespace L = ui::layout;
    BorderStyle(ui::BorderStyle::Dialog);
    const int w = 560, inner = w - 2 * L::Margin, h = L::FieldHeight, row = h + 6;
    // Centres the label on the height of a field and returns the x at which the field beside it
    // starts.
    const auto place = [](ui::Label& l, const char* caption, int x, int y, int width) {
        l.Caption(caption);
        l.AutoSize(false);
        l.SetBounds(x, y + (L::FieldHeight - L::LabelHeight) / 2, width, L::LabelHeight);
        return x + width + L::Gap / 2;
    };
    // The captions inside the group boxes are made here, one per field.
    const auto label = [&place](ui::Control& parent, const std::string& name, const char* caption, int x, int y,
                                int width) { return place(parent.make<ui::Label>(name), caption, x, y, width); };

    GroupBox1.SetBounds(L::Margin, L::Margin, inner, 15 + row + 10);
    int x = label(GroupBox1, "L_DeviceIndex", "Индекс:", 12, 22, 56);
    cbDeviceIndex.SetBounds(x, 22, 70, h);
    x = label(GroupBox1, "L_DeviceNumber", "Номер:", x + 70 + 3 * L::Gap, 22, 52);
    cbDeviceNumber.SetBounds(x, 22, 70, h);
    x = label(GroupBox1, "L_DeviceCount", "Общее кол-во:", x + 70 + 3 * L::Gap, 22, 100);
    edtDeviceCount.SetBounds(x, 22, 60, h);

    // One line per parameter: its list, its code and the steps of the code.
    const char* captions[] = {"Номер порта:", "Скорость:", "Чётность:", "Биты данных:", "Стоп-биты:", "Стоп-флаг:",
                              "Модель:"};
    const int labelW = 110, listW = 250, codeW = 70, stepW = 18;
    int y = 22;
    x = label(GroupBox2, "L_DeviceName", "Название:", 12, y, labelW);
    edtDeviceName.SetBounds(x, y, listW + L::Gap + codeW + stepW, h);
    y += row;
    // captions has seven entries for the seven rows; a row added to the table without a caption
    // would read past the end of the array.
    for (std::size_t i = 0; i < rows_.size(); ++i, y += row) {
        x = label(GroupBox2, "L_Param" + std::to_string(i), captions[i], 12, y, labelW);
        rows_[i].List->SetBounds(x, y, listW, h);
        rows_[i].List->DropDownCount(12);
        rows_[i].Code->SetBounds(x + listW + L::Gap, y, codeW, h);
        rows_[i].Steps->SetBounds(x + listW + L::Gap + codeW, y, stepW, h);
    }
    // The loop leaves y on the first free line: after the name and seven parameters that is 22 + 8
    // * row.
    chkDeviceEnabled.SetBounds(12, y, 250, h);
    GroupBox2.SetBounds(L::Margin, GroupBox1.Top() + GroupBox1.Height() + L::Gap, inner, y + row + 4);

    y = GroupBox2.Top() + GroupBox2.Height() + L::Gap;
    GroupBox3.SetBounds(L::Margin, y, inner, 15 + L::ButtonHeight + 14);
    L::Row({&btnAdd, &btnDelete, &btnClose}, 12, 22, 150, L::ButtonHeight);
    y += GroupBox3.Height() + L::Gap;
    x = place(L_ResultCode, "Результат:", L::Margin + 4, y, 90);
    edtResultCode.SetBounds(x, y, 70, h);
    x = place(L_ResultDescription, "Описание :", x + 70 + 2 * L::Gap, y, 80);
    edtResultDescription.SetBounds(x, y, w - L::Margin - x, h);
    // The height follows from the last line placed, so the window grows by itself when a parameter
    // row is added.
    SetBounds(0, 0, w, y + h + 2 * L::Margin);
}

// Fills the lists from the table and leaves them unselected. UpdateAll makes the selections, so it
// has to run after this.
void TfmDevices::FormCreate(ui::Object&) {
    for (ParamRow& r : rows_) {
        r.List->Items().Clear();
        for (const TComboItem& i : r.Items) r.List->Items().Add(i.Text);
        r.List->ItemIndex(-1);
    }
    // The forwarding mode would follow the model list's selection, but the
    // list has none yet; -1 would forward nothing at all from now on, so the
    // mode stays as it is.
    if (cboModelID.ItemIndex() >= 0) ScanForwardMode = cboModelID.ItemIndex() == 1 ? 1 : 0;
}

void TfmDevices::ShowError(const std::exception& e) {
    edtResultDescription.Text(e.what());
    // Only ECustomError brings a code of its own. For other exceptions the code field keeps what
    // the preceding refresh read from the driver.
    if (const auto* c = dynamic_cast<const ECustomError*>(&e)) edtResultCode.Text(std::to_string(c->Code()));
}

// Reads each setting in a step of its own, so one member that fails does not stop the others from
// being shown. The error text goes into the field concerned; steps given no field fail silently
// and leave their control as it was.
void TfmDevices::UpdateAll() {
    if (!Scaner) return;
    TScanerX& s = *Scaner;
    const auto step = [](ui::Edit* field, const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            if (field) field->Text(e.what());
        }
    };
    step(&edtResultDescription, [&] {
        edtResultCode.Text(std::to_string(s.GetResultCode()));
        edtResultDescription.Text(s.GetResultDescription());
    });
    step(&edtDeviceName, [&] { edtDeviceName.Text(s.GetCurrentDeviceName()); });
    step(nullptr, [&] { cbDeviceIndex.ItemIndex(s.GetCurrentDeviceIndex()); });
    // Number 1 sits at position 0, hence the minus one; DeviceNumberClick adds it back.
    step(nullptr, [&] { cbDeviceNumber.ItemIndex(s.GetCurrentDeviceNumber() - 1); });
    // A plain Checked could run the click handler, which would write the state back to the driver
    // and start another refresh from inside this one.
    step(nullptr, [&] { SetQuietly(chkDeviceEnabled, s.GetDeviceEnabled()); });
    step(&edtDeviceCount, [&] { edtDeviceCount.Text(std::to_string(s.GetDeviceCount())); });
    for (ParamRow& r : rows_) {
        step(r.Code, [&] {
            const int code = r.Read(s);
            // A code the table lacks leaves the list unselected while the code field still shows
            // the number. For the baud rate, 7 selects position 5 ("9600"), but 6 selects nothing.
            int item = -1;
            for (std::size_t i = 0; i < r.Items.size(); ++i)
                if (r.Items[i].Code == code) item = static_cast<int>(i);
            r.List->ItemIndex(item);
            r.Steps->Position(code);
            r.Code->Text(std::to_string(code));
        });
    }
}

// Runs one change on the driver and refreshes the window whether it worked or not, so a rejected
// value is replaced by the one in force. Without a scanner it does nothing, which lets the actions
// use Scaner unchecked.
void TfmDevices::Act(const std::function<void()>& action) {
    if (!Scaner) return;
    try {
        action();
    } catch (const std::exception& e) {
        // The refresh first, so that the driver's result code stays shown
        // beside the message.
        UpdateAll();
        ShowError(e);
        return;
    }
    UpdateAll();
}

void TfmDevices::DeviceIndexClick(ui::Object&) {
    // The whole window is reread afterwards, because the parameters shown belong to the current
    // device.
    Act([this] { Scaner->SetCurrentDeviceIndex(cbDeviceIndex.ItemIndex()); });
}
void TfmDevices::DeviceNumberClick(ui::Object&) {
    Act([this] { Scaner->SetCurrentDeviceNumber(cbDeviceNumber.ItemIndex() + 1); });
}
void TfmDevices::edtDeviceNameExit(ui::Object&) { Act([this] { Scaner->SetCurrentDeviceName(edtDeviceName.Text()); }); }
void TfmDevices::btnAddClick(ui::Object&) { Act([this] { Scaner->AddDevice(); }); }
void TfmDevices::btnDeleteClick(ui::Object&) { Act([this] { Scaner->DeleteDevice(); }); }
void TfmDevices::btnCloseClick(ui::Object&) { ModalResult(ui::mrCancel); }
void TfmDevices::chkDeviceEnabledClick(ui::Object&) {
    // The box already has its new state here; if the driver refuses, the refresh sets it back to
    // the state the driver reports.
    Act([this] { Scaner->SetDeviceEnabled(chkDeviceEnabled.Checked()); });
}

void TfmDevices::ParamListChange(ParamRow& row) {
    Act([&] {
        const int i = row.List->ItemIndex();
        // With nothing selected the index is -1; nothing is written then and only the refresh
        // takes place.
        if (i >= 0 && i < static_cast<int>(row.Items.size())) row.Write(*Scaner, row.Items[i].Code);
    });
}
// The text is converted inside the action, before Write is called: for "abc" nothing reaches the
// driver, the field returns to the driver's code and the message appears in the description.
void TfmDevices::ParamEditExit(ParamRow& row) { Act([&] { row.Write(*Scaner, StrToIntOrError(row.Code->Text())); }); }
void TfmDevices::ParamUpDownClick(ParamRow& row) { Act([&] { row.Write(*Scaner, row.Steps->Position()); }); }

// Return stores the field without leaving it, by calling the same handler as the exit event.
// Leaving the field later stores it once more.
void TfmDevices::EditorKeyDown(ui::Object& Sender, int& Key, ui::ShiftState) {
    if (Key != ui::vk::Return) return;
    if (&Sender == &edtDeviceName) {
        edtDeviceNameExit(Sender);
        return;
    }
    for (ParamRow& r : rows_)
        if (&Sender == r.Code) ParamEditExit(r);
}

void TfmDevices::EditorKeyPress(ui::Object&, char32_t& Key) {
    // Return was dealt with on key down, so its character is dropped here; Escape is dropped as
    // well and does nothing in these fields.
    if (Key == U'\r' || Key == U'\x1b') Key = 0;
}

void ShowDevicesTest(TScanerX& scaner, const ui::Font& font) {
    // Made for this opening and destroyed when it closes.
    ui::FormPtr<TfmDevices> w = ui::Application::create<TfmDevices>();
    // Set before UpdateAll, which returns at once while the pointer is null. The window only
    // borrows the scanner, which must outlive the modal run.
    w->Scaner = &scaner;
    w->Font() = font;
    w->UpdateAll();
    w->ShowModal();
}
