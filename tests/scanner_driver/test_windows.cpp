// The library's windows through the built liblomvex.so on the headless host:
// the property page's controls and what each stores, the device editor, the
// about box, the extra parameters and their cancel, refused values, and the
// control's data object. The test never links the windows' code: it finds
// the library's forms by class name and their controls by name, as a user
// of the program's host would meet them.
#include "platform/automation/classes.h"
#include "platform/automation/pump.h"
#include "platform/registry/registry.h"
#include "platform/ui/headless.h"
#include "platform/ui/ui.h"
#include "scanner_driver/Scaner_TLB.h"
#include "scanner_driver/untAxCtrl.h"
#include "tests/platform/registry/scoped_config_home.h"
#include "tests/platform/serial/test_support.h"
#include "tests/scanner_driver/driver_support.h"
#include "tests/scanner_driver/com_ports.h"

#include <gtest/gtest.h>

using namespace lomvex;
using automation::ObjectPtr;

namespace {

// Works the library's windows as a user would, on a headless host. The fixture registers the built
// library, creates the control and hands it fake devices; OnPage opens the property page and runs
// a handler while it is modal. Find fetches a control by name and throws when it is missing or of
// another type. Results are read from the control's properties at once, and from the registry
// after Release, because dropping the last control stores the devices. A handler for a nested
// dialog must be in place before the click that opens it, since that click returns after the
// dialog has closed.
template <class T>
T& Find(ui::Form& f, const std::string& name) {
    auto* c = dynamic_cast<T*>(f.FindComponent(name));
    if (!c) throw std::logic_error("no control " + name + " on " + f.className());
    return *c;
}

class DriverWindows : public ::testing::Test {
protected:
    void SetUp() override {
        automation::register_server(LOMVEX_LIBRARY);
        control = automation::create_object("AddIn.Rekonvel");
        // The fakes are handed over through the control's own interface, so they reach the library
        // in which that control lives.
        auto* h = automation::query<IDriverHost>(*control, IID_IDriverHost);
        ASSERT_NE(h, nullptr);
        for (std::uint8_t t = 0; t <= 3; ++t) h->RegisterDeviceClass(t, bench.Factory(t));
        // Message boxes get their answer from the host, so no test hangs on one; their texts stay
        // available for checking.
        host.autoAnswerOk(true);
    }
    void TearDown() override { Release(); }
    // The last control takes the core with it, which stores the devices.
    void Release() {
        // Tests that look at stored values call this themselves, and TearDown calls it again, so a
        // second call must do nothing.
        if (!control) return;
        auto* h = automation::query<IDriverHost>(*control, IID_IDriverHost);
        // Needs the control to reach the library, so it comes before the reset.
        for (std::uint8_t t = 0; t <= 3; ++t) h->UnregisterDeviceClass(t);
        control.reset();
    }
    // Opens the property frame; `act` works the page as the user.
    void OnPage(std::function<void(ui::Form&)> act, int result = ui::mrOk) {
        // Registered before ShowProperties, which does not return until the page is closed.
        host.onModal("TPropertyFrame", [act, result](ui::Form& f) {
            act(f);
            // Ends the modal page with the chosen result once the handler is through.
            f.ModalResult(result);
        });
        EXPECT_EQ(control->call("ShowProperties").to_int32(), 0);
    }
    // Empty when the device has no key, so callers assert it before reading values.
    std::optional<registry::Key> DeviceKey(int n) {
        return registry::current_user().open(std::string("Software\\Pelgor\\Drivers\\5.0\\Scaner\\Device") +
                                             std::to_string(n));
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> t;
        for (const auto& b : host.messageBoxes()) t.push_back(b.text);
        return t;
    }

