// liblomvex.so as the program and a 1C:Enterprise host use it: registered
// in a fresh registry, created by ProgID or class id, driven by name and
// number, with DataEvent raised on the creating thread by a device whose
// frames come from a worker thread.
#include "platform/automation/classes.h"
#include "platform/automation/events.h"
#include "platform/automation/members.h"
#include "platform/automation/pump.h"
#include "platform/registry/registry.h"
#include "platform/ui/headless.h"
#include "platform/ui/ui.h"
#include "scanner_driver/Scaner_TLB.h"
#include "scanner_driver/untAddinIntf.h"
#include "scanner_driver/untAxCtrl.h"
#include "platform/serial/port.h"
#include "tests/platform/registry/scoped_config_home.h"
#include "tests/platform/serial/test_support.h"
#include "tests/scanner_driver/com_ports.h"
#include "tests/scanner_driver/driver_support.h"
#include "tests/support/latin_words.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

using namespace lomvex;
using lomvex_test::ReadFile;
using automation::ObjectPtr;
using automation::Variant;
using lomvex_test::FakeDevice;
using lomvex_test::PumpUntil;

namespace {

constexpr const char* kClassId = "{691870D7-592F-11D3-B029-0000E8DBEDCE}";

// An object without members of its own that offers one native interface.
template <class I>
class NativeObject : public automation::Object, public I {
public:
    NativeObject(const char* iid) : iid_(iid) {}
    void* query_interface(std::string_view iid) override { return iid == iid_ ? static_cast<I*>(this) : nullptr; }

protected:
    // Lookup by name and call by number both throw, so a driver that tried to reach such an object
    // through dispatch instead of its native interface would get an error.
    automation::DispId do_id_of_name(std::string_view name) override {
        throw automation::Error(automation::hr::DISP_E_UNKNOWNNAME, std::string(name));
    }
    Variant do_invoke(automation::DispId, unsigned, automation::Args&) override {
        throw automation::Error(automation::hr::DISP_E_MEMBERNOTFOUND, "no members");
    }

private:
    std::string iid_;
};

// A link client that records the text of each notification. Connect and Disconnect only report
// success, because the tests look at the driver's side of the link.
class PageClient : public NativeObject<IPageEvent> {
public:
    PageClient() : NativeObject(IID_IPageEvent) {}
    automation::HResult Connect(ObjectPtr) override { return 0; }
    automation::HResult Notify(const std::string& text) override {
        notes.push_back(text);
        return 0;
    }
    automation::HResult Disconnect() override { return 0; }
    std::vector<std::string> notes;
};

// Plays the 1C side of the event interface and records what it is sent. A test sets depthResult or
// flushResult beforehand to make that call fail; the depth is still stored and the flush still
// counted in that case.
class Host1C : public NativeObject<IAsyncEvent> {
public:
    Host1C() : NativeObject(IID_IAsyncEvent) {}
    automation::HResult SetQueueDepth(std::int32_t d) override {
        depth = d;
        return depthResult;
    }
    automation::HResult GetQueueDepth(std::int32_t& d) override {
        d = depth;
        return 0;
    }
    automation::HResult PostEvent(const std::string& source, const std::string& message,
                                  const std::string& data) override {
        // The three parts are joined so that one comparison covers them all: source, message and
        // data give "BarCodeScaner|BarCodeValue|1".
        posts.push_back(source + "|" + message + "|" + data);
        return 0;
    }
    automation::HResult FlushQueue() override {
        ++flushes;
        return flushResult;
    }
    std::int32_t depth = 0;
    automation::HResult depthResult = 0, flushResult = 0;
    std::vector<std::string> posts;
    int flushes = 0;
};

// Runs the built library through its registration, with fake devices in place of its own device
// classes. The members are built before SetUp runs, so the library registers itself in the
// temporary home. The control is declared after the bench and therefore never outlives the
// factories the bench handed out.
class DriverLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        auto classes = automation::register_server(LOMVEX_LIBRARY);
        // The control and its property page, which has a class id only.
        ASSERT_EQ(classes.size(), 2u);
        EXPECT_EQ(classes[0].prog_id, "AddIn.Rekonvel");
        EXPECT_EQ(classes[1].class_id, CLASS_PropertyPage);
        EXPECT_EQ(classes[1].prog_id, "");
        control = automation::create_object("AddIn.Rekonvel");
        PlugFakes(*control);
    }
    // The fakes are unplugged while the control is still there to be asked for its host interface,
    // and the event connection is cut before the control is released. The null check is for tests
    // that release the control themselves.
    void TearDown() override {
        if (control) UnplugFakes(*control);
        connection.disconnect();
        control.reset();
    }
    void PlugFakes(automation::Object& c) {
        auto* host = automation::query<IDriverHost>(c, IID_IDriverHost);
        ASSERT_NE(host, nullptr);
        // Device types 0 to 3 each get a factory from the bench. This happens before a test
        // enables a device, so enabling one opens a fake and not a port.
        for (std::uint8_t t = 0; t <= 3; ++t) host->RegisterDeviceClass(t, bench.Factory(t));
    }
    void UnplugFakes(automation::Object& c) {
        auto* host = automation::query<IDriverHost>(c, IID_IDriverHost);
        for (std::uint8_t t = 0; t <= 3; ++t) host->UnregisterDeviceClass(t);
    }
    // Connects a sink that records DataEvent and what the handler read.
    void Listen() {
        sink = automation::make_object<automation::EventSink>();
        // The handler works as a client script would: it selects the event by its number, reads
        // the data of the selected event and deletes it. The selection has to come first, since
        // ScanData and DeleteEvent take no number. After each delivery the queue is one event
        // shorter.
        sink->on(*control, "DataEvent", [this](automation::Args& a) {
            int id = a[0].to_int32();
            ids.push_back(id);
            threads.insert(std::this_thread::get_id());
            control->put("EventNumber", id);
            scans.push_back(control->get("ScanData").to_string());
            control->call("DeleteEvent");
        });
        // Kept in a member because the connection has to last beyond this call; TearDown cuts it.
        connection = automation::EventConnection(control, sink);
    }
    FakeDevice& Device(int port = 1) { return *bench.OnPort(port); }
    // Gives the text of the automation error that the call raised, or "no error" if it returned.
    // Other exception types pass through and fail the test. The code is checked too, so an error
    // carrying a success code does not go unnoticed.
    std::string ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const automation::Error& e) {
            EXPECT_TRUE(automation::failed(e.code()));
            return e.what();
        }
        return "no error";
    }

    vorlanto_test::ScopedConfigHome home;
    // Unplugging the fakes brings back the library's serial class, which
    // opens an enabled device's port: let no port name reach a real one.
    lomvex_test::ScopedComPorts noPorts{{}};
    lomvex_test::FakeBench bench;
    ObjectPtr control;
    automation::Ptr<automation::EventSink> sink;
    automation::EventConnection connection;
    std::vector<int> ids;
    std::vector<std::string> scans;
    // A set, so that comparing it with a single id proves that every delivery ran on that one
    // thread.
    std::set<std::thread::id> threads;
};

