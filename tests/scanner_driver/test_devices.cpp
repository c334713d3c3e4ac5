// Logical devices: numbering, selection, deletion, names, and the change of
// a device's type.
#include "platform/text/format.h"
#include "scanner_driver/untError.h"
#include "scanner_driver/untScanerDevice.h"
#include "tests/scanner_driver/driver_support.h"

#include <gtest/gtest.h>

using namespace lomvex;

namespace {

using lomvex_test::DriverErrorOf;
using lomvex_test::DriverCodeOf;

// The device numbers in list order, so one comparison checks both the numbering and the positions.
std::vector<int> Numbers(const TCustomDevices& list) {
    std::vector<int> n;
    for (int i = 0; i < list.Count(); ++i) n.push_back(list.GetItem(i).GetNumber());
    return n;
}

TEST(DriverDevices, NewDevicesTakeTheFirstFreeNumber) {
    TScanerDevices list;
    for (int i = 0; i < 4; ++i) list.Add();
    list.SetCurrentNumber(3);
    list.DeleteCurrent();
    EXPECT_EQ(Numbers(list), (std::vector<int>{1, 2, 4}));
    // Number 3 is the gap left in 1, 2, 4. The new device takes it, goes between 2 and 4 at index
    // 2, and becomes current. With no gap left, the next one gets 5.
    EXPECT_EQ(list.Add().GetNumber(), 3);
    EXPECT_EQ(list.GetCurrentNumber(), 3);
    EXPECT_EQ(list.GetCurrentIndex(), 2);
    EXPECT_EQ(list.Add().GetNumber(), 5);
    EXPECT_EQ(Numbers(list), (std::vector<int>{1, 2, 3, 4, 5}));

    // Nothing has been set on this device since it was added, so the values below are the
    // defaults.
    TScanerDevice& d = list.GetDevice(0);
    EXPECT_EQ(d.GetName(), "Без названия");
    EXPECT_EQ(d.GetDeviceType(), 0);
    EXPECT_EQ(d.GetPortNumber(), 1);
    EXPECT_EQ(d.GetBaudRate(), 7);
    EXPECT_EQ(d.GetParity(), 0);
    EXPECT_EQ(d.GetDataBits(), 4);
    EXPECT_EQ(d.GetStopBits(), 0);
    EXPECT_EQ(d.GetStopFlag(), 0);
    EXPECT_EQ(d.GetStopFlagText(), "#$0D");
    EXPECT_EQ(d.GetTrackCount(), 1);
    EXPECT_EQ(d.GetValidTime(), 1000);
    EXPECT_FALSE(d.GetEnabled());
}

TEST(DriverDevices, DeletingKeepsTheIndexOrTakesTheNewLast) {
    TScanerDevices list;
    for (int i = 0; i < 3; ++i) list.Add();
    // Index 1 is device 2 of 1, 2, 3. Deleting it leaves index 1 on device 3; deleting that puts
    // index 1 past the end, so the selection falls back to device 1. An empty list has index -1
    // and no current device.
    list.SetCurrentIndex(1);
    list.DeleteCurrent();
    EXPECT_EQ(list.GetCurrentNumber(), 3);   // the device at the same index
    list.DeleteCurrent();
    EXPECT_EQ(list.GetCurrentNumber(), 1);   // the new last device
    list.DeleteCurrent();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Current(), nullptr);
    EXPECT_EQ(list.GetCurrentIndex(), -1);
}

TEST(DriverDevices, SelectionAndNamesAreChecked) {
    TScanerDevices list;
    list.Add();
    list.Add();
    struct Case {
        const char* label;
        std::function<void()> f;
        std::int32_t code;
    };
    // Two devices exist. Values out of range give -6, values in range with no device behind them
    // give -9. The name limit counts characters, not bytes: the accepted name has 20 characters
    // but takes more bytes in UTF-8, where a Cyrillic letter needs two.
    const std::vector<Case> cases = {
        {"number 0", [&] { list.SetCurrentNumber(0); }, -6},
        {"number 100", [&] { list.SetCurrentNumber(100); }, -6},
        {"number 7 absent", [&] { list.SetCurrentNumber(7); }, -9},
        {"index -1", [&] { list.SetCurrentIndex(-1); }, -6},
        {"index 99", [&] { list.SetCurrentIndex(99); }, -6},
        {"index 5 absent", [&] { list.SetCurrentIndex(5); }, -9},
        {"20 characters", [&] { list.GetItem(0).SetName("Кухня-раздача-зал-01"); }, 0},
        {"21 characters", [&] { list.GetItem(0).SetName("Кухня-раздача-зал-012"); }, -6},
        {"number 100 for a device", [&] { list.GetItem(0).SetNumber(100); }, -6},
    };
    for (const auto& c : cases) EXPECT_EQ(DriverCodeOf(c.f), c.code) << c.label;
    // The refused name of 21 characters has not replaced the accepted one from the row before.
    EXPECT_EQ(list.GetItem(0).GetName(), "Кухня-раздача-зал-01");
    EXPECT_EQ(DriverErrorOf([&] { list.SetCurrentNumber(7); }).second, "Логическое устройство не найдено");
}

