// The driver core: parameter checks, reporting operations and their results,
// events, client kinds, links and the activity check.
#include "scanner_driver/untError.h"
#include "scanner_driver/untScaner.h"
#include "tests/platform/registry/scoped_config_home.h"
#include "tests/scanner_driver/driver_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace lomvex;
using lomvex_test::FakeDevice;
using lomvex_test::PumpUntil;

namespace {

// Fixture for a core whose device types 0 to 3 are all made by the bench's factories, so the tests
// run on fake devices instead of real ports. Each test acts through the core's properties and
// operations, and reaches the fake behind the current device with Object() or one by port with
// bench.OnPort(). Errors show up in two ways the tests keep apart: property writes raise a driver
// error, while operations such as AddDevice return a code and store it as the result.
class DriverCore : public ::testing::Test {
protected:
    // The classes must be registered before the core is built, because a new core already has one
    // device and Object() relies on that device's object being a fake.
    void SetUp() override {
        for (std::uint8_t t = 0; t <= 3; ++t) RegisterDeviceClass(t, bench.Factory(t));
        core = std::make_unique<TScaner>();
    }
    // The core goes first, while the bench its fakes remove themselves from is still there. The
    // probe is cleared because it lives outside the fixture and may hold a reference to a local
    // variable of the finished test.
    void TearDown() override {
        core.reset();
        for (std::uint8_t t = 0; t <= 3; ++t) UnregisterDeviceClass(t);
        SetForegroundProbe({});
    }
    // The cast is unchecked and needs a current device made by the bench's factories. The result
    // follows the selection, so the same call gives another object after the current device
    // changes.
    FakeDevice& Object() { return static_cast<FakeDevice&>(core->Devices().GetCurrent()->DeviceObject()); }