TEST_F(DriverLibrary, RegistersItsClassAndIsCreatedByProgIdOrClassId) {
    auto tree = registry::current_user();
    EXPECT_EQ(tree.open("Software\\Classes\\AddIn.Rekonvel\\CLSID")->read_string(""), kClassId);
    auto server = tree.open(std::string("Software\\Classes\\CLSID\\") + kClassId + "\\InprocServer32");
    ASSERT_TRUE(server);
    // The registered path is the resolved one, so the expected value is made canonical too; a
    // relative path or a link in LOMVEX_LIBRARY would otherwise differ.
    EXPECT_EQ(server->read_string(""), std::filesystem::canonical(LOMVEX_LIBRARY).string());
    EXPECT_EQ(server->read_string("ThreadingModel"), "Apartment");
    EXPECT_EQ(automation::class_id_of("AddIn.Rekonvel"), kClassId);
    ObjectPtr byId = automation::create_object_by_class_id(kClassId);
    EXPECT_EQ(byId->get("Version").to_string(), "5.4.3.69");

    // Unregistered, the class is gone; vorlanto-regsvr registers it again.
    automation::unregister_server(LOMVEX_LIBRARY);
    // The fixture's control is still alive and the library still loaded at this point. Creation by
    // ProgID fails all the same, because it depends on the registry entry.
    try {
        automation::create_object("AddIn.Rekonvel");
        ADD_FAILURE();
    } catch (const automation::Error& e) {
        EXPECT_EQ(e.code(), automation::hr::CO_E_CLASSSTRING);
    }
    // The tool runs as a process of its own, yet the checks after it find its entries from here,
    // so both processes work on the same registry.
    std::string cmd = std::string(REGSVR_TOOL) + " " + LOMVEX_LIBRARY;
    FILE* p = ::popen(cmd.c_str(), "r");
    char buf[512] = {};
    // One byte less than the buffer is read, so the zeroed last byte stays a terminator. The
    // comparison uses the length actually read.
    std::size_t n = std::fread(buf, 1, sizeof buf - 1, p);
    EXPECT_EQ(::pclose(p), 0);
    EXPECT_EQ(std::string(buf, n), std::string("registered AddIn.Rekonvel ") + kClassId + "\nregistered " +
                                       CLASS_PropertyPage + "\n");
    // The page is known by its class id, with the library as its server.
    EXPECT_TRUE(registry::current_user().exists(std::string("Software\\Classes\\CLSID\\") + CLASS_PropertyPage +
                                                "\\InprocServer32"));
    EXPECT_EQ(automation::create_object("AddIn.Rekonvel")->get("DeviceCount").to_int32(), 1);
}