    vorlanto_test::ScopedConfigHome home;
    // Any search the page opens scans this one pseudo-terminal as COM1.
    PtyPair pty;
    // Takes the slave's path from pty, which therefore has to be declared first.
    lomvex_test::ScopedComPorts searchPorts{{pty.slave()}};
    lomvex_test::FakeBench bench;
    ui::HeadlessHost host;
    // Keeps using the host, so the host is declared before it and destroyed after it.
    ui::Application app{host};
    // Declared last and so destroyed first, while the host, the fakes and the registry folder
    // still exist.
    ObjectPtr control;
};

TEST_F(DriverWindows, EveryControlOfThePageStoresItsValue) {
    struct Case {
        const char* control;
        std::function<void(ui::Form&)> act;
        const char* property;
        automation::Variant value;
        const char* registryValue;   // under Device1, or "" for the driver's key
        std::uint32_t stored;
    };
    // The returned handler copies the name and the index, because it runs long after this call has
    // ended.
    auto pick = [](const char* name, int i) {
        return [=](ui::Form& f) { Find<ui::ComboBox>(f, name).userSelect(i); };
    };
    auto tick = [this](const char* name) { return [=, this](ui::Form& f) { host.click(Find<ui::CheckBox>(f, name)); }; };
    // The rows run in order on a single page, and one depends on another: cbStopFlag must pick 7
    // before edtStopFlagText can be typed into. The expected values are codes, not list positions:
    // entry 7 of the baud rates is code 10, and entry 0 of the data bits is code 3.
    const std::vector<Case> cases = {
        {"cbModel", pick("cbModel", 1), "Model", 1, "ModelID", 1},
        {"cbPortNumber", pick("cbPortNumber", 2), "PortNumber", 3, "CommN", 3},
        {"cbBaudRate", pick("cbBaudRate", 7), "BaudRate", 10, "PCRate", 10},
        {"cbParity", pick("cbParity", 3), "Parity", 3, "Parity", 3},
        {"cbDataBits", pick("cbDataBits", 0), "DataBits", 3, "DataBits", 3},
        {"cbStopBits", pick("cbStopBits", 1), "StopBits", 2, "StopBits", 2},
        {"cbStopFlag", pick("cbStopFlag", 7), "StopFlag", 7, "StopFlag", 7},
        {"edtStopFlagText", [this](ui::Form& f) { host.type(Find<ui::Edit>(f, "edtStopFlagText"), "#13#10"); },
         "StopFlagText", std::string("#$0D#13#10"), "", 0},
        {"udTrackCount", [](ui::Form& f) { Find<ui::UpDown>(f, "udTrackCount").userClickButton(ui::UDBtnType::Up); },
         "TrackCount", 2, "TrackCount", 2},
        {"edtValidTime", [](ui::Form& f) { Find<ui::Edit>(f, "edtValidTime").userSetText("500"); }, "ValidTime", 500,
         "ValidTime", 500},
        {"chbDeviceEnabled", tick("chbDeviceEnabled"), "DeviceEnabled", true, "", 0},
        {"chbCheckActive", tick("chbCheckActive"), "CheckActive", true, "", 0},
        {"chbOldVersion", tick("chbOldVersion"), "OldVersion", true, "", 0},
    };
    OnPage([&](ui::Form& f) {
        EXPECT_EQ(Find<ui::Edit>(f, "edtResult").Text(), "(0) Ошибок нет");
        EXPECT_FALSE(Find<ui::ComboBox>(f, "cbDevices").Enabled()) << "one device";
        EXPECT_FALSE(Find<ui::Edit>(f, "edtStopFlagText").Enabled()) << "stop flag CR";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.control);
            c.act(f);
            if (std::string(c.control) == "cbStopFlag") {
                EXPECT_TRUE(Find<ui::Edit>(f, "edtStopFlagText").Enabled());
                // The preset's codes stay as the text to extend.
                EXPECT_EQ(Find<ui::Edit>(f, "edtStopFlagText").Text(), "#$0D");
            }
            // Read while the page is still open: a control passes its value to the driver at once
            // and does not wait for OK.
            EXPECT_EQ(control->get(c.property), c.value);
        }
    });
    EXPECT_TRUE(Boxes().empty());
    // The registry is written when the core goes, so the keys below are not complete before this.
    Release();
    auto key = DeviceKey(1);
    ASSERT_TRUE(key);
    // Rows with an empty name have no number to compare under Device1. The terminator text and two
    // of the driver's settings are checked separately after the loop.
    for (const Case& c : cases)
        if (*c.registryValue) { EXPECT_EQ(key->read_dword(c.registryValue), c.stored) << c.registryValue; }
    EXPECT_EQ(key->read_string("StopFlagText"), "#$0D#13#10");
    auto driver = registry::current_user().open("Software\\Pelgor\\Drivers\\5.0\\Scaner");
    EXPECT_EQ(driver->read_dword("CheckActive"), 1u);
    EXPECT_EQ(driver->read_dword("OldVersion"), 1u);
}

