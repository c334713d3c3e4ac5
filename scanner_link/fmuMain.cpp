/*
 * Runs the scanner test window, from connecting to the driver to passing scans on to the main
 * window. FormCreate tries Connect, registers the driver library if that fails, and tries once
 * more. After that, data events, timer ticks and check box clicks all lead to UpdateAll, which
 * copies the driver's state into the fields and puts a scan not yet routed into Form_Main's
 * EditScanCode. The handlers that need the driver return early while scaner_ is empty.
 * LastReadEvent and LastRoutedEvent are shared with the router, and their difference decides
 * whether a scan is forwarded.
 */
#include "scanner_link/fmuMain.h"

#include <cstdio>
#include <exception>

#include "core/Globals.h"
#include "core/SettingRows.h"
#include "core/Unit_Main.h"
#include "platform/automation/classes.h"
#include "platform/shell/shell.h"
#include "platform/ui/layout.h"
#include "scanner_link/ScanRoutes.h"
#include "scanner_link/fmuLgDev.h"
#include "scanner_link/cuUtils.h"

TfmMain* fmMain = nullptr;
int ScanForwardMode = 0;
int LastReadEvent = 0;
int LastRoutedEvent = 0;

// The hooks are built on the first call and the same object is returned ever after, so code that
// runs during static initialisation can already use them.
ScanRouteHooks& ScanRoutes() {
    static ScanRouteHooks hooks;
    return hooks;
}

namespace {


}  // namespace

TfmMain::TfmMain() : ui::Form("fmMain") {
    // The forwarding state is global and outlives a window, so each new window resets it. With
    // both event numbers at 0 they are equal, and nothing counts as waiting to be routed.
    ScanForwardMode = 0;
    LastReadEvent = 0;
    LastRoutedEvent = 0;
    Caption("Тест: драйвер сканера штрих-кода");
    GroupBox1.Caption("Настройки драйвера :");
    chkDataEventEnabled.Caption("Разрешить сообщения");
    chkAutoDisable.Caption("Автоотключение");
    edtDataCount.ReadOnly(true);
    edtEventNumber.ReadOnly(true);
    GroupBox2.Caption("Данные, полученные из драйвера сканера штрих-кода:");
    Answer.ReadOnly(true);
    edtTrack1.ReadOnly(true);
    edtTrack2.ReadOnly(true);
    edtTrack3.ReadOnly(true);
    edtDeviceDescription.ReadOnly(true);
    edtPortNumber.ReadOnly(true);
    edtDeviceName.ReadOnly(true);
    edtResultCode.ReadOnly(true);
    edtResultDescription.ReadOnly(true);
    Label1.Caption("Какую дорожку магн.\r\nкарты использовать?");
    // The spin handlers read this text back as their starting point: from "2", up stores 3 and
    // down stores 1.
    Edit4.Text("2");
    Edit4.ReadOnly(true);
    chbPageEnabled.Caption("Страница свойств");
    chkLockDevices.Caption("Блокировать ЛУ");
    btnDevices.Caption("Работа с ЛУ");
    chkDeviceEnabled.Caption("Устройство включено");
    btnProperties.Caption("Настройка свойств");
    btnClose.Caption("Закрыть");
    btnClose.Cancel(true);
    btnAbout.Caption("О программе");
    btnAbout.Visible(false);
    // The timer stays off until Connect has a working control; later a failed refresh switches it
    // off again.
    Timer.Enabled(false);
    Timer.Interval(1000);
    L_DataCount.Caption("Количество сообщений:");
    L_EventNumber.Caption("Номер сообщения:");
    L_Answer.Caption("Данные:");
    L_Track1.Caption("Трек 1:");
    L_Track2.Caption("Трек 2:");
    L_Track3.Caption("Трек 3:");
    L_DeviceDescription.Caption("Устройство:");
    L_PortNumber.Caption("Порт:");
    L_DeviceName.Caption("Текущее\r\nустройство:");
    L_ResultCode.Caption("Результат:");
    L_ResultDescription.Caption("Описание:");
    Layout();

    // The constructor never touches the driver. That waits for OnCreate, so a driver failure
    // cannot keep the window from being built.
    OnCreate = ui::method(this, &TfmMain::FormCreate);
    Timer.OnTimer = ui::method(this, &TfmMain::TimerTimer);
    chkDataEventEnabled.OnClick = ui::method(this, &TfmMain::chkDataEventEnabledClick);
    chkAutoDisable.OnClick = ui::method(this, &TfmMain::chkAutoDisableClick);
    chkDeviceEnabled.OnClick = ui::method(this, &TfmMain::chkDeviceEnabledClick);
    chkLockDevices.OnClick = ui::method(this, &TfmMain::chkLockDevicesClick);
    chbPageEnabled.OnClick = ui::method(this, &TfmMain::chbPageEnabledClick);
    btnDevices.OnClick = ui::method(this, &TfmMain::btnDevicesClick);
    btnProperties.OnClick = ui::method(this, &TfmMain::btnPropertiesClick);
    btnAbout.OnClick = ui::method(this, &TfmMain::btnAboutClick);
    btnClose.OnClick = ui::method(this, &TfmMain::btnCloseClick);
    SpinButton4.OnUpClick = ui::method(this, &TfmMain::SpinButton4UpClick);
    SpinButton4.OnDownClick = ui::method(this, &TfmMain::SpinButton4DownClick);
}