TEST_F(DriverLibrary, MembersByNumberEnglishAndRussianName) {
    auto members = control->members();
    // These are the 39 properties and 8 methods that the 1C interface counts separately.
    ASSERT_EQ(members.size(), 47u);
    auto tlb = Members();
    for (std::size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(members[i].name, tlb[i].Name);
        EXPECT_EQ(members[i].id, tlb[i].Id);
        // Help holds the Russian name. Where it is empty the member has one name only, and there
        // is no alias to compare.
        if (*tlb[i].Help) {
            EXPECT_EQ(members[i].aliases, std::vector<std::string>{tlb[i].Help});
        }
    }
    // Names are matched without regard to case, and the Russian name leads to the same number. The
    // writes and reads below mix both names and numbers to show that they reach one member.
    EXPECT_EQ(control->id_of_name("portnumber"), 12);
    EXPECT_EQ(control->id_of_name("НомерПорта"), 12);
    // This is the number that OLE reserves for an about box, not one of the driver's own series.
    EXPECT_EQ(control->id_of_name("AboutBox"), -552);
    control->put("СкоростьОбмена", 10);
    EXPECT_EQ(control->get_id(13).to_int32(), 10);
    control->put_id(12, 4);
    EXPECT_EQ(control->get("PortNumber").to_int32(), 4);
    EXPECT_EQ(control->get("ОписаниеУстройства").to_string(), "Сканер штрих-кода");
    EXPECT_EQ(control->call("ДобавитьУстройство").to_int32(), 0);
    EXPECT_EQ(control->get("DeviceCount").to_int32(), 2);
    // The function tables of the two interfaces.
    EXPECT_EQ(FunctionCount(false), 65);
    EXPECT_EQ(FunctionCount(true), 73);
    // A property can have two entries under one name, one to read and one to write, so the kind is
    // needed to tell them apart: PortNumber has slots 22 and 23. A missing entry gives -1.
    auto slot = [](const char* name, TFuncDesc::Kind k) {
        for (const auto& f : Functions())
            if (std::string(f.Member->Name) == name && f.FuncKind == k) return f.Slot;
        return -1;
    };
    // Slots 0 to 6 belong to IUnknown (three) and IDispatch (four), so the first own function
    // stands at 7. With 65 functions the slots run from 7 to 71, where SendEvent is; with 73 they
    // run to 79, where DefLogFileName is.
    EXPECT_EQ(slot("ResultCode", TFuncDesc::Kind::PropertyGet), 7);
    EXPECT_EQ(slot("PortNumber", TFuncDesc::Kind::PropertyGet), 22);
    EXPECT_EQ(slot("PortNumber", TFuncDesc::Kind::PropertyPut), 23);
    EXPECT_EQ(slot("AboutBox", TFuncDesc::Kind::Method), 56);
    EXPECT_EQ(slot("SendEvent", TFuncDesc::Kind::Method), 71);
    EXPECT_EQ(slot("DefLogFileName", TFuncDesc::Kind::PropertyGet), 79);
}

TEST_F(DriverLibrary, ResultsAndFailuresAsTheCallerSeesThem) {
    EXPECT_EQ(control->get("ResultCode").to_int32(), 0);
    // There are two ways to fail. Calls such as this one return a negative code, which ResultCode
    // and ResultDescription then keep, while the property writes in the table below raise an
    // error.
    EXPECT_EQ(control->call("DeleteDevice").to_int32(), -8);
    EXPECT_EQ(control->get("ResultDescription").to_string(), "Невозможно удалить устройство");
    struct Case {
        const char* label;
        std::function<void()> call;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"BaudRate 8", [&] { control->put("BaudRate", 8); }, "Недопустимое значение"},
        {"TrackCount 3", [&] { control->put("TrackCount", 3); }, "Недопустимое значение"},
        {"CurrentDeviceNumber 7", [&] { control->put("CurrentDeviceNumber", 7); }, "Логическое устройство не найдено"},
        {"EventNumber 5", [&] { control->put("EventNumber", 5); }, "Недопустимое значение"},
        {"StopFlagText #13x", [&] { control->put("StopFlagText", "#13x"); }, "\"13x\" не является целым числом"},
        {"DeviceEnabled on a busy port", [&] {
             // The port becomes busy only when this case runs, so the cases before it are not
             // affected.
             bench.busyPorts.insert(1);
             control->put("DeviceEnabled", true);
         }, "Порт недоступен"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The text is kept because calling ErrorOf again would repeat the write. It is compared
        // with the expected message and then searched for Latin words, so a library text that was
        // left untranslated would fail here.
        const std::string said = ErrorOf(c.call);
        EXPECT_EQ(said, c.message);
        EXPECT_EQ(test::LatinWordsIn(said), "");
    }
    // Failed writes leave the stored result alone.
    EXPECT_EQ(control->get("ResultCode").to_int32(), -8);
    // The refused enabling must not leave the device marked as enabled.
    EXPECT_FALSE(control->get("DeviceEnabled").to_bool());

    EXPECT_EQ(control->call("AddDevice").to_int32(), 0);
    EXPECT_EQ(control->get("ResultDescription").to_string(), "Ошибок нет");
    control->put("PortData", "x");
    // The new device is now the current one and was never enabled, so the write is refused by
    // return code and not by an error.
    EXPECT_EQ(control->call("WritePortData").to_int32(), -11);
    EXPECT_EQ(control->get("ResultDescription").to_string(), "Устройство не включено");
    // SendEvent needs its argument.
    EXPECT_EQ(ErrorOf([&] { control->call("SendEvent"); }).rfind("Неверное число параметров", 0), 0u);
}