TEST_F(DriverWindows, RefusedValuesLeaveTheDeviceAsItWas) {
    OnPage([&](ui::Form& f) {
        auto& up = Find<ui::UpDown>(f, "udTrackCount");
        // The device accepts 1 or 2. Its refusal of 0 produces the one message box expected at the
        // end and puts the counter back to 1.
        up.userClickButton(ui::UDBtnType::Down);   // to 0
        EXPECT_EQ(up.Position(), 1) << "the counter shows the count the device keeps";
        EXPECT_EQ(control->get("TrackCount").to_int32(), 1);
        // Makes the text field available; it starts with "#$0D", the code of the preset chosen
        // before.
        Find<ui::ComboBox>(f, "cbStopFlag").userSelect(7);
        auto& text = Find<ui::Edit>(f, "edtStopFlagText");
        // Four ways to fail: a code with a stray letter, a code without digits, a lone apostrophe,
        // and a character Windows-1251 lacks. Each leaves the stored text alone and is reported in
        // the result field, not in a box.
        for (const char* typed : {"#13x", "#$", "'", "'\u2603'"}) {
            SCOPED_TRACE(typed);
            text.userSetText(typed);
            EXPECT_EQ(control->get("StopFlagText").to_string(), "#$0D");
            EXPECT_EQ(Find<ui::Edit>(f, "edtResult").Text(),
                      std::string("Неверный стоп-флаг \"") + typed +
                          "\": ожидаются коды #13, #$0D или текст в апострофах");
        }
        text.userSetText("'END'");
        // A valid text after the refused ones is stored, so an error does not block the field.
        EXPECT_EQ(control->get("StopFlagText").to_string(), "'END'");
        // Letters never reach the time field.
        EXPECT_TRUE(host.type(Find<ui::Edit>(f, "edtValidTime"), "x"));
        // Still the default, as the typed letter was filtered out.
        EXPECT_EQ(control->get("ValidTime").to_int32(), 1000);
    });
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Недопустимое значение."}));
}

TEST_F(DriverWindows, PageSwitchesModelFieldsAndTheLinkToTheQueue) {
    // Leaves one event waiting, so that the emptied queue can be seen once the page is open.
    control->call("SendEvent", std::string("before"));
    // This setting and the next are the reverse of what the page needs to show incoming data; the
    // page must override them while open and put them back on closing.
    control->put("AutoDisable", true);
    control->put("DataEventEnabled", false);
    // 257 is 0x101, whose low byte is 1.
    control->put("LockDevices", 257);
    OnPage([&](ui::Form& f) {
        EXPECT_EQ(control->get("DataCount").to_int32(), 0) << "opening the page empties the queue";
        EXPECT_FALSE(Find<ui::Button>(f, "btnDevices").Enabled()) << "257 locks as 1 does";
        // Entry 3 is the last model. Its port fields and track count mean nothing to the user, so
        // they vanish, and they return with entry 0.
        Find<ui::ComboBox>(f, "cbModel").userSelect(3);
        for (const char* n : {"cbPortNumber", "cbBaudRate", "edtValidTime", "lblTrackCount"})
            EXPECT_FALSE(static_cast<ui::Control*>(f.FindComponent(n))->Visible()) << n;
        Find<ui::ComboBox>(f, "cbModel").userSelect(0);
        EXPECT_TRUE(Find<ui::ComboBox>(f, "cbPortNumber").Visible());
        control->call("SendEvent", std::string("ABC"));
        // The event travels through the message loop, so the text appears after pumping and not
        // when SendEvent returns. The page takes the event, which leaves the queue empty.
        EXPECT_TRUE(lomvex_test::PumpUntil([&] { return Find<ui::Edit>(f, "edtResult").Text() == "COM1: ABC"; }));
        EXPECT_EQ(control->get("DataCount").to_int32(), 0);
        host.click(Find<ui::Button>(f, "btnClear"));
        EXPECT_EQ(Find<ui::Edit>(f, "edtResult").Text(), "");
    });
    EXPECT_TRUE(control->get("AutoDisable").to_bool()) << "restored on closing";
    EXPECT_FALSE(control->get("DataEventEnabled").to_bool());
    control->put("PropertyPageEnabled", false);
    // Unlike 257 above, this value leaves the device button available.
    control->put("LockDevices", 2);
    OnPage([&](ui::Form& f) {
        // ShowProperties enables the page whatever the switch says.
        EXPECT_TRUE(Find<ui::Button>(f, "btnDevices").Enabled());
        EXPECT_TRUE(Find<ui::CheckBox>(f, "chbOldVersion").Enabled());
    });
}