void TfmMain::Layout() {
    namespace L = ui::layout;
    BorderStyle(ui::BorderStyle::Dialog);
    SetBounds(0, 0, 580, 560);
    const int w = 580 - 2 * L::Margin, labelW = 110;
    // Labels must stop sizing themselves before the fixed bounds below are given, or the captions
    // could change those widths.
    for (ui::Object* o : Components())
        if (auto* l = dynamic_cast<ui::Label*>(o)) l->AutoSize(false);

    GroupBox1.SetBounds(L::Margin, L::Margin, w, 86);
    L::Row({&chkDataEventEnabled, &chkAutoDisable}, 12, 22, 250, L::FieldHeight);
    L::Row({&L_DataCount}, 12, 55, 150, L::LabelHeight);
    L::Row({&edtDataCount}, 12 + 150, 52, 70, L::FieldHeight);
    L::Row({&L_EventNumber}, 280, 55, 130, L::LabelHeight);
    L::Row({&edtEventNumber}, 280 + 130, 52, 70, L::FieldHeight);

    // The box spans 102 to 350, which leaves 10 units before the result fields that start at 360.
    // A further row inside it means moving everything below.
    GroupBox2.SetBounds(L::Margin, 102, w, 248);
    int y = L::Fields(GroupBox2,
                      {{&L_Answer, &Answer}, {&L_Track1, &edtTrack1}, {&L_Track2, &edtTrack2},
                       {&L_Track3, &edtTrack3}, {&L_DeviceDescription, &edtDeviceDescription},
                       {&L_PortNumber, &edtPortNumber, 120}},
                      12, 20, labelW, 6);
    // This caption has two lines, so the label gets double height and the edit beside it starts 4
    // units lower.
    L_DeviceName.SetBounds(12, y + 6, labelW, 2 * L::LabelHeight);
    edtDeviceName.SetBounds(12 + labelW + L::Gap, y + 10, w - 2 * 12 - labelW - L::Gap, L::FieldHeight);

    y = L::Fields(*this, {{&L_ResultCode, &edtResultCode, 100}, {&L_ResultDescription, &edtResultDescription}},
                  L::Margin + 4, 360, labelW, 6);
    y += L::Gap;
    Label1.SetBounds(L::Margin + 4, y, 170, 2 * L::LabelHeight);
    Edit4.SetBounds(L::Margin + 4 + 170 + L::Gap, y + 6, 40, L::FieldHeight);
    SpinButton4.SetBounds(L::Margin + 4 + 170 + L::Gap + 40, y + 6, 20, L::FieldHeight);
    y += 2 * L::LabelHeight + L::Gap;
    L::Row({&chbPageEnabled, &chkLockDevices, &chkDeviceEnabled}, L::Margin + 4, y, 180, L::FieldHeight);
    L::ButtonsBottomRight(*this, {&btnDevices, &btnProperties, &btnClose}, 150);
    btnAbout.SetBounds(L::Margin, 560 - L::Margin - L::ButtonHeight, 100, L::ButtonHeight);
}

