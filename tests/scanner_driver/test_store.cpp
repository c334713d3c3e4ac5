// The registry store of the devices and the driver's settings: the 5.0 key,
// the fallback to the 4.5 key, bad values, and what a new core reads back.
#include "platform/registry/registry.h"
#include "scanner_driver/untScaner.h"
#include "tests/platform/registry/scoped_config_home.h"
#include "tests/scanner_driver/driver_support.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace lomvex;

namespace {

// Checks how a TScaner core keeps its devices and settings in the registry. A core loads them when
// it is built and stores them when it is destroyed, so the tests put a core into an inner block
// and look at the keys, or build a second core, after that block. The fixture registers fake
// devices, Device writes raw keys to prepare a state, and Loaded lists what a core made of them.
// Devices come from the 5.0 key, or from the 4.5 key when the first holds none; saving goes to
// 5.0.
const std::string k50 = "Software\\Pelgor\\Drivers\\5.0\\Scaner";
const std::string k45 = "Software\\Pelgor\\Drivers\\4.5\\Scaner";

class DriverStore : public ::testing::Test {
protected:
    void SetUp() override {
        // Done before a test builds its core, because devices stored as enabled are opened while
        // loading and need the fakes by then.
        for (std::uint8_t t = 0; t <= 3; ++t) RegisterDeviceClass(t, bench.Factory(t));
    }
    void TearDown() override {
        // Runs while bench still exists, so no registered factory is left pointing at a destroyed
        // one.
        for (std::uint8_t t = 0; t <= 3; ++t) UnregisterDeviceClass(t);
    }
    // The number is taken from the DeviceNumber value, not from the key's name: "Stray" with 3
    // loads as device 3. The key is returned so that a test can add more values.
    registry::Key Device(const std::string& root, const std::string& name, int number) {
        auto k = registry::current_user().create(root + "\\" + name);
        k.write_dword("DeviceNumber", number);
        return k;
    }
    // Keeps the order of the core's device list, so the comparisons check order as well as
    // content.
    std::vector<std::pair<int, std::string>> Loaded(TScaner& s) {
        std::vector<std::pair<int, std::string>> out;
        for (int i = 0; i < s.Devices().Count(); ++i)
            out.emplace_back(s.Devices().GetDevice(i).GetNumber(), s.Devices().GetDevice(i).GetName());
        return out;
    }
    vorlanto_test::ScopedConfigHome home;
    lomvex_test::FakeBench bench;
};

TEST_F(DriverStore, AnEmptyRegistryGivesOneDefaultDevice) {
    TScaner s;
    ASSERT_EQ(s.GetDeviceCount(), 1);
    EXPECT_EQ(s.GetCurrentDeviceNumber(), 1);
    EXPECT_EQ(s.GetCurrentDeviceName(), "Без названия");
    EXPECT_EQ(s.GetModel(), 0);
    EXPECT_EQ(s.GetPortNumber(), 1);
    // A code: 7 is 9600 baud.
    EXPECT_EQ(s.GetBaudRate(), 7);
    EXPECT_FALSE(s.GetOldVersion());
    EXPECT_FALSE(s.GetCheckActive());
    EXPECT_TRUE(s.GetPropertyPageEnabled());
    EXPECT_TRUE(s.GetDataEventEnabled());
    EXPECT_FALSE(s.GetAutoDisable());
    EXPECT_FALSE(registry::current_user().exists(k45));   // nothing is written there
}

TEST_F(DriverStore, WhatACoreSavesTheNextOneLoads) {
    {
        TScaner s;
        // The settings from here to AddDevice go to device 1, the one an empty registry gives.
        s.SetCurrentDeviceName("Касса");
        s.SetModel(1);
        s.SetPortNumber(5);
        s.SetBaudRate(12);
        s.SetParity(2);
        s.SetDataBits(3);
        s.SetStopBits(2);
        s.SetStopFlag(7);
        s.SetStopFlagText("#13'END'");
        s.SetTrackCount(2);
        s.SetValidTime(250);
        s.SetDeviceEnabled(true);
        // Each added device becomes the current one, so the calls above must come first.
        s.AddDevice();
        s.AddDevice();
        s.SetCurrentDeviceNumber(2);
        s.DeleteDevice();   // 1 and 3 stay; 3 becomes current
        s.SetOldVersion(true);
        s.Log().SetFileName("/tmp/x.log");
        s.Log().SetEnabled(true);
    }
    // The core is gone at this point; its destruction wrote the keys.
    auto key = registry::current_user().open(k50);
    ASSERT_TRUE(key);
    // Numbers are kept as they are: deleting 2 does not turn 3 into 2.
    EXPECT_EQ(key->subkeys(), (std::vector<std::string>{"Device1", "Device3"}));
    EXPECT_EQ(key->read_dword("CurrentDeviceNumber"), 3u);
    // Compares the exact names in order, so a value added to the store has to be added here too.
    EXPECT_EQ(key->open("Device1")->value_names(),
              (std::vector<std::string>{"DeviceNumber", "DeviceName", "CommN", "PCRate", "Parity", "DataBits",
                                        "StopBits", "ModelID", "ScanerEnable", "StopFlag", "StopFlagText",
                                        "TrackCount", "ValidTime"}));
    EXPECT_EQ(key->read_dword("OldVersion"), 1u);
    EXPECT_EQ(key->read_dword("CheckActive"), 0u);
    EXPECT_EQ(key->read_string("FileName"), "/tmp/x.log");
    EXPECT_EQ(key->read_dword("LogOn"), 1u);

    TScaner s;
    EXPECT_EQ(Loaded(s), (std::vector<std::pair<int, std::string>>{{1, "Касса"}, {3, "Без названия"}}));
    EXPECT_EQ(s.GetCurrentDeviceNumber(), 3);
    s.SetCurrentDeviceNumber(1);
    EXPECT_EQ(s.GetModel(), 1);
    // Begins with a Latin C followed by a Cyrillic letter, which the escape makes visible.
    EXPECT_EQ(s.GetDeviceDescription(), "C\u0447итыватель магнитных карт");
    EXPECT_EQ(s.GetPortNumber(), 5);
    EXPECT_EQ(s.GetBaudRate(), 12);
    EXPECT_EQ(s.GetParity(), 2);
    EXPECT_EQ(s.GetDataBits(), 3);
    EXPECT_EQ(s.GetStopBits(), 2);
    EXPECT_EQ(s.GetStopFlag(), 7);
    EXPECT_EQ(s.GetStopFlagText(), "#13'END'");
    EXPECT_EQ(s.GetTrackCount(), 2);
    EXPECT_EQ(s.GetValidTime(), 250);
    EXPECT_TRUE(s.GetDeviceEnabled());
    // The stored enabled state took effect during loading: the fake on port 5 is already open.
    EXPECT_TRUE(bench.OnPort(5)->IsOpen());
    EXPECT_TRUE(s.GetOldVersion());
    EXPECT_TRUE(s.Log().GetEnabled());
    EXPECT_EQ(s.Log().GetFileName(), "/tmp/x.log");
}

TEST_F(DriverStore, TheOlderKeyIsReadWhenTheNewOneHasNoDevice) {
    auto tree = registry::current_user();
    // Settings and devices are looked up separately: OldVersion is taken from here although the
    // devices come from the 4.5 key.
    tree.create(k50).write_dword("OldVersion", 1);   // settings, but no device
    Device(k45, "Device2", 2).write_string("DeviceName", "Старый");
    Device(k45, "Device4", 4).write_dword("CommN", 7);
    {
        TScaner s;
        EXPECT_EQ(Loaded(s), (std::vector<std::pair<int, std::string>>{{2, "Старый"}, {4, "Без названия"}}));
        EXPECT_EQ(s.GetCurrentDeviceNumber(), 4);   // the last loaded
        EXPECT_EQ(s.GetPortNumber(), 7);
        EXPECT_TRUE(s.GetOldVersion());
        // Renames device 4, the current one. The end of the block writes both devices under the
        // 5.0 key and leaves the old name value absent.
        s.SetCurrentDeviceName("Новый");
    }
    // Once the new key holds devices, the old one is not consulted again.
    EXPECT_EQ(tree.open(k45 + "\\Device4")->read_string("DeviceName", "-"), "-");
    // Put there as bait: if the old key were still read, device 9 would show up below.
    Device(k45, "Device9", 9);
    TScaner s;
    EXPECT_EQ(Loaded(s), (std::vector<std::pair<int, std::string>>{{2, "Старый"}, {4, "Новый"}}));
}

// Of the seven keys two survive, Device1 and Odd. One bad value drops the whole device instead of
// being replaced by a default.
TEST_F(DriverStore, BadDeviceKeysAreSkipped) {
    Device(k50, "Device1", 1).write_string("DeviceName", "Первый");
    // Outside the range of device numbers.
    Device(k50, "Device150", 150);
    // One character over the 20 that a name may have.
    Device(k50, "DeviceLong", 5).write_string("DeviceName", std::string(21, 'n'));
    Device(k50, "DeviceType", 6).write_string("PCRate", "9600");   // the wrong registry type
    // "13x" is no number, so the terminator text cannot be parsed.
    Device(k50, "DeviceText", 7).write_string("StopFlagText", "#13x");
    // Repeats number 1; the device loaded first keeps it.
    Device(k50, "Twin", 1).write_string("DeviceName", "Двойник");
    auto odd = Device(k50, "Odd", 8);
    odd.write_dword("PCRate", 8);      // outside the interface's set: kept as it is
    odd.write_dword("ModelID", 3);     // an unknown model is a barcode scanner
    odd.write_dword("ScanerEnable", 1);
    // Odd has no CommN value and so gets the default port 1.
    bench.busyPorts.insert(1);         // and its port does not open: loaded disabled
    registry::current_user().create(k50).write_dword("CurrentDeviceNumber", 42);
    TScaner s;
    EXPECT_EQ(Loaded(s), (std::vector<std::pair<int, std::string>>{{1, "Первый"}, {8, "Без названия"}}));
    EXPECT_EQ(s.GetCurrentDeviceNumber(), 8);   // 42 names no device: the last loaded stays
    s.SetCurrentDeviceNumber(8);
    EXPECT_EQ(s.GetBaudRate(), 8);
    EXPECT_EQ(s.GetModel(), 0);
    EXPECT_FALSE(s.GetDeviceEnabled());
}

// Device keys are rewritten under their numbered names: Stray, holding number 3, comes back as
// Device3, and the deleted Device2 disappears. PageIndex belongs to no device and must survive the
// save.
TEST_F(DriverStore, SavingRemovesGoneDevicesAndKeepsOtherValues) {
    auto tree = registry::current_user();
    Device(k50, "Device1", 1);
    Device(k50, "Device2", 2);
    Device(k50, "Stray", 3);
    tree.create(k50).write_dword("PageIndex", 1);
    {
        TScaner s;
        s.SetCurrentDeviceNumber(2);
        s.DeleteDevice();
    }
    auto key = tree.open(k50);
    EXPECT_EQ(key->subkeys(), (std::vector<std::string>{"Device1", "Device3"}));
    EXPECT_EQ(key->read_dword("PageIndex"), 1u);
}

TEST_F(DriverStore, SettingsOfTheCore) {
    auto key = registry::current_user().create(k50);
    key.write_dword("CheckActive", 1);
    key.write_dword("OldVersion", 0);
    key.write_dword("LogOn", 1);
    {
        TScaner s;
        EXPECT_TRUE(s.GetCheckActive());
        // The timer follows the stored CheckActive right after loading, with no setter called.
        EXPECT_TRUE(s.ActivityTimerEnabled());
        EXPECT_FALSE(s.GetOldVersion());
        EXPECT_TRUE(s.Log().GetEnabled());
        EXPECT_EQ(s.Log().GetFileName(), "");
        s.SetCheckActive(false);
    }
    // This handle was opened before the core existed and still sees what the core wrote on its way
    // out.
    EXPECT_EQ(key.read_dword("CheckActive"), 0u);
    EXPECT_EQ(key.read_string("FileName"), "");
}

TEST_F(DriverStore, AnUnreadableRegistryLeavesTheDefaults) {
    auto file = registry::current_user().file();
    // No core has stored anything yet, so the folder may be missing and the stream below would
    // fail to open.
    std::filesystem::create_directories(file.parent_path());
    {
        std::ofstream out(file);
        out << "not a registry\n";
    }
    {
        TScaner s;
        EXPECT_EQ(s.GetDeviceCount(), 1);
        // Gives the core a change to store, so that its destruction has a reason to write.
        s.SetCurrentDeviceName("Не сохранится");
    }
    // The file that cannot be read is never overwritten.
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "not a registry");
}

}  // namespace