TEST_F(DriverWindows, DeviceEditorAddsRenamesAndReportsAChange) {
    // Both start as the opposite of what is expected, so a handler that never ran would fail the
    // test.
    bool applyBefore = true, applyAfter = false;
    host.onModal("TfmDevice", [this](ui::Form& d) {
        auto& list = Find<ui::ListBox>(d, "lbDevices");
        EXPECT_EQ(list.Items().Count(), 1);
        // The editor pads the number to three places, where the page's own list uses two: "№  2"
        // here and "№ 2" there.
        EXPECT_EQ(list.Items()[0], "№  1 Без названия");
        host.click(Find<ui::Button>(d, "btnAdd"));
        ASSERT_EQ(list.Items().Count(), 2);
        EXPECT_EQ(list.ItemIndex(), 1) << "the new device is current";
        auto& name = Find<ui::Edit>(d, "edtDeviceName");
        // Cleared first because typing adds to the text already there.
        name.userSetText("");
        host.type(name, "Кухня");
        EXPECT_EQ(list.Items()[1], "№  2 Кухня");
        EXPECT_EQ(name.MaxLength(), 20);
        // Ins and Del of the list's menu, in the list.
        host.pressKey(list, ui::vk::Insert);
        EXPECT_EQ(list.Items().Count(), 3);
        // Removes the device that Insert has just added, since an added device becomes the current
        // one. Device 2 has to keep its new name through both steps.
        host.pressKey(list, ui::vk::Delete);
        ASSERT_EQ(list.Items().Count(), 2);
        EXPECT_EQ(list.Items()[1], "№  2 Кухня");
        // Closes the editor from within the name field; the rename has been stored by then and is
        // not undone.
        host.pressKey(name, ui::vk::Escape);
    });
    OnPage([&](ui::Form& f) {
        applyBefore = Find<ui::Button>(f, "ApplyButton").Enabled();
        // Returns after the editor has closed, so the next line sees the page's state after the
        // change.
        host.click(Find<ui::Button>(f, "btnDevices"));
        applyAfter = Find<ui::Button>(f, "ApplyButton").Enabled();
        auto& devices = Find<ui::ComboBox>(f, "cbDevices");
        EXPECT_TRUE(devices.Enabled());
        ASSERT_EQ(devices.Items().Count(), 2);
        EXPECT_EQ(devices.Items()[1], "№ 2 Кухня");
        // Choosing an entry makes that device current at once.
        devices.userSelect(0);
        EXPECT_EQ(control->get("CurrentDeviceNumber").to_int32(), 1);
    });
    EXPECT_FALSE(applyBefore);
    EXPECT_TRUE(applyAfter) << "a change in the editor makes apply available";
    Release();
    auto key = DeviceKey(2);
    // The name reached the store although the editor was left with Escape.
    ASSERT_TRUE(key);
    EXPECT_EQ(key->read_string("DeviceName"), "Кухня");
}

TEST_F(DriverWindows, DeviceEditorReportsWhatTheDriverRefuses) {
    while (control->get("DeviceCount").to_int32() < 99) control->call("AddDevice");
    // Starts as true so that the handler has to run and clear it.
    bool changed = true;
    host.onModal("TfmDevice", [&](ui::Form& d) {
        // By code: a click would leave the name field, which counts as a rename.
        Find<ui::Button>(d, "btnAdd").Click();
        // 99 devices are the limit: the list stays as it was and the refusal comes as a message
        // box.
        EXPECT_EQ(Find<ui::ListBox>(d, "lbDevices").Items().Count(), 99);
        EXPECT_EQ(Find<ui::ListBox>(d, "lbDevices").Items()[11], "№ 12 Без названия");
        Find<ui::Button>(d, "btnClose").Click();
    });
    OnPage([&](ui::Form& f) {
        // The page's list: a blank after the sign up to 9, none from 10 on.
        auto& devices = Find<ui::ComboBox>(f, "cbDevices");
        // Positions count from 0, so entry 8 is device 9.
        EXPECT_EQ(devices.Items()[8], "№ 9 Без названия");
        EXPECT_EQ(devices.Items()[9], "№10 Без названия");
        host.click(Find<ui::Button>(f, "btnDevices"));
        changed = Find<ui::Button>(f, "ApplyButton").Enabled();
    });
    EXPECT_FALSE(changed) << "a refused addition is no change";
    ASSERT_EQ(host.messageBoxes().size(), 1u);
    EXPECT_EQ(host.messageBoxes()[0].text, "Невозможно добавить устройство");
    EXPECT_EQ(host.messageBoxes()[0].caption, "Сканер штрих-кода");
    EXPECT_EQ(host.messageBoxes()[0].flags, ui::MB_OK | ui::MB_ICONERROR);
}