TEST_F(DriverLibrary, DataEventArrivesOnTheCreatingThread) {
    Listen();
    control->put("DeviceEnabled", true);
    // The frames come from another thread while this one only processes messages, so the thread
    // check below means something.
    Device().EmitFromWorker({"4600001\r", "AB\tC"});
    ASSERT_TRUE(PumpUntil([&] { return ids.size() == 2; }));
    EXPECT_EQ(ids, (std::vector<int>{1, 2}));
    // Control characters are given as a number sign and two hexadecimal digits: the carriage
    // return becomes #0D and the tab #09. The rest of the data is unchanged.
    EXPECT_EQ(scans, (std::vector<std::string>{"4600001#0D", "AB#09C"}));
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(control->get("DataCount").to_int32(), 0);   // the handler deleted them

    // With delivery off the events wait; the host reads them by number.
    control->put("DataEventEnabled", false);
    // The number is 3 although events 1 and 2 are already deleted, since deleting does not free a
    // number.
    EXPECT_EQ(control->call("SendEvent", "manual").to_int32(), 3);
    automation::process_messages();
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_EQ(control->get("DataCount").to_int32(), 1);
    // Two events now wait. Switching delivery on sends the first, number 3, and AutoDisable
    // switches delivery off again, so event 4 stays in the queue however many messages are
    // processed afterwards.
    control->put("AutoDisable", true);
    control->call("SendEvent", "second");
    control->put("DataEventEnabled", true);
    ASSERT_TRUE(PumpUntil([&] { return ids.size() == 3; }));
    EXPECT_FALSE(control->get("DataEventEnabled").to_bool());
    automation::process_messages();
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(scans.back(), "manual");
}

TEST_F(DriverLibrary, TheLogShowsEveryCall) {
    auto log = home.dir() / "lomvex.log";
    Listen();
    control->put("LogFileName", log.string());
    control->put("LogEnabled", true);
    control->get("PortNumber");
    // The refused write is part of the test: its log entry has the name but no value and no line
    // end, so the next entry follows on the same line.
    ErrorOf([&] { control->put("BaudRate", 8); });
    control->put("DeviceEnabled", true);
    control->call("SendEvent", "ABC");
    ASSERT_TRUE(PumpUntil([&] { return ids.size() == 1; }));
    // The log is switched off before it is read, so the calls made from here on add nothing to the
    // text being compared.
    control->put("LogEnabled", false);
    EXPECT_EQ(control->get("DefLogFileName").to_string(),
              std::filesystem::canonical(LOMVEX_LIBRARY).replace_extension(".log").string());

    std::string text = ReadFile(log);
    // Every line starts with the moment of its call.
    std::regex stamp(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d\d\d )");
    // Nine calls carry a stamp: the four made here after the log was switched on, the event
    // itself, the three calls of the handler, and the switching off.
    EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), stamp), std::sregex_iterator()), 9);
    // With each stamp replaced by a fixed mark, the whole text can be compared exactly. Scanned
    // data appears only as its length, "[3]" for "ABC", both for the call and for the event.
    text = std::regex_replace(text, stamp, "<t>");
    // Switching the log on logs the value only, switching it off the name only.
    EXPECT_EQ(text,
              "   1\r\n"
              "<t>Get_PortNumber   1\r\n"
              "<t>Set_BaudRate"
              "<t>Set_DeviceEnabled   1\r\n"
              "<t>SendEvent   \r\n"
              "   Data : [3]\r\n"
              "   Result : 1\r\n"
              "<t>ScanerDataEvent   \r\n"
              "   Port  : COM1\r\n"
              "   Model  : Сканер штрих-кода\r\n"
              "   Track1 : \r\n"
              "   Track2 : \r\n"
              "   Track3 : \r\n"
              "   ScanData : [3]\r\n"
              "   EventID : 1\r\n"
              "   DeviceNumber : 1\r\n"
              "<t>Set_EventNumber   1\r\n"
              "<t>Get_ScanData   [3]\r\n"
              "<t>DeleteEvent   0\r\n"
              "<t>Set_LogEnabled");
}

TEST_F(DriverLibrary, ALinkClientTakesTheEventsAsText) {
    Listen();
    // No messages are processed between this call and Connect, so the event is still queued when
    // the link client arrives, and Connect has something to remove.
    control->call("SendEvent", "before");
    auto* link = automation::query<IPageEvent>(*control, IID_IPageEvent);
    ASSERT_NE(link, nullptr);
    auto client = automation::make_object<PageClient>();
    EXPECT_EQ(link->Connect(client), 0);
    EXPECT_EQ(control->get("DataCount").to_int32(), 0);   // connecting empties the queue
    control->put("DeviceEnabled", true);
    Device().EmitFromWorker({"123"});
    // The link client gets the port name and the data in one string, "COM1: 123". Its events leave
    // the queue without a DeleteEvent call, which the later count of 0 confirms.
    ASSERT_TRUE(PumpUntil([&] { return client->notes.size() == 1; }));
    control->call("SendEvent", "456");
    ASSERT_TRUE(PumpUntil([&] { return client->notes.size() == 2; }));
    EXPECT_EQ(client->notes, (std::vector<std::string>{"COM1: 123", "COM1: 456"}));
    EXPECT_EQ(control->get("DataCount").to_int32(), 0);
    EXPECT_TRUE(ids.empty());   // no DataEvent while a link client is connected
    EXPECT_EQ(link->Disconnect(), 0);
    // With the link client gone, events go to the DataEvent handler again. It sees "789" alone and
    // none of the earlier ones.
    control->call("SendEvent", "789");
    ASSERT_TRUE(PumpUntil([&] { return ids.size() == 1; }));
    EXPECT_EQ(scans, (std::vector<std::string>{"789"}));
}

