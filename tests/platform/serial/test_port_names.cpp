// Windows port names from the settings to Linux devices.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/serial/error.h"
#include "platform/serial/port_names.h"
#include "tests/platform/serial/test_support.h"
#include "tests/support/test_tmp.h"

namespace serial {
namespace {

namespace fs = std::filesystem;

// A new folder of the test's own; the caller holds it for removal.
fs::path temp_dir(const std::string& name) {
    // The process id keeps test runs going on at the same time apart. Ids are reused, so a folder
    // left by an earlier run is removed first.
    fs::path dir = test::TestTmp() / ("serial-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The stream is a temporary that closes at the end of its statement, so the content is written out
// before the path is returned. A second call for the same folder replaces the file.
fs::path write_file(const fs::path& dir, const std::string& content) {
    fs::path p = dir / "ports.map";
    std::ofstream(p, std::ios::binary) << content;
    return p;
}

// The result 0 means "not a COM name". Accepted numbers run from 1 to 256 without leading zeros,
// signs or trailing spaces, so COM256 gives 256 while COM257 and COM01 give 0.
TEST(SerialPortNames, ComNamesAreRecognisedInAnyCase) {
    const std::pair<const char*, int> cases[] = {
        {"COM1", 1},  {"com9", 9},   {"Com32", 32}, {"COM256", 256}, {"COM257", 0}, {"COM0", 0},
        {"COM01", 0}, {"COM", 0},    {"LPT1", 0},   {"COM1 ", 0},    {"COMX", 0},   {"", 0},
        {"CON1", 0},  {"COM-1", 0},
    };
    for (auto [name, n] : cases) EXPECT_EQ(com_number(name), n) << '"' << name << '"';
}

// Without an entry in the map, COMn becomes /dev/ttyS(n-1), so COM32 gives /dev/ttyS31. An
// absolute path passes through unchanged, but a bare device name is refused.
TEST(SerialPortNames, DefaultRuleAndPlainPaths) {
    PortMap map;
    EXPECT_EQ(map.device("COM1"), "/dev/ttyS0");
    EXPECT_EQ(map.device("com9"), "/dev/ttyS8");
    EXPECT_EQ(map.device("COM32"), "/dev/ttyS31");
    EXPECT_EQ(map.device("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(error_of([&] { map.device("ttyS0"); }, ErrorKind::BadName),
              "\"ttyS0\" is neither a COM port name nor a device path");
    error_of([&] { map.device(""); }, ErrorKind::BadName);
    error_of([&] { map.device("COM0"); }, ErrorKind::BadName);
}

TEST(SerialPortNames, MappingFileOverridesSomeNames) {
    const test::RemovedAtEnd dir(temp_dir("map"));
    // The file mixes CRLF and LF line ends, a comment, an empty line, and spaces around names and
    // paths; none of these may end up in the device path.
    fs::path file = write_file(dir.path(),
                               "# cash desk\r\n"
                               "com3 = /dev/ttyUSB0\r\n"
                               "\n"
                               "  COM4=/dev/serial/by-id/usb-printer  \n");
    PortMap map;
    map.load(file);
    EXPECT_EQ(map.device("COM3"), "/dev/ttyUSB0");
    EXPECT_EQ(map.device("com4"), "/dev/serial/by-id/usb-printer");
    EXPECT_EQ(map.device("COM1"), "/dev/ttyS0");
    map.set(1, "/dev/ttyACM0");
    EXPECT_EQ(map.device("COM1"), "/dev/ttyACM0");
}

TEST(SerialPortNames, BadMappingFilesAreRefusedWithTheirLine) {
    const test::RemovedAtEnd temp(temp_dir("bad"));
    const fs::path& dir = temp.path();
    const std::pair<const char*, const char*> cases[] = {
        {"COM3\n", "line 1: expected COMn=/dev/path"},
        {"# ok\nLPT1=/dev/lp0\n", "line 2: \"LPT1\" is not a COM name"},
        {"COM3=ttyUSB0\n", "line 1: COM3 is mapped to \"ttyUSB0\", which is not an absolute path"},
        {"COM3=\n", "line 1: COM3 is mapped to \"\", which is not an absolute path"},
        {"COM3=/dev/a\ncom3=/dev/b\n", "line 2: COM3 is mapped twice"},
    };
    for (auto [content, message] : cases) {
        fs::path file = write_file(dir, content);
        // Each case starts from a new map. The last file has a valid first line for COM3, yet the
        // default /dev/ttyS2 must still come back, so entries are not kept from a file that fails
        // later.
        PortMap map;
        EXPECT_EQ(error_of([&] { map.load(file); }, ErrorKind::BadMap), file.string() + " " + message);
        // A refused file changes nothing.
        EXPECT_EQ(map.device("COM3"), "/dev/ttyS2");
    }
    PortMap map;
    EXPECT_EQ(error_of([&] { map.load(dir / "missing.map"); }, ErrorKind::BadMap),
              "cannot read the serial port map " + (dir / "missing.map").string());
}

TEST(SerialPortNames, EnvironmentVariablesWinOverTheFile) {
    const test::RemovedAtEnd dir(temp_dir("env"));
    fs::path file = write_file(dir.path(), "COM2=/dev/from-file\nCOM5=/dev/also-from-file\n");
    setenv("VORLANTO_SERIAL_MAP", file.c_str(), 1);
    setenv("VORLANTO_COM2", "/dev/from-variable", 1);
    // COM2 is set in both places and takes the variable; COM5 is only in the file; COM6 is in
    // neither and falls back to the default rule.
    PortMap map = PortMap::from_environment();
    EXPECT_EQ(map.device("COM2"), "/dev/from-variable");
    EXPECT_EQ(map.device("COM5"), "/dev/also-from-file");
    EXPECT_EQ(map.device("COM6"), "/dev/ttyS5");

    setenv("VORLANTO_COM3", "ttyUSB1", 1);
    // The message names the variable, where an error in a file gives the path and line.
    EXPECT_EQ(error_of([] { PortMap::from_environment(); }, ErrorKind::BadMap),
              "VORLANTO_COM3: COM3 is mapped to \"ttyUSB1\", which is not an absolute path");
    // Variables last as long as the process, so they are cleared here to keep them from later
    // tests.
    unsetenv("VORLANTO_COM3");
    unsetenv("VORLANTO_COM2");
    unsetenv("VORLANTO_SERIAL_MAP");
}

TEST(SerialPortNames, DeviceFindsItsComNameThroughLinks) {
    const test::RemovedAtEnd temp(temp_dir("link"));
    const fs::path& dir = temp.path();
    std::ofstream(dir / "ttyREAL") << "";
    fs::create_symlink(dir / "ttyREAL", dir / "by-id-printer");
    PortMap map;
    map.set(5, (dir / "by-id-printer").string());
    // The map holds the link while the question names its target, so both must be resolved before
    // they are compared.
    EXPECT_EQ(map.com_name((dir / "ttyREAL").string()), "COM5");
    // The default rule also works backwards: ttyS2 gives COM3. A device that neither the map nor
    // the rule covers gives an empty name.
    EXPECT_EQ(map.com_name("/dev/ttyS2"), "COM3");
    EXPECT_EQ(map.com_name("/dev/ttyUSB7"), "");
}

TEST(SerialPortNames, ListedPortsAreDevicesWithTheirComName) {
    // The list depends on the machine and may be empty, in which case the test passes without
    // checking anything.
    for (const PortInfo& p : list_ports(PortMap())) {
        SCOPED_TRACE(p.device);
        EXPECT_TRUE(fs::exists(p.device));
        const std::string ttys = "/dev/ttyS";
        if (p.device.rfind(ttys, 0) == 0) {
            // The number after the prefix is one less than the COM number, so /dev/ttyS4 must be
            // listed as COM5.
            EXPECT_EQ(p.com_name, "COM" + std::to_string(std::stoi(p.device.substr(ttys.size())) + 1));
        }
    }
}

}  // namespace
}  // namespace serial