TEST_F(DriverWindows, SearchButtonOpensTheEquipmentSearch) {
    struct Case {
        const char* button;
        bool apply;
    };
    for (const Case& c : {Case{"btnCancel", false}, Case{"btnOK", true}}) {
        SCOPED_TRACE(c.button);
        // Starts as the wrong answer for this round, so a page that never opened cannot pass.
        bool apply = !c.apply;
        // Set anew in each round to press that round's button; it must be there before the page's
        // click opens the search.
        host.onModal("TfmFind", [&](ui::Form& s) { Find<ui::Button>(s, c.button).Click(); });
        OnPage([&](ui::Form& f) {
            host.click(Find<ui::Button>(f, "btnFindDevice"));
            apply = Find<ui::Button>(f, "ApplyButton").Enabled();
        });
        EXPECT_EQ(apply, c.apply) << "OK of the search is a change of the page";
    }
    // Kept in order of opening: in both rounds the page comes first and the search appears on top
    // of it.
    EXPECT_EQ(host.modalLog(), (std::vector<std::string>{"TPropertyFrame", "TfmFind", "TPropertyFrame", "TfmFind"}));
}

TEST_F(DriverWindows, AboutBoxShowsTheLibraryVersion) {
    std::vector<std::string> seen;
    // Serves both openings below, the control's method and the page's button, and gathers their
    // texts in one list.
    host.onModal("TfmAbout", [&](ui::Form& a) {
        seen.push_back(a.Caption());
        seen.push_back(Find<ui::Label>(a, "NameLabel").Caption());
        for (int i = 0; i < Find<ui::ListBox>(a, "lbVersion").Items().Count(); ++i)
            seen.push_back(Find<ui::ListBox>(a, "lbVersion").Items()[i]);
        EXPECT_EQ(a.ClientWidth(), 335);
        host.click(Find<ui::Button>(a, "btnOK"));
    });
    control->call("AboutBox");
    OnPage([&](ui::Form& f) { host.click(Find<ui::Button>(f, "btnAbout")); });
    const std::vector<std::string> one = {"О драйвере", "Сканер штрих-кода", "Версия драйвера: 5.4.3.69"};
    std::vector<std::string> both = one;
    both.insert(both.end(), one.begin(), one.end());
    // The same caption, name and version twice over: both ways lead to an identical box.
    EXPECT_EQ(seen, both);
}