TEST_F(DriverLibrary, OnlyTheFirstControlOfTheProcessReceivesEvents) {
    Listen();
    ObjectPtr second = automation::create_object("AddIn.Rekonvel");
    std::vector<int> secondIds;
    auto secondSink = automation::make_object<automation::EventSink>();
    secondSink->on(*second, "DataEvent", [&](automation::Args& a) { secondIds.push_back(a[0].to_int32()); });
    automation::EventConnection secondLink(second, secondSink);
    // One core: the second control sees the first one's devices.
    control->call("AddDevice");
    EXPECT_EQ(second->get("DeviceCount").to_int32(), 2);
    // Sent through the second control but received by the first one's handler: the queue is
    // shared, and only one control raises its events.
    second->call("SendEvent", "a");
    ASSERT_TRUE(PumpUntil([&] { return ids.size() == 1; }));
    EXPECT_TRUE(secondIds.empty());
    // Released, the first control hands the events to the next one.
    UnplugFakes(*control);
    connection.disconnect();
    control.reset();
    second->call("SendEvent", "b");
    ASSERT_TRUE(PumpUntil([&] { return secondIds.size() == 1; }));
    // The number is 2 because the core and its numbering outlived the first control; the event "a"
    // was number 1.
    EXPECT_EQ(secondIds, std::vector<int>{2});
}

TEST_F(DriverLibrary, ADeviceListSurvivesTheLastControl) {
    // The name goes to the first device. AddDevice then makes the second one current, so the model
    // goes to that one, and each device has a value of its own to be found again.
    control->put("CurrentDeviceName", "Касса");
    control->call("AddDevice");
    control->put("Model", 6);
    UnplugFakes(*control);
    // This was the only control, so the core ends with it and the next control has to start from
    // the stored list.
    control.reset();
    // A new core reads what the previous one wrote.
    control = automation::create_object("AddIn.Rekonvel");
    PlugFakes(*control);
    EXPECT_EQ(control->get("DeviceCount").to_int32(), 2);
    // The choice of the current device is stored as well. Numbers count from 1 and indexes from 0,
    // so number 2 is index 1, and index 0 below selects the first device.
    EXPECT_EQ(control->get("CurrentDeviceNumber").to_int32(), 2);
    EXPECT_EQ(control->get("DeviceDescription").to_string(), "C\u0447итыватель магнитных карт USB NCR");
    control->put("CurrentDeviceIndex", 0);
    EXPECT_EQ(control->get("CurrentDeviceName").to_string(), "Касса");
    EXPECT_EQ(control->call("SendEvent", "x").to_int32(), 1);   // a new core numbers from 1
}

TEST_F(DriverLibrary, PropertyPageSwitchAndClientType) {
    // The library's windows show on the program's host.
    ui::HeadlessHost host;
    ui::Application app(host);
    bool pageEnabled = false;
    // The handler runs while ShowProperties is waiting for the window, and the modal result it
    // sets ends that wait. The model box is looked up by name and tested for null before its state
    // is read.
    host.onModal("TPropertyFrame", [&](ui::Form& f) {
        pageEnabled = f.FindComponent("cbModel") && static_cast<ui::Control*>(f.FindComponent("cbModel"))->Enabled();
        f.ModalResult(ui::mrCancel);
    });
    host.onModal("TfmAbout", [](ui::Form& f) { f.ModalResult(ui::mrOk); });
    EXPECT_EQ(control->get("ClientType").to_int32(), 0);
    // With the switch off, the page opened by ShowProperties is still usable, and afterwards the
    // switch reads off again. Both halves are checked below.
    control->put("PropertyPageEnabled", false);
    EXPECT_EQ(control->call("ShowProperties").to_int32(), 0);
    EXPECT_TRUE(pageEnabled);
    EXPECT_FALSE(control->get("PropertyPageEnabled").to_bool());
    control->call("AboutBox");
    EXPECT_EQ(host.modalLog(), (std::vector<std::string>{"TPropertyFrame", "TfmAbout"}));
    // 257 does not fit in a byte: cut down to one it would read back as 1, so the test shows that
    // the whole number is kept.
    control->put("LockDevices", 257);
    EXPECT_EQ(control->get("LockDevices").to_int32(), 257);
    control->put("ApplicationHandle", 77);
    EXPECT_EQ(control->get("ApplicationHandle").to_int32(), 77);
    EXPECT_EQ(control->get("ApplicationTitle").to_string(), "liblomvex");
}