// The wrapper's event callback captures this window, so the timer and then the wrapper go while
// the fields they write to still exist.
TfmMain::~TfmMain() {
    Timer.Enabled(false);
    scaner_.reset();
}

// GetControl comes first because it throws when the driver is missing, before any callback or
// timer is set up. The timer is started ahead of UpdateAll so that a failing step in that first
// refresh can still stop it.
void TfmMain::Connect() {
    scaner_ = std::make_unique<TScanerX>();
    scaner_->GetControl();
    scaner_->OnDataEvent = [this](TScanerX& s, int id) { ScanerDataEvent(s, id); };
    Timer.Enabled(true);
    LoadFontFromRegistry(Font());
    UpdateAll();
}

void TfmMain::RegisterDriverLibrary() {
    try {
        automation::register_server(shell::program_file(kDriverLibraryName));
    } catch (const std::exception&) {
        // The retry that follows tells whether the driver is there.
    }
}

void TfmMain::FormCreate(ui::Object&) {
    try {
        Connect();
        return;
    } catch (const std::exception&) {
        // A failed Connect may leave a wrapper behind. It must be dropped, since a non-empty
        // scaner_ is what the other methods take as a usable driver.
        Timer.Enabled(false);
        scaner_.reset();
    }
    RegisterDriverLibrary();
    try {
        Connect();
    } catch (const std::exception& e) {
        // The program goes on without the driver: a keyboard-wedge scanner
        // needs none. The window tells why when it is opened.
        Timer.Enabled(false);
        scaner_.reset();
        edtResultDescription.Text(e.what());
    }
}

// Only EScanerX is swallowed, and it ends `f` at the point of failure, so the steps after it are
// skipped. Other exceptions pass through to the caller.
void TfmMain::DropDriverErrors(const std::function<void()>& f) {
    try {
        f();
    } catch (const EScanerX&) {
    }
}

void TfmMain::ScanerDataEvent(TScanerX& Sender, int EventID) {
    // An event arrives from the message queue, not from a handler the
    // application guards: other failures go to the error display here.
    try {
        ScanerDataEventSteps(Sender, EventID);
    } catch (const std::exception& e) {
        if (ui::Application* app = ui::Application::current()) app->ShowException(e);
    }
}

// The order matters: the event number is set before the refresh reads the scan, and DeleteEvent
// comes last, once the data has been shown. A driver error in SetEventNumber skips everything
// after it, the deletion included.
void TfmMain::ScanerDataEventSteps(TScanerX& Sender, int EventID) {
    DropDriverErrors([&] {
        Sender.SetEventNumber(EventID);
        UpdateAll();
        // The device takes CR LF as the acknowledgement of its scan.
        try {
            // The acknowledgement goes straight to the control and has its own catch, so an
            // automation error here does not keep DeleteEvent from running.
            automation::Object& c = Sender.GetControl();
            c.put_id(scanlink::PortData, std::string("\r\n"));
            c.call_id(scanlink::WritePortData);
        } catch (const automation::Error&) {
        }
        Sender.DeleteEvent();
    });
}

void TfmMain::TimerTimer(ui::Object&) { UpdateAll(); }