TEST_F(DriverWindows, ExtraParametersApplyOnOkOnlyAndDefaultsAtOnce) {
    // The log is written once it is on: into this test's own folder.
    const std::string first = (home.dir() / "first.log").string(), second = (home.dir() / "second.log").string();
    control->put("LogFileName", first);
    struct Step {
        const char* name;
        // Works the dialog as the user; the two fields after it are what the control must report
        // once the dialog is closed.
        std::function<void(ui::Form&)> act;
        bool enabled;
        std::string file;
    };
    // Read from the control because the default path depends on where the library lies.
    const std::string def = control->get("DefLogFileName").to_string();
    // The order matters. The first step ticks the log and types the second path, then cancels; the
    // second step only presses OK and stores what was left in the dialog. The third changes the
    // path although it is cancelled, and leaves the log on.
    const std::vector<Step> steps = {
        {"cancel stores nothing",
         [&](ui::Form& p) {
             EXPECT_EQ(Find<ui::Edit>(p, "edtLogFileName").Text(), first);
             host.click(Find<ui::CheckBox>(p, "chbLogEnabled"));
             Find<ui::Edit>(p, "edtLogFileName").userSetText(second);
             host.click(Find<ui::Button>(p, "btnCancel"));
         },
         false, first},
        {"OK writes the page",
         [&](ui::Form& p) {
             // The dialog keeps what was typed between showings.
             EXPECT_EQ(Find<ui::Edit>(p, "edtLogFileName").Text(), second);
             host.click(Find<ui::Button>(p, "btnOK"));
         },
         true, second},
        {"defaults at once, even when cancelled",
         [&](ui::Form& p) {
             host.click(Find<ui::Button>(p, "btnDefault"));
             host.click(Find<ui::Button>(p, "btnCancel"));
         },
         true, def},
    };
    // The dialog lives as long as the page: one opening of the page.
    OnPage([&](ui::Form& f) {
        for (const Step& s : steps) {
            SCOPED_TRACE(s.name);
            // Replaced in every round so that it works the current step. It holds references to
            // the loop's variables, which is fine as the click below finishes within the round.
            host.onModal("TfmParams", [&](ui::Form& p) {
                EXPECT_EQ(Find<ui::ListBox>(p, "ListBox").Items()[0], "Лог");
                s.act(p);
            });
            host.click(Find<ui::Button>(f, "btnParams"));
            EXPECT_EQ(control->get("LogEnabled").to_bool(), s.enabled);
            EXPECT_EQ(control->get("LogFileName").to_string(), s.file);
        }
    });
    // The last page chosen is remembered in the driver's key.
    auto key = registry::current_user().open("Software\\Pelgor\\Drivers\\5.0\\Scaner");
    ASSERT_TRUE(key);
    // Present without Release, so this value does not wait for the core to be stored.
    EXPECT_EQ(key->read_dword("PageIndex"), 0u);
}

// --- the data object -------------------------------------------------------------------

struct Sink : IAdviseSink {
    // Empty because the test counts connections and sends no change.
    void OnDataChange(const TFormatEtc&, const TStgMedium&) override {}
};

TEST_F(DriverWindows, DataObjectGivesAMetafilePictureOnly) {
    auto* data = automation::query<IDataObject>(*control, IID_IDataObject);
    ASSERT_NE(data, nullptr);
    TStgMedium m;
    TFormatEtc f;
    struct Case {
        std::uint32_t tymed;
        automation::HResult hr;
    };
    // Tymed is a set of bits, and a request passes when the metafile bit is among them: metafile
    // with GDI is accepted, GDI alone is not. The accepted cases come last, so the medium checked
    // below is a filled one.
    for (const Case& c : {Case{ole::TYMED_ENHMF, ole::DV_E_FORMATETC}, Case{ole::TYMED_GDI, ole::DV_E_FORMATETC},
                          Case{ole::TYMED_HGLOBAL, ole::DV_E_FORMATETC}, Case{ole::TYMED_MFPICT, automation::hr::S_OK},
                          Case{ole::TYMED_MFPICT | ole::TYMED_GDI, automation::hr::S_OK}}) {
        f.Tymed = c.tymed;
        EXPECT_EQ(data->GetData(f, m), c.hr) << c.tymed;
    }
    ASSERT_EQ(m.Tymed, ole::TYMED_MFPICT);
    ASSERT_TRUE(m.hMetaFilePict);
    // The 28 by 28 window: 741 HIMETRIC units each way.
    EXPECT_EQ(m.hMetaFilePict->mm, 8);
    // One inch is 2540 units, so 28 pixels at 96 to the inch give 740.8, rounded to 741.
    EXPECT_EQ(m.hMetaFilePict->xExt, 741);
    EXPECT_EQ(m.hMetaFilePict->yExt, 741);
    EXPECT_EQ(m.hMetaFilePict->hMF->ExtX, 741);
    // The picture inside counts pixels, while the extents around it are in HIMETRIC units.
    EXPECT_EQ(m.hMetaFilePict->hMF->Picture.Width(), 28);
    // By the OLE rules an empty field here leaves freeing the medium to the receiver.
    EXPECT_FALSE(m.UnkForRelease);

    // An invalid pointer, not to be followed: it shows that the call clears its output even though
    // it fails.
    std::vector<TFormatEtc>* formats = reinterpret_cast<std::vector<TFormatEtc>*>(1);
    EXPECT_EQ(data->EnumFormatEtc(1, formats), automation::hr::E_NOTIMPL);
    EXPECT_EQ(formats, nullptr);
    EXPECT_EQ(data->GetDataHere(f, m), automation::hr::E_NOTIMPL);
    EXPECT_EQ(data->QueryGetData(f), automation::hr::E_NOTIMPL);
    TFormatEtc out;
    EXPECT_EQ(data->GetCanonicalFormatEtc(f, out), automation::hr::E_NOTIMPL);
    EXPECT_EQ(data->SetData(f, m, false), automation::hr::E_NOTIMPL);

    // Advises: none before the first DAdvise.
    std::vector<TStatData>* advises = nullptr;
    EXPECT_EQ(data->DUnadvise(1), ole::OLE_E_NOCONNECTION);
    EXPECT_EQ(data->EnumDAdvise(advises), automation::hr::E_FAIL);
    Sink sink;
    std::uint32_t c1 = 0, c2 = 0;
    EXPECT_EQ(data->DAdvise(f, 0, &sink, c1), automation::hr::S_OK);
    EXPECT_EQ(data->DAdvise(f, 0, &sink, c2), automation::hr::S_OK);
    // The same sink may be connected twice; each connection gets its own number.
    EXPECT_NE(c1, c2);
    EXPECT_EQ(data->EnumDAdvise(advises), automation::hr::S_OK);
    ASSERT_NE(advises, nullptr);
    EXPECT_EQ(advises->size(), 2u);
    EXPECT_EQ(data->DUnadvise(c1), automation::hr::S_OK);
    // A number is good for one disconnection; the other connection does not make it valid again.
    EXPECT_EQ(data->DUnadvise(c1), ole::OLE_E_NOCONNECTION);
}