// A host with no window model gets a clear failure, not a crash, and the
// page switch stays as it was.
TEST_F(DriverLibrary, WindowsWithoutAnApplicationFailClearly) {
    // Set to off beforehand so that the last check can tell whether the failed ShowProperties put
    // the switch back. No application object is created in this test, which is what makes both
    // calls fail.
    control->put("PropertyPageEnabled", false);
    for (const char* member : {"ShowProperties", "AboutBox"}) {
        try {
            control->call(member);
            ADD_FAILURE() << member << " succeeded";
        } catch (const automation::Error& e) {
            EXPECT_STREQ(e.what(), "Окна драйвера недоступны: программа не показывает окон") << member;
        }
    }
    EXPECT_FALSE(control->get("PropertyPageEnabled").to_bool());
}

// --- the 1C:Enterprise host ---------------------------------------------------------

class Driver1C : public DriverLibrary {
protected:
    // The base goes first because both interfaces are obtained from its control. They are plain
    // pointers into that control and are of no use once it is released.
    void SetUp() override {
        DriverLibrary::SetUp();
        members = automation::query<IAddinMembers>(*control, IID_IAddinMembers);
        lifecycle = automation::query<IAddinLifecycle>(*control, IID_IAddinLifecycle);
        ASSERT_NE(members, nullptr);
        ASSERT_NE(lifecycle, nullptr);
    }
    std::int32_t Property(const std::string& name) {
        // Starts at -2 because a failed lookup writes -1; a result of -2 would mean that the
        // lookup wrote nothing.
        std::int32_t i = -2;
        members->LookupProperty(name, i);
        return i;
    }
    IAddinMembers* members = nullptr;
    IAddinLifecycle* lifecycle = nullptr;
};

TEST_F(Driver1C, EveryMemberUnderBothNames) {
    std::string name;
    EXPECT_EQ(members->ExtensionName(name), 0);
    EXPECT_EQ(name, "Rekonvel");
    std::int32_t props = 0, methods = 0;
    members->PropertyCount(props);
    members->MethodCount(methods);
    EXPECT_EQ(props, 39);
    EXPECT_EQ(methods, 8);
    // The tables follow the interface, each member under both names.
    std::vector<std::string> propNames, methodNames;
    // The names are collected in the order of the member table, separately for properties and
    // methods. The position in each list is then the index that the 1C interface uses, which the
    // title loop below relies on.
    for (const auto& m : Members()) {
        (m.MemberKind == TMemberDesc::Kind::Property ? propNames : methodNames).push_back(m.Name);
        std::int32_t index = -2;
        // Properties and methods have index series of their own, so the lookup function is chosen
        // by the kind of member and then used for both names.
        auto lookup = m.MemberKind == TMemberDesc::Kind::Property ? &IAddinMembers::LookupProperty
                                                                   : &IAddinMembers::LookupMethod;
        EXPECT_EQ((members->*lookup)(m.Name, index), 0) << m.Name;
        std::int32_t byRussian = -2;
        if (*m.Help) {
            EXPECT_EQ((members->*lookup)(m.Help, byRussian), 0) << m.Help;
            EXPECT_EQ(byRussian, index) << m.Help;
        }
    }
    for (int i = 0; i < props; ++i) {
        std::string en;
        members->PropertyTitle(i, 0, en);
        EXPECT_EQ(en, AnsiUpperCase(propNames[i]));
    }
    ASSERT_EQ(methodNames.size(), 8u);
    std::string title;
    // Index 7 is the last of the eight methods. Index 8 is one too far: it gives S_FALSE and an
    // empty title, not the title left over from the call before.
    EXPECT_EQ(members->MethodTitle(7, 0, title), 0);
    EXPECT_EQ(title, "SENDEVENT");
    EXPECT_EQ(members->MethodTitle(8, 0, title), S_FALSE);
    EXPECT_EQ(title, "");

    // Written in small letters on purpose: the lookup ignores case for Cyrillic as well as Latin
    // names.
    std::int32_t port = Property("номерпорта");
    EXPECT_EQ(port, 8);   // after the eight properties before it
    EXPECT_EQ(Property("PORTNUMBER"), port);
    std::int32_t none = 0;
    EXPECT_EQ(members->LookupProperty("НетТакого", none), S_FALSE);
    EXPECT_EQ(none, -1);
    EXPECT_EQ(members->PropertyTitle(port, 1, title), 0);
    EXPECT_EQ(title, "НОМЕРПОРТА");
    EXPECT_EQ(members->PropertyTitle(port, 0, title), 0);
    EXPECT_EQ(title, "PORTNUMBER");
    EXPECT_EQ(members->PropertyTitle(99, 0, title), S_FALSE);

    std::int32_t flag = -1;
    members->PropertyWritable(Property("DeviceCount"), flag);
    EXPECT_EQ(flag, 0);
    members->PropertyWritable(port, flag);
    EXPECT_EQ(flag, 1);
    members->PropertyReadable(port, flag);
    EXPECT_EQ(flag, 1);
    flag = -1;
    // A bad index leaves the flag untouched, unlike the title, which is emptied. The flag is set
    // to -1 first so that this can be seen.
    EXPECT_EQ(members->PropertyWritable(99, flag), S_FALSE);
    EXPECT_EQ(flag, -1);

    // The host passes an array with one element, and the driver fills that element in place with
    // the version as text.
    automation::Array version(std::vector<Variant>{Variant()});
    EXPECT_EQ(lifecycle->QueryVersion(version), 0);
    EXPECT_EQ(version.at({0}), Variant("1000"));
}

