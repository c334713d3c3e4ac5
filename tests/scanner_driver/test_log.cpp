// The call log: its line format, its switch and file name, and its file.
#include "platform/registry/registry.h"
#include "platform/text/datetime.h"
#include "scanner_driver/LogFile.h"
#include "scanner_driver/untUtils.h"
#include "tests/platform/registry/scoped_config_home.h"
#include "tests/scanner_driver/driver_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

using namespace lomvex;
using lomvex_test::ReadFile;

namespace {

// Runs TLogFile against a real file under the fixture's own config home and compares the exact
// bytes written. SetUp pins the clock to 17.12.2026 09:41:07.123, so the expected stamps can be
// literal text. Each test builds its own logs, gives them a name and a switch, then reads the file
// back while the log object is still alive, so text has to reach the file without waiting for the
// destructor.
class DriverLog : public ::testing::Test {
protected:
    void SetUp() override {
        text::set_clock([] { return text::encode({2026, 12, 17, 9, 41, 7, 123}); });
    }
    // Replaces the fixed clock with an empty one, so the pinned time does not outlast the test.
    void TearDown() override { text::set_clock({}); }
    vorlanto_test::ScopedConfigHome home;
    // Built from home.dir(), so home must stay declared above it: members are initialised in
    // declaration order.
    std::filesystem::path file = home.dir() / "scaner.log";
};

TEST_F(DriverLog, OneLinePerCall) {
    // Day comes first here, unlike the year-first encode in SetUp. Milliseconds are padded to
    // three digits, 6 to "006", and the trailing space parts the stamp from the name.
    EXPECT_EQ(TLogFile::Timestamp(1, 2, 2026, 3, 4, 5, 6), "01.02.2026 03:04:05.006 ");
    TLogFile log;
    log.SetFileName(file.string());
    log.SetEnabled(true);
    log.WriteName("Get_PortNumber");
    log.WriteValue(std::int32_t{3});
    log.WriteName("Set_DeviceEnabled");
    log.WriteValue(true);
    log.WriteName("SendEvent");
    // An empty value still ends the line, after the three separating spaces.
    log.WriteValue("");
    // A second value for the same call gets a line of its own, with the three spaces but no stamp.
    log.WriteValue("Data : ABC");
    // A call that fails after its name: no value, the next call goes on the same line.
    log.WriteName("Set_BaudRate");
    log.WriteName("Get_ResultCode");
    log.WriteValue(std::int32_t{0});
    EXPECT_EQ(ReadFile(file),
              "17.12.2026 09:41:07.123 Get_PortNumber   3\r\n"
              "17.12.2026 09:41:07.123 Set_DeviceEnabled   1\r\n"
              "17.12.2026 09:41:07.123 SendEvent   \r\n"
              "   Data : ABC\r\n"
              "17.12.2026 09:41:07.123 Set_BaudRate17.12.2026 09:41:07.123 Get_ResultCode   0\r\n");
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);   // scanned codes and tracks are the owner's
}

TEST_F(DriverLog, SwitchAndNameDecideTheFile) {
    TLogFile log;
    EXPECT_TRUE(log.GetDefEnabled());
    EXPECT_EQ(log.GetDefFileName(), ChangeFileExt(GetModuleFileName(), ".log"));
    // The defaults are only on offer: a new log starts switched off and without a name.
    EXPECT_FALSE(log.GetEnabled());
    EXPECT_EQ(log.GetFileName(), "");

    log.SetEnabled(true);
    log.WriteName("Get_Version");   // on, but no file yet: nothing
    EXPECT_FALSE(log.IsOpen());

    log.SetFileName(file.string());
    log.WriteName("A");
    EXPECT_TRUE(log.IsOpen());
    log.SetFileName(file.string());   // the same name keeps the file open
    EXPECT_TRUE(log.IsOpen());
    log.SetEnabled(false);
    EXPECT_FALSE(log.IsOpen());
    log.WriteName("off");
    log.SetEnabled(true);
    log.WriteName("B");
    // "off" was dropped, and reopening appended, so "A" survives in front of "B".
    EXPECT_EQ(ReadFile(file), "17.12.2026 09:41:07.123 A17.12.2026 09:41:07.123 B");

    auto other = home.dir() / "other.log";
    log.SetFileName(other.string());
    // A new name closes the old file at once; the new one opens at the next write.
    EXPECT_FALSE(log.IsOpen());
    log.WriteName("C");
    EXPECT_EQ(ReadFile(other), "17.12.2026 09:41:07.123 C");
}

TEST_F(DriverLog, AFileInUseOrMissingDropsTheText) {
    TLogFile first, second;
    for (TLogFile* l : {&first, &second}) {
        l->SetFileName(file.string());
        l->SetEnabled(true);
    }
    first.WriteName("first");
    // The first log still has the file open, so this text is dropped without an exception.
    second.WriteName("second");   // another writer holds it
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(ReadFile(file), "17.12.2026 09:41:07.123 first");

    TLogFile nowhere;
    // The missing folder is not created, and the write fails quietly.
    nowhere.SetFileName((home.dir() / "no-such-folder" / "x.log").string());
    nowhere.SetEnabled(true);
    nowhere.WriteName("lost");
    EXPECT_FALSE(nowhere.IsOpen());
}

TEST_F(DriverLog, RegistryValues) {
    auto key = registry::current_user().create("Software\\Pelgor\\Drivers\\5.0\\Scaner");
    key.write_dword("LogOn", 1);
    TLogFile log;
    log.LoadFromRegistry(key);
    EXPECT_TRUE(log.GetEnabled());
    log.WriteName("x");   // "LogOn" without "FileName": nothing until a name is set
    EXPECT_FALSE(log.IsOpen());
    log.SetFileName(file.string());
    log.SaveToRegistry(key);
    EXPECT_EQ(key.read_string("FileName"), file.string());
    EXPECT_EQ(key.read_dword("LogOn"), 1u);
    key.write_dword("LogOn", 7);
    // A fresh object, so its values can come only from the key; 7 counts as on just as 1 does.
    TLogFile again;
    again.LoadFromRegistry(key);
    EXPECT_TRUE(again.GetEnabled());
    EXPECT_EQ(again.GetFileName(), file.string());
}

}  // namespace