TEST(DesignTimeWindow, TakesTheSizeOfItsBitmap) {
    TAxWinControl w;
    EXPECT_EQ(w.Width(), 28) << "the library's picture is 28 by 28";
    // A raised frame, and the picture's transparent colour shows the face.
    const ui::Picture p = w.Paint();
    auto rgb = [&](int x, int y) {
        // Rows follow one another with four bytes to a pixel. In a picture 28 wide, (5, 3) starts
        // at byte (3 * 28 + 5) * 4 = 356.
        const std::uint8_t* px = &p.rgba()[static_cast<std::size_t>((y * p.Width() + x) * 4)];
        return std::vector<int>{px[0], px[1], px[2]};
    };
    // Light at the top left and dark at the bottom right is what makes the frame look raised.
    EXPECT_EQ(rgb(0, 0), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(rgb(27, 27), (std::vector<int>{160, 160, 160}));
    EXPECT_EQ(rgb(5, 3), (std::vector<int>{240, 240, 240}));
    EXPECT_EQ(rgb(2, 10), (std::vector<int>{0, 0, 0})) << "a bar of the barcode";
    ui::Picture empty;
    w.SetBitmap(empty);
    EXPECT_EQ(w.Width(), 28) << "an empty bitmap keeps the size";
    ui::Picture big;
    // 50 by 30 pixels at four bytes each are 6000 bytes, matching the size passed alongside.
    big.assign(50, 30, std::vector<std::uint8_t>(50 * 30 * 4, 0));
    w.SetBitmap(big);
    EXPECT_EQ(w.Width(), 50);
    EXPECT_EQ(w.Height(), 30);
}

}  // namespace

namespace {

// The page's search button opens the equipment search of the library, here
// over one pseudo-terminal as COM1 (the other ports do not exist).
TEST_F(DriverWindows, ThePageOpensTheEquipmentSearch) {
    std::string caption, rowCaption;
    bool checked = false;
    host.onModal("TfmFind", [&](ui::Form& f) {
        caption = f.Caption();
        rowCaption = Find<ui::CheckBox>(f, "chkPort1").Caption();
        // Read before anything is clicked: the port comes already ticked.
        checked = Find<ui::CheckBox>(f, "chkPort1").Checked();
        Find<ui::ComboBox>(f, "cbBaudRate").userSelect(4);   // "4800"
        host.click(Find<ui::Button>(f, "btnOK"));
    });
    OnPage([&](ui::Form& f) { host.click(Find<ui::Button>(f, "btnFindDevice")); });
    EXPECT_EQ(caption, "Поиск оборудования");
    EXPECT_EQ(rowCaption, "COM1");
    EXPECT_TRUE(checked);
    // Entry 4 of the rate list carries code 5, so the code was stored and not the position. It
    // also shows that OK in the search sets the current device's rate.
    EXPECT_EQ(control->get("BaudRate").to_int32(), 5);
}

}  // namespace
