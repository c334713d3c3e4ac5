// Ports on pseudo-terminals: the test plays the device on the master side.

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/serial/port.h"
#include "platform/text/codepage.h"
#include "tests/platform/serial/test_support.h"

namespace serial {
namespace {

using namespace std::chrono_literals;

// Long enough never to be reached on a working machine; the tests do not
// measure time, they only must not hang.
constexpr auto kPatience = 5s;

std::string every_byte_and_cyrillic() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    s += text::to_cp866("АБВГДЕЁЖЗИКЛМНОПРСТУФХЦЧШЬЩЪЭЮЯ абвгдеёжзиклмнопрстуфхцчшьщъэюя\r\n");
    s += std::string(3, '\0') + "\r\r\n\n";
    return s;
}

TEST(SerialPort, BytesPassUnchangedBothWays) {
    PtyPair pty;
    Port port;
    port.open(pty.slave());
    ASSERT_TRUE(port.is_open());
    const std::string payload = every_byte_and_cyrillic();

    SendResult sent = port.send(payload);
    EXPECT_TRUE(sent.complete()) << sent.error;
    EXPECT_EQ(sent.written, payload.size());
    EXPECT_EQ(pty.read(payload.size()), payload);

    pty.write(payload);
    EXPECT_EQ(port.receive_exactly(payload.size(), kPatience), payload);
}

TEST(SerialPort, OpensByComNameThroughTheMap) {
    PtyPair pty;
    PortMap map;
    map.set(5, pty.slave());
    Port port;
    port.open("com5", {}, map);
    EXPECT_EQ(port.name(), "com5");
    EXPECT_EQ(port.device(), pty.slave());
    const std::string line = "1234567890 ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n";
    ASSERT_TRUE(port.send(line));
    EXPECT_EQ(pty.read(line.size()), line);
}

TEST(SerialPort, ABusyPortRefusesASecondOpen) {
    PtyPair pty;
    PortMap map;
    map.set(2, pty.slave());
    Port first;
    first.open(pty.slave());

    Port second;
    EXPECT_EQ(error_of([&] { second.open("COM2", {}, map); }, ErrorKind::Busy),
              "COM2 (" + pty.slave() + "): the port is in use");
    EXPECT_FALSE(second.is_open());

    // The lock is on the device, not on the name it was opened by.
    const auto link = std::filesystem::path(std::getenv("VORLANTO_TEST_TMP") ? std::getenv("VORLANTO_TEST_TMP")
                                                                             : "/tmp") /
                      ("serial-busy-" + std::to_string(getpid()));
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::remove(link);
    std::filesystem::create_symlink(pty.slave(), link);
    error_of([&] { second.open(link.string()); }, ErrorKind::Busy);
    std::filesystem::remove(link);

    first.close();
    second.open("COM2", {}, map);
    EXPECT_TRUE(second.is_open());
}

TEST(SerialPort, OpenFailuresLeaveThePortClosed) {
    PtyPair pty;
    Config seven_even;
    seven_even.data_bits = 7;
    seven_even.parity = Parity::Even;
    Config fast;
    fast.baud = 14400;
    struct Case {
        std::string name;
        Config cfg;
        ErrorKind kind;
        std::string message;  // "" when only the kind is checked
    };
    const Case cases[] = {
        {"/dev/no-such-serial-port", {}, ErrorKind::NotFound,
         "/dev/no-such-serial-port: no such port: No such file or directory"},
        {"/dev/null", {}, ErrorKind::NotSerial, "/dev/null: not a serial port: Inappropriate ioctl for device"},
        {"LPT1", {}, ErrorKind::BadName, "\"LPT1\" is neither a COM port name nor a device path"},
        {pty.slave(), fast, ErrorKind::Unsupported, ""},
        // A pseudo-terminal runs 8N1 only: the refusal must show, not pass.
        {pty.slave(), seven_even, ErrorKind::Refused, pty.slave() + ": the device does not take 9600 7E1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Port port;
        std::string msg = error_of([&] { port.open(c.name, c.cfg, PortMap()); }, c.kind);
        if (!c.message.empty()) {
            EXPECT_EQ(msg, c.message);
        }
        EXPECT_FALSE(port.is_open());
    }
    // A refused open left no lock behind.
    Port port;
    EXPECT_NO_THROW(port.open(pty.slave()));
}

TEST(SerialPort, RefusedSettingsKeepThePortAsItWas) {
    PtyPair pty;
    Port port;
    port.open(pty.slave());
    Config seven_even;
    seven_even.data_bits = 7;
    seven_even.parity = Parity::Even;
    error_of([&] { port.configure(seven_even); }, ErrorKind::Refused);
    EXPECT_TRUE(port.is_open());
    EXPECT_EQ(port.config().data_bits, 8);
    ASSERT_TRUE(port.send(std::string("\xFF\x00\x7F", 3)));
    EXPECT_EQ(pty.read(3), std::string("\xFF\x00\x7F", 3));

    Config faster;
    faster.baud = 19200;
    port.configure(faster);
    EXPECT_EQ(port.config().baud, 19200);
}

TEST(SerialPort, ReceiveWaitsOnlyUntilTheTimeout) {
    PtyPair pty;
    Port port;
    port.open(pty.slave());
    EXPECT_EQ(port.receive(16, 20ms), "");
    EXPECT_EQ(port.bytes_waiting(), 0u);

    pty.write("ABCD");
    // Fewer bytes than asked for: what came, after the timeout.
    EXPECT_EQ(port.receive_exactly(10, 100ms), "ABCD");

    pty.write("xyz");
    EXPECT_EQ(port.receive(2, kPatience), "xy");
    port.purge_input();
    EXPECT_EQ(port.receive(16, 20ms), "");
}

TEST(SerialPort, SendReportsWhatDidNotGoOut) {
    PtyPair pty;
    Port port;
    // Nobody reads the device: a long text cannot all go out in time.
    port.open(pty.slave());
    const std::string big(1 << 20, 'x');
    SendResult r = port.send(big, 50ms);
    EXPECT_EQ(r.status, SendResult::Status::TimedOut);
    EXPECT_LT(r.written, big.size());
    EXPECT_EQ(r.error, pty.slave() + ": write timed out");

    // The device goes away: the send fails, it is not reported as done.
    pty.close_master();
    r = port.send("line\r\n");
    EXPECT_EQ(r.status, SendResult::Status::Failed);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error, pty.slave() + ": write failed: Input/output error");
    error_of([&] { port.receive(1, kPatience); }, ErrorKind::Io);

    port.close();
    r = port.send("x");
    EXPECT_EQ(r.status, SendResult::Status::Failed);
    EXPECT_EQ(r.error, pty.slave() + ": the port is not open");
}

// The owner side of the reader: a wake-up posted from the reader thread,
// data taken on the owner's thread, as a UI host would pump it.
class Owner {
public:
    void post() {
        std::lock_guard lock(mutex_);
        posted_from_ = std::this_thread::get_id();
        ++posts_;
        cv_.notify_all();
    }
    bool wait_post() {
        std::unique_lock lock(mutex_);
        bool got = cv_.wait_for(lock, kPatience, [this] { return posts_ > 0; });
        posts_ = 0;
        return got;
    }
    std::thread::id posted_from() {
        std::lock_guard lock(mutex_);
        return posted_from_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int posts_ = 0;
    std::thread::id posted_from_;
};

TEST(SerialPort, ReaderHandsDataToTheOwner) {
    PtyPair pty;
    Port port;
    port.open(pty.slave());
    Owner owner;
    port.start_reader([&] { owner.post(); });
    EXPECT_THROW(port.receive(1, 0ms), std::logic_error);

    pty.write("ABC\r");
    ASSERT_TRUE(owner.wait_post());
    EXPECT_NE(owner.posted_from(), std::this_thread::get_id());
    std::string got = port.take_received();
    // A burst may arrive in pieces; every piece brings a wake-up.
    while (got.size() < 4 && owner.wait_post()) got += port.take_received();
    EXPECT_EQ(got, "ABC\r");

    // Much data in many chunks arrives complete and in order.
    std::string stream;
    for (int i = 0; i < 20000; ++i) stream += std::to_string(i) + ";";
    std::thread device([&] { pty.write(stream); });
    got.clear();
    while (got.size() < stream.size() && port.wait_received(kPatience)) got += port.take_received();
    device.join();
    EXPECT_EQ(got, stream);
    EXPECT_EQ(port.reader_error(), "");

    // The device goes away: the reader stops and says why.
    pty.write("tail");
    got.clear();
    while (got.size() < 4 && port.wait_received(kPatience)) got += port.take_received();
    pty.close_master();
    while (port.reader_error().empty() && port.wait_received(kPatience)) got += port.take_received();
    EXPECT_EQ(port.reader_error(), pty.slave() + ": the device hung up");
    EXPECT_EQ(got, "tail");
    port.stop_reader();
    EXPECT_FALSE(port.reader_running());
}

// A device that streams while its owner does not take: the reader holds at
// most its limit, and once the owner drains, every byte comes in order.
TEST(SerialPort, TheReceiveQueueIsBoundedAndLosesNothing) {
    PtyPair pty;
    Port port;
    port.open(pty.slave());
    port.set_receive_limit(1000);
    port.start_reader();
    std::string stream;
    for (int i = 0; stream.size() < 200000; ++i) stream += std::to_string(i) + ",";
    std::thread device([&] { pty.write(stream); });
    // The queue fills to its limit and stops there while nobody takes.
    const auto limit = std::chrono::steady_clock::now() + kPatience;
    while (port.bytes_queued() < 1000 && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(port.bytes_queued(), 1000u);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(port.bytes_queued(), 1000u);
    std::string got;
    while (got.size() < stream.size()) {
        std::size_t queued = port.bytes_queued();
        EXPECT_LE(queued, 1000u);
        if (queued > 1000u || !port.wait_received(kPatience)) break;
        got += port.take_received();
    }
    device.join();
    EXPECT_EQ(got, stream);
    EXPECT_EQ(port.reader_error(), "");
}

}  // namespace
}  // namespace serial