// Fixture for devices whose objects come from the bench, so that replacing an object on a change
// of type can be watched through bench.alive and bench.opens.
class DeviceTypeChange : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::uint8_t t = 0; t <= 3; ++t) RegisterDeviceClass(t, bench.Factory(t));
    }
    // The registered factories point at this fixture's bench, so they must not stay behind for
    // later tests. The device lists are locals of the tests and are already gone by now.
    void TearDown() override {
        for (std::uint8_t t = 0; t <= 3; ++t) UnregisterDeviceClass(t);
    }
    lomvex_test::FakeBench bench;
};

TEST_F(DeviceTypeChange, ParametersMoveToTheNewObject) {
    TScanerDevices list;
    TScanerDevice& d = list.AddScanerDevice();
    // These values differ from the defaults, so a parameter that was not carried over to the new
    // object would show.
    d.SetPortNumber(4);
    d.SetBaudRate(10);
    d.SetStopFlag(7);
    d.SetStopFlagText("#3");
    d.SetValidTime(300);
    d.SetDeviceType(DT_MSR);
    EXPECT_EQ(d.GetDeviceType(), DT_MSR);
    EXPECT_EQ(d.GetPortNumber(), 4);
    EXPECT_EQ(d.GetBaudRate(), 10);
    EXPECT_EQ(d.GetStopFlag(), 7);
    EXPECT_EQ(d.GetStopFlagText(), "#3");
    // The new object must hold the decoded terminator as well as its text: "#3" stands for the
    // single byte 3.
    EXPECT_EQ(d.DeviceObject().Terminator(), "\x03");
    EXPECT_EQ(d.GetValidTime(), 300);
    EXPECT_FALSE(d.GetEnabled());
    EXPECT_EQ(bench.alive.size(), 1u);   // the old object is gone

    // An open device is opened again under its new object.
    d.SetEnabled(true);
    d.SetDeviceType(DT_KEYBOARD);
    EXPECT_TRUE(d.GetEnabled());
    EXPECT_TRUE(d.IsOpen());
    // One open from SetEnabled and one from the change of type.
    EXPECT_EQ(bench.opens, 2);

    // A port the new object cannot open leaves the device disabled, quietly.
    bench.busyPorts.insert(4);
    // The new type is kept even though the port does not open: the error is swallowed and shows up
    // as a disabled device.
    d.SetDeviceType(DT_BARCODE_SCANER);
    EXPECT_EQ(d.GetDeviceType(), DT_BARCODE_SCANER);
    EXPECT_FALSE(d.GetEnabled());
}

TEST_F(DeviceTypeChange, FramesArriveStampedWithTypeAndNumber) {
    TScanerDevices list;
    std::vector<TEventRec> got;
    list.OnData = [&](const TEventRec& e) { got.push_back(e); };
    // Takes number 1, so the device under test is number 2 and a wrong stamp cannot pass by
    // chance.
    list.Add();
    TScanerDevice& d = list.AddScanerDevice();
    d.SetDeviceType(DT_KEYBOARD);
    d.SetPortNumber(3);
    // The fake fills in the port and the data alone; the type and the number are added on the way
    // to OnData. The tab arrives escaped as "#09", and EventID is still 0 because the device list
    // does not number events.
    bench.OnPort(3)->Frame("F1\t");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Port, "COM3");
    EXPECT_EQ(got[0].ScanData, "F1#09");
    EXPECT_EQ(got[0].Model, DT_KEYBOARD);
    EXPECT_EQ(got[0].DeviceNumber, 2);
    EXPECT_EQ(got[0].EventID, 0);
}

TEST(DriverDevices, WithoutItsClassADeviceCannotOpen) {
    // No class is registered in this test. The device can still be added, but enabling it fails
    // like a busy port, with -3.
    TScanerDevices list;
    TScanerDevice& d = list.AddScanerDevice();
    EXPECT_EQ(DriverErrorOf([&] { d.SetEnabled(true); }), std::make_pair(-3, std::string("Порт недоступен")));
    EXPECT_FALSE(d.GetEnabled());
    EXPECT_EQ(DriverCodeOf([&] { d.WriteData("x"); }), -11);
    d.WriteData("");   // nothing to write is no error
}

TEST(DriverDevices, StopFlagAndItsText) {
    TScanerDevices list;
    TScanerDevice& d = list.AddScanerDevice();
    d.SetStopFlag(2);
    EXPECT_EQ(d.GetStopFlagText(), "#$0D#$0A");
    EXPECT_EQ(d.DeviceObject().Terminator(), "\r\n");
    // Setting the text changes the terminator but leaves the stored flag at 2, so the flag alone
    // does not tell which terminator is in use.
    d.SetStopFlagText("'END'");   // the text wins whatever the code
    EXPECT_EQ(d.GetStopFlag(), 2);
    EXPECT_EQ(d.DeviceObject().Terminator(), "END");
    d.SetStopFlag(7);             // 7 keeps the text
    EXPECT_EQ(d.GetStopFlagText(), "'END'");
    // Malformed text raises a conversion error instead of a driver error, and the old text stays
    // in force.
    EXPECT_THROW(d.SetStopFlagText("#1x"), text::ConvertError);
    EXPECT_EQ(d.GetStopFlagText(), "'END'");   // nothing changed
    // The device falls back to flag 0 without an error, whereas the core's property refuses a flag
    // of 8 with -6.
    d.SetStopFlag(12);            // outside the table: CR
    EXPECT_EQ(d.GetStopFlag(), 0);
    EXPECT_EQ(d.DeviceObject().Terminator(), "\r");
}

}  // namespace