void TfmMain::UpdateAll() {
    if (!scaner_) return;
    TScanerX& s = *scaner_;
    // A step that fails shows why in its own field and stops the timer.
    const auto step = [this](ui::Edit* field, const std::function<void()>& f) {
        // Each step is guarded on its own, so one failing property leaves the later fields up to
        // date. With no field to write to, a failure only stops the timer.
        try {
            f();
        } catch (const std::exception& e) {
            if (field) field->Text(e.what());
            Timer.Enabled(false);
        }
    };
    // This compares with the number stored by the previous refresh, as LastReadEvent is assigned
    // further down. Starting from 0 and 0, a refresh that reads event 5 forwards nothing itself;
    // the next one finds 0 against 5 and forwards. Moving the event step above this line would
    // change that timing.
    const bool unrouted = LastRoutedEvent != LastReadEvent;
    step(&edtResultDescription, [&] {
        edtResultCode.Text(std::to_string(s.GetResultCode()));
        edtResultDescription.Text(s.GetResultDescription());
    });
    step(&Answer, [&] {
        Answer.Text(s.GetScanData());
        if (ScanForwardMode == 0 && unrouted && Form_Main) Form_Main->EditScanCode.Text(Answer.Text());
    });
    ui::Edit* tracks[] = {&edtTrack1, &edtTrack2, &edtTrack3};
    for (int n = 1; n <= 3; ++n) {
        step(tracks[n - 1], [&] {
            ui::Edit& t = *tracks[n - 1];
            t.Text(n == 1 ? s.GetTrack1() : n == 2 ? s.GetTrack2() : s.GetTrack3());
            // At most one track is forwarded, the one whose number equals ScanTrackNumber. The
            // event numbers are compared again here because the main window's handler may have run
            // since the method began.
            if (ScanForwardMode == 1 && ScanTrackNumber == n && LastRoutedEvent != LastReadEvent && Form_Main)
                Form_Main->EditScanCode.Text(t.Text());
        });
    }
    step(&edtDataCount, [&] { edtDataCount.Text(std::to_string(s.GetDataCount())); });
    step(&edtDeviceName, [&] {
        const int number = s.GetCurrentDeviceNumber();
        // Sixteen characters hold any 32-bit int with its sign and terminator. Number 3 is shown
        // as "№03 " followed by the name.
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.2d", number);
        edtDeviceName.Text("№" + std::string(buf) + " " + s.GetCurrentDeviceName());
    });
    step(nullptr, [&] {
        SetQuietly(chkAutoDisable, s.GetAutoDisable());
        SetQuietly(chkDataEventEnabled, s.GetDataEventEnabled());
        SetQuietly(chkDeviceEnabled, s.GetDeviceEnabled());
    });
    // Model 6 shows "USB" in place of a port; for other models port 3 reads "COM 3".
    step(&edtPortNumber, [&] {
        edtPortNumber.Text(s.GetModel() == 6 ? std::string("USB") : "COM " + std::to_string(s.GetPortNumber()));
    });
    step(&edtEventNumber, [&] {
        const int event = s.GetEventNumber();
        edtEventNumber.Text(std::to_string(event));
        LastReadEvent = event;
    });
    // Unlike the others, a change here runs the box's handler.
    step(nullptr, [&] { chkLockDevices.Checked(s.GetLockDevices() != 0); });
    step(&edtDeviceDescription, [&] { edtDeviceDescription.Text(s.GetDeviceDescription()); });
}

// The refresh runs even when the write failed, so the box goes back to what the driver really
// holds. Driver errors end here; any other failure is kept and rethrown only after the refresh.
void TfmMain::WriteThenRefresh(const std::function<void()>& write) {
    if (!scaner_) return;
    std::exception_ptr failure;
    try {
        write();
    } catch (const EScanerX&) {
    } catch (...) {
        failure = std::current_exception();
    }
    UpdateAll();
    if (failure) std::rethrow_exception(failure);
}

void TfmMain::chkDataEventEnabledClick(ui::Object&) {
    WriteThenRefresh([this] { scaner_->SetDataEventEnabled(chkDataEventEnabled.Checked()); });
}