    vorlanto_test::ScopedConfigHome home;
    // Declared before the core, so that it outlives the core on destruction: the factories and the
    // fakes keep pointing at it.
    lomvex_test::FakeBench bench;
    std::unique_ptr<TScaner> core;
};

TEST_F(DriverCore, WritesOutsideTheValidSetsAreRefused) {
    TScaner& s = *core;
    s.DeleteDevice();   // leaves -8 as the stored result
    struct Case {
        const char* label;
        std::function<void()> write;
        std::function<std::int32_t()> read;
        std::int32_t code;
    };
    // Readers shared by several rows. They look at the current device each time they are called,
    // so they see what earlier rows have written.
    auto port = [&] { return s.GetPortNumber(); };
    auto baud = [&] { return s.GetBaudRate(); };
    auto tracks = [&] { return s.GetTrackCount(); };
    // The rows run in order on one core, and accepted values stay: after "PortNumber 32" the port
    // is 32 for the rows below. Code -6 means a value outside the valid set, -9 a valid number or
    // index with no device behind it. With one device, number 7 gives -9 but number 0 gives -6.
    const std::vector<Case> cases = {
        {"TrackCount 0", [&] { s.SetTrackCount(0); }, tracks, -6},
        {"TrackCount 3", [&] { s.SetTrackCount(3); }, tracks, -6},
        {"TrackCount -2", [&] { s.SetTrackCount(-2); }, tracks, -6},
        {"TrackCount 2", [&] { s.SetTrackCount(2); }, tracks, 0},
        {"BaudRate 6", [&] { s.SetBaudRate(6); }, baud, -6},
        {"BaudRate 8", [&] { s.SetBaudRate(8); }, baud, -6},
        {"BaudRate 21", [&] { s.SetBaudRate(21); }, baud, 0},
        {"StopBits 1", [&] { s.SetStopBits(1); }, [&] { return s.GetStopBits(); }, -6},
        {"StopBits 2", [&] { s.SetStopBits(2); }, [&] { return s.GetStopBits(); }, 0},
        {"Model 2", [&] { s.SetModel(2); }, [&] { return s.GetModel(); }, -6},
        {"Model 5", [&] { s.SetModel(5); }, [&] { return s.GetModel(); }, 0},
        {"PortNumber 0", [&] { s.SetPortNumber(0); }, port, -6},
        {"PortNumber 33", [&] { s.SetPortNumber(33); }, port, -6},
        {"PortNumber 32", [&] { s.SetPortNumber(32); }, port, 0},
        {"Parity 5", [&] { s.SetParity(5); }, [&] { return s.GetParity(); }, -6},
        {"DataBits 2", [&] { s.SetDataBits(2); }, [&] { return s.GetDataBits(); }, -6},
        {"StopFlag 8", [&] { s.SetStopFlag(8); }, [&] { return s.GetStopFlag(); }, -6},
        {"CurrentDeviceNumber 0", [&] { s.SetCurrentDeviceNumber(0); }, [&] { return s.GetCurrentDeviceNumber(); }, -6},
        {"CurrentDeviceNumber 7", [&] { s.SetCurrentDeviceNumber(7); }, [&] { return s.GetCurrentDeviceNumber(); }, -9},
        {"CurrentDeviceIndex 99", [&] { s.SetCurrentDeviceIndex(99); }, [&] { return s.GetCurrentDeviceIndex(); }, -6},
        {"CurrentDeviceIndex 5", [&] { s.SetCurrentDeviceIndex(5); }, [&] { return s.GetCurrentDeviceIndex(); }, -9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The value is read just before the write, since a refused write must leave whatever the
        // earlier rows set and not a fixed default.
        std::int32_t before = c.read();
        EXPECT_EQ(lomvex_test::DriverCodeOf(c.write), c.code);
        if (c.code != 0) {
            EXPECT_EQ(c.read(), before);
        }
    }
    EXPECT_EQ(s.GetModel(), 5);
    EXPECT_EQ(s.GetDeviceDescription(), "Ресторанная клавиатура");
    // One character over the limit of 20 for a name.
    EXPECT_EQ(lomvex_test::DriverCodeOf([&] { s.SetCurrentDeviceName(std::string(21, 'x')); }), -6);
    EXPECT_EQ(lomvex_test::DriverCodeOf([&] { s.SetCurrentDeviceName("Зал"); }), 0);
    // Writes leave the stored result alone.
    EXPECT_EQ(s.GetResultCode(), -8);
    EXPECT_EQ(s.GetResultDescription(), "Невозможно удалить устройство");
}

TEST_F(DriverCore, AddingAndDeletingDevices) {
    TScaner& s = *core;
    EXPECT_EQ(s.GetDeviceCount(), 1);
    // The last remaining device cannot be deleted: the call returns -8 and the count stays at 1.
    EXPECT_EQ(s.DeleteDevice(), -8);
    EXPECT_EQ(s.GetDeviceCount(), 1);
    EXPECT_EQ(s.AddDevice(), 0);
    EXPECT_EQ(s.GetResultDescription(), "Ошибок нет");
    // A new device becomes the current one, so the port and the event below belong to device 2.
    EXPECT_EQ(s.GetCurrentDeviceNumber(), 2);
    s.SetPortNumber(2);
    s.SendEvent("on 2");
    s.SetCurrentDeviceNumber(1);
    s.SendEvent("on 1");
    // A frame raised by the device object itself ends up in the same queue as those from
    // SendEvent.
    Object().Frame("also on 1");
    s.SetCurrentDeviceNumber(2);
    // Event 1 came from device 2, so the selected event is one of those about to go with its
    // device.
    s.SetEventNumber(1);
    s.SendEvent("again on 2");
    EXPECT_EQ(s.DeleteDevice(), 0);   // device 2 and its events
    EXPECT_EQ(s.GetDeviceCount(), 1);
    EXPECT_EQ(s.GetCurrentDeviceNumber(), 1);
    TScanerEvents::Guard list(s.Events());
    // Of the four events, 1 ("on 2") and 4 ("again on 2") went with device 2. Events 2 and 3 of
    // device 1 remain in their order.
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->GetItem(0).Data.ScanData, "on 1");
    EXPECT_EQ(list->GetItem(1).Data.ScanData, "also on 1");
}

TEST_F(DriverCore, NinetyNineDevicesAtMost) {
    TScaner& s = *core;
    while (s.GetDeviceCount() < 98) ASSERT_EQ(s.AddDevice(), 0);
    // The loop stops at 98 devices, so this call adds the 99th and last. The next one returns -7
    // and leaves the count alone.
    EXPECT_EQ(s.AddDevice(), 0);
    EXPECT_EQ(s.GetCurrentDeviceNumber(), 99);
    EXPECT_EQ(s.AddDevice(), -7);
    EXPECT_EQ(s.GetResultCode(), -7);
    EXPECT_EQ(s.GetResultDescription(), "Невозможно добавить устройство");
    EXPECT_EQ(s.GetDeviceCount(), 99);
}

TEST_F(DriverCore, SelectingAndDeletingEvents) {
    TScaner& s = *core;
    s.SetPortNumber(3);
    s.DeleteDevice();   // -8: a successful SendEvent keeps it
    // On success SendEvent returns the number of the new event, not a result code.
    EXPECT_EQ(s.SendEvent("123"), 1);
    EXPECT_EQ(s.GetResultCode(), -8);
    // Sending does not select: the selected number stays 0 until SetEventNumber is called.
    EXPECT_EQ(s.GetEventNumber(), 0);
    s.SetEventNumber(1);
    // The event carries the port the device had when it was sent, which is why the port is set
    // before SendEvent.
    EXPECT_EQ(s.CurrentEvent().Port, "COM3");
    EXPECT_EQ(s.GetScanData(), "123");
    EXPECT_EQ(s.CurrentEvent().Model, 0);
    EXPECT_EQ(s.CurrentEvent().DeviceNumber, 1);
    EXPECT_EQ(lomvex_test::DriverCodeOf([&] { s.SetEventNumber(5); }), -6);
    EXPECT_EQ(s.GetEventNumber(), 1);   // the previous event stays selected
    EXPECT_EQ(s.GetDataCount(), 1);
    EXPECT_EQ(s.DeleteEvent(), 0);
    // The selected event is already gone from the queue, so a second deletion has nothing to
    // remove and reports -6.
    EXPECT_EQ(s.DeleteEvent(), -6);
    EXPECT_EQ(s.GetResultDescription(), "Недопустимое значение");
    EXPECT_EQ(s.GetScanData(), "123");   // still readable
    s.SendEvent("a");
    EXPECT_EQ(s.ClearEvents(), 0);
    EXPECT_EQ(s.GetDataCount(), 0);
    // "123" was event 1 and "a" was event 2. Clearing the queue does not restart the count, so "b"
    // gets 3.
    EXPECT_EQ(s.SendEvent("b"), 3);   // the numbering goes on
}

TEST_F(DriverCore, SelectingAnEventMakesItsDeviceCurrent) {
    TScaner& s = *core;
    s.AddDevice();
    s.SendEvent("from 2");
    s.SetCurrentDeviceNumber(1);
    s.SetEventNumber(1);
    // Event 1 was sent by device 2, so selecting it moves the current device from 1 back to 2.
    EXPECT_EQ(s.GetCurrentDeviceNumber(), 2);
    // An event whose device has gone cannot be selected.
    TEventRec orphan;
    // Number 50 is within the valid range but no such device exists, hence -9 and not -6. The
    // selection stays on event 1.
    orphan.DeviceNumber = 50;
    s.Events().Add(orphan);
    EXPECT_EQ(lomvex_test::DriverCodeOf([&] { s.SetEventNumber(2); }), -9);
    EXPECT_EQ(s.GetEventNumber(), 1);
}

TEST_F(DriverCore, WritingToThePort) {
    TScaner& s = *core;
    s.SetPortData("");
    // The device is still closed here: empty text succeeds because it is passed over before the
    // check for an open port.
    EXPECT_EQ(s.WritePortData(), 0);   // nothing to send
    s.SetPortData("Итого\r");
    EXPECT_EQ(s.WritePortData(), -11);
    EXPECT_EQ(s.GetResultDescription(), "Устройство не включено");
    s.SetDeviceEnabled(true);
    EXPECT_EQ(s.WritePortData(), 0);
    // The text leaves in Windows-1251, one byte a letter: "Итого" becomes C8 F2 EE E3 EE, and the
    // CR stays as it is. The refused write above has left nothing in the buffer.
    EXPECT_EQ(Object().written, "\xC8\xF2\xEE\xE3\xEE\r");
    // A failure that is not the driver's own: -6 with its own message.
    Object().writeFailure = "устройство отвалилось";
    EXPECT_EQ(s.WritePortData(), -6);
    EXPECT_EQ(s.GetResultDescription(), "устройство отвалилось");
}

TEST_F(DriverCore, EnablingADeviceWhosePortIsBusy) {
    TScaner& s = *core;
    // Port 1 is the default port of the core's first device.
    bench.busyPorts.insert(1);
    EXPECT_EQ(lomvex_test::DriverErrorOf([&] { s.SetDeviceEnabled(true); }),
              std::make_pair(-3, std::string("Порт недоступен")));
    EXPECT_FALSE(s.GetDeviceEnabled());
    // The error went to the caller by exception, so the stored result still reads 0.
    EXPECT_EQ(s.GetResultCode(), 0);
}

TEST_F(DriverCore, ClientKinds) {
    TScaner& s = *core;
    EXPECT_EQ(s.GetClientType(), 1);
    s.SetClientFlags(CF_CONTROL);
    EXPECT_EQ(s.GetClientType(), 0);
    s.SetClientFlags(CF_CONTROL | CF_LINK);
    EXPECT_EQ(s.GetClientType(), 0);
    // CF_1C outweighs CF_CONTROL: the two together give type 1, while CF_CONTROL alone or with
    // CF_LINK gives 0.
    s.SetClientFlags(CF_CONTROL | CF_1C);
    EXPECT_EQ(s.GetClientType(), 1);
}

TEST_F(DriverCore, OnlyTheFirstLinkReceivesEvents) {
    TScaner& s = *core;
    std::vector<std::string> first, second;
    // Held by pointer so that it can be destroyed halfway through, which makes b the first link.
    auto a = std::make_unique<TScanerLink>();
    TScanerLink b;
    a->OnEvent = [&](const TEventRec& e) { first.push_back(e.ScanData); };
    b.OnEvent = [&](const TEventRec& e) { second.push_back(e.ScanData); };
    a->SetScaner(&s);
    b.SetScaner(&s);
    b.SetScaner(&s);   // the same core again: nothing
    EXPECT_EQ(s.LinkCount(), 2u);
    // Frames come from a device thread and reach the first link here.
    Object().EmitFromWorker({"1", "2"});
    // The worker's frames are handed to this thread, so nothing arrives unless messages are
    // processed here.
    ASSERT_TRUE(PumpUntil([&] { return first.size() == 2; }));
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(Object().reportThreads, std::set<std::thread::id>{std::this_thread::get_id()});
    a.reset();
    s.SendEvent("3");
    ASSERT_TRUE(PumpUntil([&] { return second.size() == 1; }));
    EXPECT_EQ(first, (std::vector<std::string>{"1", "2"}));
    // The new first link gets events from then on; "1" and "2" are not delivered to it again.
    EXPECT_EQ(second, (std::vector<std::string>{"3"}));
    EXPECT_EQ(s.GetDataCount(), 3);   // delivered events stay queued
}

TEST_F(DriverCore, AnEventDeletedOnItsWayIsNotDelivered) {
    TScaner& s = *core;
    std::vector<std::string> got;
    TScanerLink link;
    link.OnEvent = [&](const TEventRec& e) { got.push_back(e.ScanData); };
    link.SetScaner(&s);
    s.SendEvent("stale");
    // The delivery thread takes it and waits for this thread ...
    for (int i = 0; i < 20000; ++i) {
        {
            // No unsent event left means the delivery thread has taken "stale". The inner block
            // releases the guard before each sleep, so the list is not held while waiting.
            TScanerEvents::Guard list(s.Events());
            if (list->FirstUnsent() == nullptr) break;
        }
        // A plain sleep and not PumpUntil: processing messages here would let the hand-over finish
        // and deliver "stale". The loop gives up after about 20 seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // ... which empties the queue before it takes the hand-over.
    s.ClearEvents();
    s.SendEvent("fresh");
    ASSERT_TRUE(PumpUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got, std::vector<std::string>{"fresh"});
    EXPECT_EQ(s.GetResultCode(), 0);
}

TEST_F(DriverCore, DevicesFollowTheForegroundProcess) {
    TScaner& s = *core;
    s.SetDeviceEnabled(true);
    s.AddDevice();
    s.SetPortNumber(2);        // device 2 stays disabled
    s.AddDevice();
    s.SetPortNumber(3);
    s.SetDeviceEnabled(true);
    // Kept as pointers because device 3 is now current and Object() would no longer reach device
    // 1.
    FakeDevice* one = bench.OnPort(1);
    FakeDevice* three = bench.OnPort(3);
    bool foreground = false;
    SetForegroundProbe([&] { return foreground; });

    EXPECT_FALSE(s.ActivityTimerEnabled());
    s.SetCheckActive(true);
    EXPECT_TRUE(s.ActivityTimerEnabled());
    // Called directly, so these checks do not depend on when the timer fires.
    s.ActivityTimer();
    EXPECT_FALSE(one->IsOpen());
    EXPECT_FALSE(three->IsOpen());
    // This reads device 3, the current one: closing a port in the background leaves its enabled
    // state on, which is how the core can tell it from device 2.
    EXPECT_TRUE(s.GetDeviceEnabled());   // still switched on
    EXPECT_FALSE(bench.OnPort(2)->IsOpen());

    foreground = true;
    // Only port 3 is blocked, so one tick must reopen device 1 and pass over the failure of device
    // 3 without raising an error.
    bench.busyPorts.insert(3);
    s.ActivityTimer();                   // a port that does not open is tried next time
    EXPECT_TRUE(one->IsOpen());
    EXPECT_FALSE(three->IsOpen());
    EXPECT_FALSE(bench.OnPort(2)->IsOpen());

    bench.busyPorts.clear();
    s.SetCheckActive(false);             // switching off reopens what is closed
    EXPECT_FALSE(s.ActivityTimerEnabled());
    EXPECT_TRUE(three->IsOpen());
    EXPECT_FALSE(bench.OnPort(2)->IsOpen());

    // The timer's ticks arrive on this thread while it processes messages.
    foreground = false;
    // The probe already answers false, so the first tick from the real timer closes both ports.
    // From here on no tick is called by hand.
    s.SetCheckActive(true);
    ASSERT_TRUE(PumpUntil([&] { return !one->IsOpen() && !three->IsOpen(); }));
    foreground = true;
    ASSERT_TRUE(PumpUntil([&] { return one->IsOpen() && three->IsOpen(); }));
}

}  // namespace