TEST_F(Driver1C, ReadsWritesAndCallsGoThroughTheControl) {
    Variant v;
    EXPECT_EQ(members->ReadProperty(Property("DeviceEnabled"), v), 0);
    EXPECT_EQ(v, Variant(0));   // an integer, not a boolean
    // A boolean is accepted when writing, but reading gives the integer 1.
    EXPECT_EQ(members->WriteProperty(Property("УстройствоВключено"), Variant(true)), 0);
    members->ReadProperty(Property("DeviceEnabled"), v);
    EXPECT_EQ(v, Variant(1));
    EXPECT_EQ(members->WriteProperty(Property("BaudRate"), Variant(10)), 0);
    EXPECT_EQ(control->get("BaudRate").to_int32(), 10);

    // Errors do not cross this interface as exceptions: the call returns a failure code and the
    // text is fetched separately. A bad index gives S_FALSE instead, which does not count as a
    // failure.
    EXPECT_TRUE(automation::failed(members->WriteProperty(Property("BaudRate"), Variant(8))));
    std::string error;
    members->ErrorDescription(error);
    EXPECT_EQ(error, "Недопустимое значение");
    EXPECT_EQ(members->WriteProperty(99, Variant(1)), S_FALSE);
    EXPECT_EQ(members->ReadProperty(-1, v), S_FALSE);

    std::int32_t addDevice = -1, sendEvent = -1, count = -1, has = -1;
    members->LookupMethod("ДобавитьУстройство", addDevice);
    members->LookupMethod("SendEvent", sendEvent);
    automation::Array none;
    Variant result;
    EXPECT_EQ(members->InvokeFunction(addDevice, result, none), 0);
    EXPECT_EQ(result, Variant(0));
    EXPECT_EQ(control->get("DeviceCount").to_int32(), 2);
    // The procedure form does the same work as the function form and only drops the result, so the
    // device count goes from 2 to 3.
    EXPECT_EQ(members->InvokeProcedure(addDevice, none), 0);
    EXPECT_EQ(control->get("DeviceCount").to_int32(), 3);
    // The interface reports no parameters for SendEvent although the method needs one.
    EXPECT_EQ(members->MethodParamCount(sendEvent, count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(members->MethodHasResult(sendEvent, has), 0);
    EXPECT_EQ(has, 1);
    // The host passes no argument, so SendEvent fails in the dispatcher.
    EXPECT_EQ(members->InvokeFunction(sendEvent, result, none), automation::hr::DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(members->InvokeProcedure(8, none), S_FALSE);
    EXPECT_EQ(members->MethodParamCount(8, count), S_FALSE);
}

TEST_F(Driver1C, DeviceReadsBecomeExternalEvents) {
    auto host = automation::make_object<Host1C>();
    // Attaching sets the host's queue depth to 1000 and marks the client type as 1C.
    EXPECT_EQ(lifecycle->Attach(host), 0);
    EXPECT_EQ(host->depth, 1000);
    EXPECT_EQ(control->get("ClientType").to_int32(), 1);
    control->put("DeviceEnabled", true);
    Device().EmitFromWorker({"4600001"});
    ASSERT_TRUE(PumpUntil([&] { return host->posts.size() == 1; }));
    // The host is sent the number of the event, not its data, and the event stays in the queue
    // until the script has read it.
    EXPECT_EQ(host->posts[0], "BarCodeScaner|BarCodeValue|1");
    EXPECT_EQ(control->get("DataCount").to_int32(), 1);   // the script selects and deletes it

    // The model of the device decides the source and message names that the host sees. The device
    // is looked up again after each change of model and no reference to it is kept.
    control->put("Model", 1);
    Device().Frame("%B1^A?");
    ASSERT_TRUE(PumpUntil([&] { return host->posts.size() == 2; }));
    EXPECT_EQ(host->posts[1], "MagneticStripeCardReader|MagneticStripeCardValue|2");
    control->put("Model", 5);
    Device().Frame("F1");
    ASSERT_TRUE(PumpUntil([&] { return host->posts.size() == 3; }));
    EXPECT_EQ(host->posts[2], "KeyPad|ScanCode|3");
}

TEST_F(Driver1C, OldVersionPostsTheDataAndTakesTheEvent) {
    auto host = automation::make_object<Host1C>();
    lifecycle->Attach(host);
    // In this mode the post carries the data itself, so there is nothing left to fetch and the
    // event leaves the queue at once.
    control->put("OldVersion", true);
    control->call("SendEvent", "4600001");
    ASSERT_TRUE(PumpUntil([&] { return host->posts.size() == 1; }));
    EXPECT_EQ(host->posts[0], "BarCodeScaner|BarCodeValue|4600001");
    EXPECT_EQ(control->get("DataCount").to_int32(), 0);

    // ClearOutput flushes the host's buffer first; a failed flush fails the call.
    control->put("OldVersion", false);
    control->call("SendEvent", "x");
    ASSERT_TRUE(PumpUntil([&] { return host->posts.size() == 2; }));
    EXPECT_EQ(control->call("ClearOutput").to_int32(), 0);
    EXPECT_EQ(host->flushes, 1);
    EXPECT_EQ(control->get("DataCount").to_int32(), 0);
    // No messages are processed after this call, so the event is still waiting when the flush
    // fails. The count of 1 shows that a failed ClearOutput does not empty the queue.
    control->call("SendEvent", "y");
    host->flushResult = automation::hr::E_FAIL;
    EXPECT_NE(ErrorOf([&] { control->call("ClearOutput"); }), "no error");
    EXPECT_EQ(control->get("DataCount").to_int32(), 1);

    // Detached, the host gets nothing and the events stay queued; the 1C
    // bit stays, so no DataEvent either.
    Listen();
    EXPECT_EQ(lifecycle->Detach(), 0);
    control->call("SendEvent", "z");
    for (int i = 0; i < 3; ++i) automation::process_messages();
    // The two events are "y", kept by the failed ClearOutput, and "z". The host still has two
    // posts, so "y" was not posted late either.
    ASSERT_TRUE(PumpUntil([&] { return control->get("DataCount").to_int32() == 2; }));
    EXPECT_EQ(host->posts.size(), 2u);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(control->get("ClientType").to_int32(), 1);
}

TEST_F(Driver1C, AHostThatRefusesTheQueueDepthFailsTheAttach) {
    auto host = automation::make_object<Host1C>();
    host->depthResult = automation::hr::E_FAIL;
    // The host's own failure code comes back unchanged from Attach.
    EXPECT_EQ(lifecycle->Attach(host), automation::hr::E_FAIL);
    // An object without the event interface attaches and receives nothing.
    auto plain = automation::make_object<PageClient>();
    // PageClient answers only for its own interface id, so the driver gets null when it asks for
    // the event interface.
    EXPECT_EQ(lifecycle->Attach(plain), 0);
}

}  // namespace

// The library's own serial device class, as the program meets it: a
// scanner on a pseudo-terminal, DataEvent on the thread that created the
// control, the acknowledgement back to the device, a busy port refused.
TEST(DriverLibrarySerial, AScannerOnAPseudoTerminalRaisesDataEvent) {
    vorlanto_test::ScopedConfigHome home;
    // The control and its property page.
    ASSERT_EQ(automation::register_server(LOMVEX_LIBRARY).size(), 2u);
    PtyPair pty, busy;
    ::setenv("VORLANTO_COM9", pty.slave().c_str(), 1);
    ::setenv("VORLANTO_COM10", busy.slave().c_str(), 1);
    // Created after the variables for ports 9 and 10 are set, and without fakes, so the library
    // opens the pseudo-terminals through its own serial class.
    ObjectPtr control = automation::create_object("AddIn.Rekonvel");
    std::vector<int> ids;
    std::vector<std::string> scans;
    std::set<std::thread::id> threads;
    auto sink = automation::make_object<automation::EventSink>();
    sink->on(*control, "DataEvent", [&](automation::Args& a) {
        ids.push_back(a[0].to_int32());
        threads.insert(std::this_thread::get_id());
        control->put("EventNumber", ids.back());
        scans.push_back(control->get("ScanData").to_string());
        control->call("DeleteEvent");
    });
    automation::EventConnection connection(control, sink);

    control->put("PortNumber", 9);
    control->put("DeviceEnabled", true);
    // The second code arrives in two pieces, "46000" and "02" with the terminator. The device has
    // to hold the first piece until the carriage return comes, and then raises a single event,
    // "4600002".
    pty.write("4600001\r46000");
    pty.write("02\r");
    EXPECT_TRUE(PumpUntil([&] { return ids.size() == 2; }));
    EXPECT_EQ(scans, (std::vector<std::string>{"4600001", "4600002"}));
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
    control->put("PortData", "\r\n");
    EXPECT_EQ(control->call("WritePortData").to_int32(), 0);
    // Read from the other end of the pseudo-terminal; both bytes have to arrive unchanged.
    EXPECT_EQ(pty.read(2), "\r\n");

    serial::Port other;
    other.open(busy.slave());
    // Moving an enabled device to a busy port raises no error here: the write returns and the
    // device is left disabled. Only the explicit enabling below reports the reason.
    control->put("PortNumber", 10);
    EXPECT_FALSE(control->get("DeviceEnabled").to_bool()) << "the new port is busy";
    try {
        control->put("DeviceEnabled", true);
        ADD_FAILURE() << "a busy port opened";
    } catch (const automation::Error& e) {
        EXPECT_EQ(std::string(e.what()), "Порт недоступен: \"" + busy.slave() + "\" (порт занят)");
    }
    // The connection and the control go before the port variables are removed, so the names stay
    // defined for as long as the driver exists.
    connection.disconnect();
    control.reset();
    ::unsetenv("VORLANTO_COM9");
    ::unsetenv("VORLANTO_COM10");
}