void TfmMain::chkAutoDisableClick(ui::Object&) {
    WriteThenRefresh([this] { scaner_->SetAutoDisable(chkAutoDisable.Checked()); });
}

void TfmMain::chkDeviceEnabledClick(ui::Object&) {
    WriteThenRefresh([this] { scaner_->SetDeviceEnabled(chkDeviceEnabled.Checked()); });
}

// UpdateAll can trigger this handler when it changes the box, so it may run inside a refresh. It
// then writes back the value just read and refreshes again; the nesting ends once the driver
// reports the same state as the box.
void TfmMain::chkLockDevicesClick(ui::Object&) {
    WriteThenRefresh([this] { scaner_->SetLockDevices(chkLockDevices.Checked() ? 1 : 0); });
}

// Unlike the other boxes, this one writes to the control directly: errors are not dropped, no
// refresh follows, and UpdateAll never reads the state back.
void TfmMain::chbPageEnabledClick(ui::Object&) {
    if (!scaner_) return;
    scaner_->GetControl().put_id(scanlink::PropertyPageEnabled, chbPageEnabled.Checked());
}

void TfmMain::btnDevicesClick(ui::Object&) {
    if (!scaner_) return;
    // The timer is paused so that no tick refreshes from the wrapper while the modal window works
    // on it.
    Timer.Enabled(false);
    ShowDevicesTest(*scaner_, Font());
    Timer.Enabled(true);
}

void TfmMain::btnPropertiesClick(ui::Object&) {
    if (!scaner_) return;
    Timer.Enabled(false);
    DropDriverErrors([this] { scaner_->ShowProperties(); });
    // Restarted before the refresh, not after, so that a failing step can stop it again.
    Timer.Enabled(true);
    UpdateAll();
}

void TfmMain::btnAboutClick(ui::Object&) {
    // Stays empty when there is no wrapper or the driver reports an error; the box is shown either
    // way.
    std::string driver;
    if (scaner_) DropDriverErrors([&] { driver = scaner_->GetVersion(); });
    // Both versions are file versions: this program's and the driver library's.
    ui::Application::instance().MessageBox("Версия теста: " + std::string(kProgramFileVersion) +
                                               "\nВерсия драйвера: " + driver,
                                           "Сканер штрих-кода", 0);
}

void TfmMain::btnCloseClick(ui::Object&) { Close(); }

// The buttons are disabled while the setting is written, so a second click cannot start another
// write. Both exits enable them again, and a failure is passed on to the caller.
void TfmMain::StoreTrack(int track) {
    SpinButton4.Enabled(false);
    Edit4.Text(std::to_string(track));
    try {
        core::setting_rows::WriteSetting(
            [track] { core::setting_rows::Store("N_TRACK", core::settings::Column::Integer, std::int64_t{track}); },
            "Настройка оборудования", "Смена дорожки магнитной карточки на " + std::to_string(track));
    } catch (...) {
        SpinButton4.Enabled(true);
        throw;
    }
    SpinButton4.Enabled(true);
}

namespace {
// Empty or non-numeric text and numbers too large for an int make stoi throw, and the default
// track is used instead.
int TrackIn(const ui::Edit& e) {
    try {
        return std::stoi(e.Text());
    } catch (const std::exception&) {
        return kDefaultScanTrackNumber;
    }
}
}  // namespace

// Tracks run from 1 to 3 without wrapping: 2 goes to 3 and 3 stays 3. At the limit the same number
// is still stored again.
void TfmMain::SpinButton4UpClick(ui::Object&) {
    const int n = TrackIn(Edit4);
    StoreTrack(n >= 3 ? 3 : n + 1);
}

void TfmMain::SpinButton4DownClick(ui::Object&) {
    const int n = TrackIn(Edit4);
    StoreTrack(n <= 1 ? 1 : n - 1);
}
