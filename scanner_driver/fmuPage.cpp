/*
 * Shows and edits a barcode scanner's settings on a property page that works directly on the
 * control. GetControl links the page to its control on first use, and the handlers reach the
 * control through it. UpdatePropertyPage takes over two control settings while the page is
 * connected and calls ReadAll, which copies the control's state into the fields; a change handler
 * then writes its own value back. Disconnect, run by PageClose or the destructor, returns the two
 * settings before it drops the links.
 */
#include "scanner_driver/fmuPage.h"

#include <cstdio>

#include "platform/automation/error.h"
#include "platform/text/format.h"
#include "platform/ui/layout.h"
#include "scanner_driver/fmuAbout.h"
#include "scanner_driver/fmuDevice.h"
#include "scanner_driver/fmuFind.h"

namespace lomvex {

// The extra space lines up one-digit numbers with two-digit ones: 7 gives "№ 7 " and 12 gives "№12
// " before the name.
std::string DeviceItemText(int number, const std::string& name) {
    // The longest prefix fits: with № as three UTF-8 bytes, two spaces, eleven characters for the
    // lowest int and the final null, it needs 17 bytes.
    char buf[24];
    std::snprintf(buf, sizeof buf, number <= 9 ? "№ %d " : "№%d ", number);
    return buf + name;
}

automation::HResult TPageEvents::Notify(const std::string& text) {
    // After Forget there is no page: a late notification is dropped and still answered with
    // success.
    if (page_) page_->ShowNotification(text);
    return automation::hr::S_OK;
}

void* TPageEvents::query_interface(std::string_view iid) {
    // The cast matters: the class has two bases, and the void pointer must hold the address of the
    // IPageEvent part, not that of the whole object.
    return iid == IID_IPageEvent ? static_cast<IPageEvent*>(this) : nullptr;
}

namespace {

void Fill(ui::ComboBox& box, const TListItems& items) {
    box.Style(ui::ComboBoxStyle::DropDownList);
    box.Items().Clear();
    // Items keep the order of the list, so a position in the box is also a position in the list;
    // ShowCode and WriteCode rely on this.
    for (const TListItem& i : items) box.Items().AddObject(i.Text, i.Code);
}

// Runs a change of one control with its handler switched off.
template <class C, class B, class H>
void Quietly(C& control, H B::*handler, const std::function<void()>& f) {
    auto h = std::move(control.*handler);
    // A moved-from handler need not be empty (std::function leaves its state unspecified), so it
    // is cleared explicitly before f runs.
    control.*handler = nullptr;
    f();
    control.*handler = std::move(h);
}

}  // namespace

TfmPage::TfmPage(ui::Control* parent) : TPropertyPage(parent, "fmPage") {
    Title("Сканер штрих-кода");
    // The numbers are the control's model codes, not positions: the fourth entry has position 3
    // but code 6, the one ShowModelFields tests for.
    Models_ = {{"Сканер штрих-кода", 0},
               {"Считыватель магнитных карт", 1},
               {"Ресторанная клавиатура (OT-201)", 5},
               {"Cчитыватель магнитных карт USB NCR", 6}};
    Ports_ = FillPortList();
    Bauds_ = FillBaudRateList();
    Parities_ = FillParityList();
    DataBits_ = FillDataBitsList();
    StopBits_ = {{"1 бит", 0}, {"2 бита", 2}};
    StopFlags_ = {{"CR (0DH)", 0},   {"LF (0AH)", 1},     {"CR/LF (0D0AH)", 2}, {"Space (20H)", 3},
                  {"Tab (09H)", 4},  {"Esc (1BH)", 5},    {"Ctrl-C (03H)", 6},  {"Указанный", 7}};

    Label1.Caption("Текущее устройство  ");
    cbDevices.Style(ui::ComboBoxStyle::DropDownList);
    btnDevices.Caption("±");
    btnDevices.Hint("Редактировать список устройств");
    btnDevices.ShowHint(true);
    chbDeviceEnabled.Caption("Устройство включено");
    lblModel.Caption("Модель:");
    lblPortNumber.Caption("Порт:");
    lblBaudRate.Caption("Скорость:");
    lblParity.Caption("Четность:");
    lblDataBits.Caption("Бит в байте:");
    lblStopBits.Caption("Стоп битов:");
    lblStopFlag.Caption("Стоп-флаг:");
    lblStopFlagText.Caption("Стоп-флаг:");
    lblTrackCount.Caption("Треков:");
    lblValidTime.Caption("Время, мс.:");
    chbCheckActive.Caption("Отслеживать активность приложения");
    chbOldVersion.Caption("Совместимость со старой версией");
    btnParams.Caption("Параметры...");
    Label7.Caption("Результат:");
    edtResult.ReadOnly(true);
    btnAbout.Caption("О программе...");
    btnFindDevice.Caption("Поиск...");
    btnClear.Caption("Очистить");
    edtTrackCount.ReadOnly(true);
    udTrackCount.Min(0);
    udTrackCount.Max(100);
    udTrackCount.Associate(&edtTrackCount);
    Fill(cbModel, Models_);
    Fill(cbPortNumber, Ports_);
    Fill(cbBaudRate, Bauds_);
    Fill(cbParity, Parities_);
    Fill(cbDataBits, DataBits_);
    Fill(cbStopBits, StopBits_);
    Fill(cbStopFlag, StopFlags_);
    Layout();

    // Handlers are attached after the boxes are filled, so filling them cannot reach a handler,
    // and through it GetControl, while the page is still being built.
    cbDevices.OnChange = ui::method(this, &TfmPage::cbDevicesChange);
    cbModel.OnChange = ui::method(this, &TfmPage::cbModelChange);
    cbPortNumber.OnChange = ui::method(this, &TfmPage::cbPortNumberChange);
    cbBaudRate.OnChange = ui::method(this, &TfmPage::cbBaudRateChange);
    cbParity.OnChange = ui::method(this, &TfmPage::cbParityChange);
    cbDataBits.OnChange = ui::method(this, &TfmPage::cbDataBitsChange);
    cbStopBits.OnChange = ui::method(this, &TfmPage::cbStopBitsChange);
    cbStopFlag.OnChange = ui::method(this, &TfmPage::cbStopFlagChange);
    edtStopFlagText.OnChange = ui::method(this, &TfmPage::edtStopFlagTextChange);
    udTrackCount.OnClick = ui::method(this, &TfmPage::udTrackCountClick);
    edtValidTime.OnKeyPress = ui::method(this, &TfmPage::edtValidTimeKeyPress);
    edtValidTime.OnChange = ui::method(this, &TfmPage::edtValidTimeChange);
    chbDeviceEnabled.OnClick = ui::method(this, &TfmPage::chbDeviceEnabledClick);
    chbCheckActive.OnClick = ui::method(this, &TfmPage::chbCheckActiveClick);
    chbOldVersion.OnClick = ui::method(this, &TfmPage::chbOldVersionClick);
    btnDevices.OnClick = ui::method(this, &TfmPage::btnDevicesClick);
    btnFindDevice.OnClick = ui::method(this, &TfmPage::btnFindDeviceClick);
    btnAbout.OnClick = ui::method(this, &TfmPage::btnAboutClick);
    btnClear.OnClick = ui::method(this, &TfmPage::btnClearClick);
    btnParams.OnClick = ui::method(this, &TfmPage::btnParamsClick);
}

TfmPage::~TfmPage() {
    // Disconnect calls into the control, which may raise; an exception leaving a destructor would
    // end the program. After PageClose this second call finds the pointers null and does nothing.
    try {
        Disconnect();
    } catch (...) {
    }
}

void TfmPage::Layout() {
    namespace L = ui::layout;
    const int w = 460, labelW = 110, fieldW = 220, x = L::Margin;
    SetBounds(0, 0, w, 420);
    // The device box takes the width left by the label (150), the button (32), two margins and two
    // gaps.
    L::Cells({{&Label1, 150}, {&cbDevices, w - 2 * x - 150 - 32 - 2 * L::Gap}, {&btnDevices, 32}}, x, x,
             L::FieldHeight);
    for (ui::Label* l : {&Label1, &lblModel, &lblPortNumber, &lblBaudRate, &lblParity, &lblDataBits, &lblStopBits,
                         &lblStopFlag, &lblStopFlagText, &lblTrackCount, &lblValidTime, &Label7}) {
        l->AutoSize(false);
        l->Layout(ui::TextLayout::Center);
    }
    chbDeviceEnabled.SetBounds(x, x + L::FieldHeight + 6, 250, L::FieldHeight);
    int y = L::Fields(*this,
                      {{&lblModel, &cbModel, w - 2 * x - labelW - L::Gap},
                       {&lblPortNumber, &cbPortNumber, fieldW},
                       {&lblBaudRate, &cbBaudRate, fieldW},
                       {&lblParity, &cbParity, fieldW},
                       {&lblDataBits, &cbDataBits, fieldW},
                       {&lblStopBits, &cbStopBits, fieldW},
                       {&lblStopFlag, &cbStopFlag, fieldW},
                       {&lblStopFlagText, &edtStopFlagText, fieldW}},
                      x, x + 2 * L::FieldHeight + 12, labelW, 4);
    L::Cells({{&lblTrackCount, labelW}, {&edtTrackCount, 60}, {&udTrackCount, 20}}, x, y, L::FieldHeight, L::Gap);
    // The row above was laid out with a gap before the arrows; this moves them flush against the
    // edit they belong to.
    udTrackCount.Left(edtTrackCount.Left() + edtTrackCount.Width());
    L::Cells({{&lblValidTime, 90}, {&edtValidTime, 70}}, x + labelW + L::Gap + 100, y, L::FieldHeight);
    y += L::FieldHeight + 6;
    chbCheckActive.SetBounds(x, y, 300, L::FieldHeight);
    chbOldVersion.SetBounds(x, y + L::FieldHeight + 2, 300, L::FieldHeight);
    btnParams.SetBounds(w - x - L::ButtonWidth, y, L::ButtonWidth, L::FieldHeight + 4);
    y += 2 * L::FieldHeight + 10;
    L::Cells({{&Label7, 80}, {&edtResult, w - 2 * x - 80 - L::Gap}}, x, y, L::FieldHeight);
    y += L::FieldHeight + L::Gap;
    // The start is counted back from the right edge, so that three buttons and two gaps end
    // exactly at the margin.
    L::Row({&btnAbout, &btnFindDevice, &btnClear}, w - x - 3 * L::ButtonWidth - 2 * L::Gap, y, L::ButtonWidth,
           30);
    // The height follows from the last row, 30 high, plus a margin, and replaces the provisional
    // 420 set at the top.
    Height(y + 30 + x);
}

// The first call makes the whole connection, later ones return the stored pointer. Control_ is set
// last, so after a failure it stays null and the next call starts over.
IScaner54& TfmPage::GetControl() {
    if (!Control_) {
        automation::Object* obj = FirstObject();
        if (!obj) throw automation::Error(automation::hr::E_POINTER, "Нет объекта для страницы свойств");
        automation::ObjectPtr holder(obj);
        auto* pe = automation::query<IPageEvent>(*obj, IID_IPageEvent);
        if (!pe) throw automation::Error(automation::hr::E_NOINTERFACE, "Объект не поддерживает IPageEvent");
        Events_ = automation::make_object<TPageEvents>(this);
        PageEvent_ = pe;
        // PageEvent_ and Control_ are plain pointers into this object; the page's own reference
        // keeps it alive while they are in use.
        ControlObject_ = holder;
        // Both ends are stored before the link is made, so Disconnect can undo it even when the
        // IScaner54 query below fails.
        PageEvent_->Connect(Events_);
        auto* c = automation::query<IScaner54>(*obj, IID_IScaner54);
        if (!c) throw automation::Error(automation::hr::E_NOINTERFACE, "Объект не поддерживает IScaner54");
        Control_ = c;
    }
    return *Control_;
}

void TfmPage::UpdatePropertyPage() {
    IScaner54& c = GetControl();
    // Only the first refresh saves the two settings. A later one, such as after a dialog, would
    // read the page's own values (false and true) and Disconnect would restore those instead of
    // the client's.
    if (Refreshes_++ == 0) {
        SavedAutoDisable_ = c.Get_AutoDisable();
        SavedDataEventEnabled_ = c.Get_DataEventEnabled();
        c.Set_AutoDisable(false);
        c.Set_DataEventEnabled(true);
    }
    ReadAll();
    for (ui::ComboBox* b : {&cbModel, &cbParity, &cbBaudRate, &cbDataBits, &cbStopBits, &cbStopFlag, &cbPortNumber})
        b->Repaint();
}

void TfmPage::ShowResult() {
    IScaner54& c = GetControl();
    // The handlers call this right after a successful write, so the line tells how that write
    // ended, as "(code) description".
    edtResult.Text("(" + std::to_string(c.Get_ResultCode()) + ") " + c.Get_ResultDescription());
}

void TfmPage::FillDeviceList() {
    IScaner54& c = GetControl();
    // Number and name can be read only for the current device, so the loop has to select each one
    // in turn. The index is kept here and put back afterwards; otherwise the page would go on to
    // show and change the last device.
    const int current = c.Get_CurrentDeviceIndex();
    const int count = c.Get_DeviceCount();
    cbDevices.Items().Clear();
    for (int i = 0; i < count; ++i) {
        c.Set_CurrentDeviceIndex(i);
        cbDevices.Items().Add(DeviceItemText(c.Get_CurrentDeviceNumber(), c.Get_CurrentDeviceName()));
    }
    c.Set_CurrentDeviceIndex(current);
    cbDevices.ItemIndex(current);
    // With one device or none there is nothing to choose.
    cbDevices.Enabled(count > 1);
}

void TfmPage::ShowModelFields() {
    // Code 6 is the USB card reader of Models_, for which the port, stop flag, track and time
    // fields are hidden. They are hidden rather than disabled because SetControlsEnabled later
    // sets Enabled on all the page's controls.
    const bool serial = GetControl().Get_Model() != 6;
    for (ui::Control* k : std::initializer_list<ui::Control*>{
             &lblPortNumber, &cbPortNumber, &lblBaudRate, &cbBaudRate, &lblParity, &cbParity, &lblDataBits,
             &cbDataBits, &lblStopBits, &cbStopBits, &lblStopFlag, &cbStopFlag, &lblStopFlagText, &edtStopFlagText,
             &lblTrackCount, &edtTrackCount, &udTrackCount, &lblValidTime, &edtValidTime})
        k->Visible(serial);
}

void TfmPage::ShowStopFlagText() {
    IScaner54& c = GetControl();
    // With the handler active, text that came from the control would be parsed and written back to
    // it, and would replace the result line.
    Quietly(edtStopFlagText, &ui::Edit::OnChange, [&] { edtStopFlagText.Text(c.Get_StopFlagText()); });
    const bool own = c.Get_StopFlag() == kStopFlagText;
    edtStopFlagText.Enabled(own);
    lblStopFlagText.Enabled(own);
}

void TfmPage::ShowCode(ui::ComboBox& box, const TListItems& items, std::int32_t code) {
    // The control deals in codes, the box in positions: model code 5 becomes item 2, and stop bits
    // code 2 becomes item 1.
    box.ItemIndex(IndexOfObject(items, code));
}

// Refreshes the whole page for the control's current device. Handlers of the check boxes and edits
// are switched off around each assignment, so that showing a value does not count as the user
// changing it.
void TfmPage::ReadAll() {
    IScaner54& c = GetControl();
    ShowResult();
    FillDeviceList();
    ShowModelFields();
    ShowStopFlagText();
    Quietly(chbOldVersion, &ui::CheckBox::OnClick, [&] { chbOldVersion.Checked(c.Get_OldVersion()); });
    Quietly(chbCheckActive, &ui::CheckBox::OnClick, [&] { chbCheckActive.Checked(c.Get_CheckActive()); });
    Quietly(chbDeviceEnabled, &ui::CheckBox::OnClick, [&] { chbDeviceEnabled.Checked(c.Get_DeviceEnabled()); });
    ShowCode(cbModel, Models_, c.Get_Model());
    ShowCode(cbParity, Parities_, c.Get_Parity());
    ShowCode(cbBaudRate, Bauds_, c.Get_BaudRate());
    ShowCode(cbDataBits, DataBits_, c.Get_DataBits());
    ShowCode(cbStopBits, StopBits_, c.Get_StopBits());
    ShowCode(cbStopFlag, StopFlags_, c.Get_StopFlag());
    ShowCode(cbPortNumber, Ports_, c.Get_PortNumber());
    udTrackCount.Position(c.Get_TrackCount());
    Quietly(edtValidTime, &ui::Edit::OnChange, [&] { edtValidTime.Text(std::to_string(c.Get_ValidTime())); });
    // Only the low byte decides: 1 locks the list, and so does 257, since 257 & 0xFF is 1.
    const bool locked = (c.Get_LockDevices() & 0xFF) == 1;
    btnDevices.Enabled(!locked);
    // This comes last because it sets Enabled on all controls, overriding what the earlier steps
    // chose, and then applies the exceptions again.
    SetControlsEnabled(c.Get_PropertyPageEnabled());
}

void TfmPage::SetControlsEnabled(bool enabled) {
    IScaner54& c = GetControl();
    for (ui::Control* k : Controls()) k->Enabled(enabled);
    // On a disabled page the exceptions must not run, or they would switch single controls back
    // on.
    if (!enabled) return;
    // What the steps before disabled stays so.
    cbDevices.Enabled(c.Get_DeviceCount() > 1);
    const bool own = c.Get_StopFlag() == kStopFlagText;
    edtStopFlagText.Enabled(own);
    lblStopFlagText.Enabled(own);
    btnDevices.Enabled((c.Get_LockDevices() & 0xFF) != 1);
}

void TfmPage::WriteCode(ui::ComboBox& box, const TListItems& items, const std::function<std::int32_t()>& read,
                        const std::function<void(std::int32_t)>& write) {
    const std::int32_t code = SelectedItemCode(items, box.ItemIndex());
    try {
        write(code);
    } catch (...) {
        // The box shows what the device keeps, not the refused choice.
        ShowCode(box, items, read());
        // The error goes on to the caller, so ShowResult below and whatever the handler does after
        // WriteCode are skipped.
        throw;
    }
    ShowResult();
}

void TfmPage::cbPortNumberChange(ui::Object&) {
    IScaner54& c = GetControl();
    // WriteCode calls both lambdas before it returns, so they may capture c by reference.
    WriteCode(cbPortNumber, Ports_, [&] { return c.Get_PortNumber(); }, [&](std::int32_t v) { c.Set_PortNumber(v); });
}
void TfmPage::cbBaudRateChange(ui::Object&) {
    IScaner54& c = GetControl();
    WriteCode(cbBaudRate, Bauds_, [&] { return c.Get_BaudRate(); }, [&](std::int32_t v) { c.Set_BaudRate(v); });
}
void TfmPage::cbParityChange(ui::Object&) {
    IScaner54& c = GetControl();
    WriteCode(cbParity, Parities_, [&] { return c.Get_Parity(); }, [&](std::int32_t v) { c.Set_Parity(v); });
}
void TfmPage::cbDataBitsChange(ui::Object&) {
    IScaner54& c = GetControl();
    WriteCode(cbDataBits, DataBits_, [&] { return c.Get_DataBits(); }, [&](std::int32_t v) { c.Set_DataBits(v); });
}
void TfmPage::cbStopBitsChange(ui::Object&) {
    IScaner54& c = GetControl();
    WriteCode(cbStopBits, StopBits_, [&] { return c.Get_StopBits(); }, [&](std::int32_t v) { c.Set_StopBits(v); });
}
void TfmPage::cbStopFlagChange(ui::Object&) {
    IScaner54& c = GetControl();
    WriteCode(cbStopFlag, StopFlags_, [&] { return c.Get_StopFlag(); }, [&](std::int32_t v) { c.Set_StopFlag(v); });
    // Reached only when the control took the new flag, which decides whether the text field is
    // open for editing.
    ShowStopFlagText();
}

void TfmPage::edtStopFlagTextChange(ui::Object&) {
    // The text is written with every keystroke: a text that does not read as
    // a terminator (a code being typed, a letter after a code) is not stored,
    // and the field says so, instead of a terminator nobody meant.
    const std::string typed = edtStopFlagText.Text();
    bool valid = true;
    try {
        // A text fails in two ways: the parser throws or returns nothing. An empty field is
        // accepted before parsing, so the user can clear the text.
        valid = typed.empty() || !ParseStopFlagText(typed).empty();
    } catch (const std::exception&) {
        valid = false;
    }
    if (!valid) {
        edtResult.Text("Неверный стоп-флаг \"" + typed + "\": ожидаются коды #13, #$0D или текст в апострофах");
        // The control keeps the last text accepted here while the user goes on typing.
        return;
    }
    GetControl().Set_StopFlagText(typed);
    ShowResult();
}

void TfmPage::udTrackCountClick(ui::Object&, ui::UDBtnType) {
    IScaner54& c = GetControl();
    try {
        c.Set_TrackCount(udTrackCount.Position());
    } catch (...) {
        // The arrows have already moved when this runs, so after a refusal they are set back to
        // the count the control holds.
        udTrackCount.Position(c.Get_TrackCount());
        throw;
    }
    ShowResult();
}

void TfmPage::edtValidTimeKeyPress(ui::Object&, char32_t& Key) {
    // Zeroing the key drops Latin letters and the Unicode Cyrillic block 0x400 to 0x4FF. Signs and
    // punctuation still pass, so edtValidTimeChange parses the text anyway.
    const bool letter = (Key >= U'A' && Key <= U'Z') || (Key >= U'a' && Key <= U'z') || (Key >= 0x400 && Key <= 0x4FF);
    if (letter) Key = 0;
}

void TfmPage::edtValidTimeChange(ui::Object&) {
    std::int32_t v = 0;
    // Text that is not a 32-bit number, such as the empty field during retyping, is ignored and
    // the control keeps its earlier time.
    if (text::try_str_to_int32(edtValidTime.Text(), v)) GetControl().Set_ValidTime(v);
}

void TfmPage::chbDeviceEnabledClick(ui::Object&) {
    IScaner54& c = GetControl();
    // The error is held back so that the result line and the box are refreshed first. The box then
    // shows the state the device really has, not the one clicked, and the error is raised again at
    // the end.
    std::exception_ptr failure;
    try {
        c.Set_DeviceEnabled(chbDeviceEnabled.Checked());
    } catch (...) {
        failure = std::current_exception();
    }
    ShowResult();
    Quietly(chbDeviceEnabled, &ui::CheckBox::OnClick, [&] { chbDeviceEnabled.Checked(c.Get_DeviceEnabled()); });
    if (failure) std::rethrow_exception(failure);
}

void TfmPage::chbCheckActiveClick(ui::Object&) {
    GetControl().Set_CheckActive(chbCheckActive.Checked());
    ShowResult();
}

void TfmPage::chbOldVersionClick(ui::Object&) {
    GetControl().Set_OldVersion(chbOldVersion.Checked());
    ShowResult();
}

void TfmPage::cbDevicesChange(ui::Object&) {
    // FillDeviceList adds devices in index order, so the item position is the device index. The
    // other fields belong to the current device and must be read again.
    GetControl().Set_CurrentDeviceIndex(cbDevices.ItemIndex());
    ReadAll();
}

void TfmPage::cbModelChange(ui::Object&) {
    IScaner54& c = GetControl();
    WriteCode(cbModel, Models_, [&] { return c.Get_Model(); }, [&](std::int32_t v) { c.Set_Model(v); });
    // The model decides which fields are visible, and other values may differ too, so the whole
    // page is read again; a refused model never gets this far.
    ReadAll();
}

void TfmPage::AfterDialog(bool changed) {
    if (changed) {
        UpdatePropertyPage();
        Modified(true);
    }
    for (ui::ComboBox* b : {&cbModel, &cbParity, &cbBaudRate, &cbDataBits, &cbStopBits, &cbStopFlag, &cbPortNumber})
        b->Repaint();
}

void TfmPage::btnDevicesClick(ui::Object&) { AfterDialog(EditDevices(form(), GetControl())); }

void TfmPage::btnFindDeviceClick(ui::Object&) { AfterDialog(fmuFind::FindDevice(form(), GetControl())); }

void TfmPage::btnAboutClick(ui::Object&) {
    ShowAboutBox(form(), "Сканер штрих-кода", {"Версия драйвера: " + GetControl().Get_Version()});
}

void TfmPage::btnClearClick(ui::Object&) { edtResult.Text(""); }

TfmParams& TfmPage::GetParamsDialog() {
    if (!Params_) {
        // The dialog is built on a reference to the control, so Disconnect drops it; a page
        // connected again makes a new one.
        Params_ = ui::Application::create<TfmParams>(GetControl());
        Params_->LoadPages();
    }
    return *Params_;
}

void TfmPage::btnParamsClick(ui::Object&) {
    TfmParams& d = GetParamsDialog();
    if (ui::Form* f = form()) d.CenterOver(*f);
    if (d.ShowModal() == ui::mrOk) d.Pages().ApplyAll();
}

void TfmPage::ShowNotification(const std::string& text) {
    GetControl().DeleteEvent();
    edtResult.Text(text);
}

void TfmPage::FormShow(ui::Object&) {
    // Only the first showing centres the window, so one the user has moved stays where it is.
    if (Showings_++ > 0) return;
    if (GetControl().Get_ClientType() == 1) return;
    ui::Form* frame = form();
    if (!frame) return;
    ui::Application& app = ui::Application::instance();
    // Half of the free space goes to each side: a frame 480 wide on a screen of 1920 starts at
    // 720.
    frame->SetBounds((app.ScreenWidth() - frame->Width()) / 2, (app.ScreenHeight() - frame->Height()) / 2,
                     frame->Width(), frame->Height());
}

void TfmPage::Disconnect() {
    if (Control_) {
        // The client's settings go back first, while the control is still linked. The checks for
        // null make a second call harmless.
        Control_->Set_AutoDisable(SavedAutoDisable_);
        Control_->Set_DataEventEnabled(SavedDataEventEnabled_);
    }
    if (PageEvent_) PageEvent_->Disconnect();
    // The control may still hold a reference to the events object after the page is gone; Forget
    // makes a late Notify find null instead of a destroyed page.
    if (Events_) Events_->Forget();
    Control_ = nullptr;
    PageEvent_ = nullptr;
    ControlObject_.reset();
    Events_.reset();
    Params_.reset();
}

automation::ObjectPtr MakePageClass() {
    return MakePropertyPageClass([](ui::Control* parent) { return std::make_unique<TfmPage>(parent); });
}

}  // namespace lomvex
