// The serial device objects on pseudo-terminals: the test plays the scanner
// or reader on the master side; the gaps between chunks are measured on a
// virtual tick count.
#include "platform/automation/pump.h"
#include "platform/serial/port.h"
#include "scanner_driver/untComm.h"
#include "scanner_driver/untError.h"
#include "scanner_driver/untSerialDevice.h"
#include "scanner_driver/untUtils.h"
#include "tests/platform/serial/test_support.h"
#include "tests/scanner_driver/driver_support.h"
#include "tests/support/latin_words.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <thread>

using namespace lomvex;
using lomvex_test::PumpUntil;

namespace {

// Plays scanners and card readers against the serial device objects: bytes written to the master
// side of a pseudo-terminal pass through the device's port, are cut into frames, and come back as
// events or error texts. SerialBench holds the shared state: it points COM5 at the pseudo-terminal
// through an environment variable, installs a virtual clock and collects what the callbacks
// deliver. Port data is handled on the thread that opened the port, so the tests pump messages
// until a condition holds instead of sleeping. Two tests at the end leave the bench aside and
// check the bare port and the track splitter.
constexpr int kPort = 5;

// A device object of one type on COM5, which is a fresh pseudo-terminal.
struct SerialBench {
    // The callbacks and the tick source capture the address of the bench, so it has to stay where
    // it was built and must not be copied or moved.
    explicit SerialBench(std::unique_ptr<TCommDevice> d) : device(std::move(d)) {
        ::setenv("VORLANTO_COM5", pty.slave().c_str(), 1);
        // The device reads the tick member itself. Time stands still until a test changes it, so
        // gaps are exact however slowly the test runs.
        SetTickSource([this] { return tick; });
        device->OnData = [this](const TEventRec& e) { events.push_back(e); };
        device->OnError = [this](const std::string& m) { errors.push_back(m); };
        device->SetPortNumber(kPort);
    }
    ~SerialBench() {
        // Destroyed by hand because the members go in reverse order: errors and events would
        // otherwise die before the device whose callbacks fill them.
        device.reset();
        // The source refers to this bench's tick and must not outlive it.
        SetTickSource(nullptr);
        ::unsetenv("VORLANTO_COM5");
    }
    // Writes a chunk as the device sends it and waits until the object took it.
    void Send(const std::string& bytes) {
        written += bytes.size();
        pty.write(bytes);
        // Both counters are running totals since the bench was built. After "AB" and "C\r" it
        // waits for 2 and then for 4, so a chunk is taken under the tick that was set when it was
        // sent.
        EXPECT_TRUE(PumpUntil([&] { return device->ReceivedBytes() >= written; })) << "the chunk did not arrive";
    }

    PtyPair pty;
    std::int64_t tick = 100000;
    std::uint64_t written = 0;
    std::unique_ptr<TCommDevice> device;
    std::vector<TEventRec> events;
    std::vector<std::string> errors;
};

struct Chunk {
    std::string bytes;
    // Added to the tick before the write; 0 puts the chunk at the same instant as the one before.
    int gapBefore = 0;   // ms on the virtual clock
};

struct FrameCase {
    const char* name;
    std::uint8_t type;
    // Terminators that make up one frame: with 2, a frame is delivered at the second "\r", and the
    // first stays inside ScanData as "#0D".
    int trackCount;
    std::vector<Chunk> chunks;
    // ScanData, Track1, Track2, Track3 of each event
    std::vector<std::vector<std::string>> expected;
};

// Types other than the two named here fall through to the barcode scanner.
std::unique_ptr<TCommDevice> Make(std::uint8_t type) {
    if (type == DT_MSR) return std::make_unique<TMSR>();
    if (type == DT_KEYBOARD) return std::make_unique<TKeyBoard>();
    return std::make_unique<TBarCodeScaner>();
}

// The gap counts from the previous chunk, not from the start of the frame. "1", "2", "3" and "\r"
// at 900 ms steps last 2700 ms and still give "123", while one gap of 2000 ms drops "AB" and
// leaves "C". A terminator with nothing before it still makes an event, with empty data.
TEST(DriverSerial, FramesByTerminatorGapAndTracks) {
    const std::vector<FrameCase> cases = {
        {"one chunk", DT_BARCODE_SCANER, 1, {{"ABC\r"}}, {{"ABC", "", "", ""}}},
        {"gap over ValidTime", DT_BARCODE_SCANER, 1, {{"AB"}, {"C\r", 2000}}, {{"C", "", "", ""}}},
        {"gap under ValidTime", DT_BARCODE_SCANER, 1, {{"AB"}, {"C\r", 300}, }, {{"ABC", "", "", ""}}},
        {"slow chunks each in time", DT_BARCODE_SCANER, 1, {{"1"}, {"2", 900}, {"3", 900}, {"\r", 900}},
         {{"123", "", "", ""}}},
        {"two terminators", DT_KEYBOARD, 1, {{"X\r\r"}}, {{"X", "", "", ""}, {"", "", "", ""}}},
        {"a TAB", DT_BARCODE_SCANER, 1, {{"A\tB\r"}}, {{"A#09B", "", "", ""}}},
        {"two tracks", DT_MSR, 2, {{"%B1^A?\r"}, {";1=2?\r", 100}},
         {{"%B1^A?#0D;1=2?", "B1^A", "1=2", ""}}},
        {"track 2 alone", DT_MSR, 1, {{";1234=0101?\r"}}, {{";1234=0101?", "", "", "1234=0101"}}},
        {"three tracks in one", DT_MSR, 1, {{"%A?;B?;C?\r"}}, {{"%A?;B?;C?", "A", "B", "C"}}},
        {"first track, then a gap", DT_MSR, 2, {{"%OLD?\r"}, {"%N?\r", 1500}, {";9?\r", 10}},
         {{"%N?#0D;9?", "N", "9", ""}}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bench for each case, so no half frame, event or tick carries over.
        SerialBench b(Make(c.type));
        b.device->SetTrackCount(c.trackCount);
        b.device->SetEnabled(true);
        for (const Chunk& ch : c.chunks) {
            // The clock moves before the write, and the previous Send has already seen its chunk
            // taken, so the new gap falls between the two.
            b.tick += ch.gapBefore;
            b.Send(ch.bytes);
        }
        // Has to stop the test on a mismatch, since the loop below indexes events by the expected
        // count.
        ASSERT_EQ(b.events.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const TEventRec& e = b.events[i];
            EXPECT_EQ(e.Port, "COM5");
            EXPECT_EQ((std::vector<std::string>{e.ScanData, e.Track1, e.Track2, e.Track3}), c.expected[i]);
        }
        EXPECT_TRUE(b.errors.empty());
    }
}

TEST(DriverSerial, AChangedSettingDiscardsHalfABarcode) {
    SerialBench b(Make(DT_BARCODE_SCANER));
    b.device->SetEnabled(true);
    // No terminator yet, so these five characters stay in the device as a partial frame.
    b.Send("46000");
    // A code, not a rate: 10 stands for 19200. The change also clears the partial frame; if it did
    // not, the event below would read "46000123".
    b.device->SetBaudRate(10);
    EXPECT_EQ(b.device->Port().BaudRate(), 19200);
    b.Send("123\r");
    ASSERT_EQ(b.events.size(), 1u);
    EXPECT_EQ(b.events[0].ScanData, "123");
}

TEST(DriverSerial, TheAcknowledgementReachesTheDevice) {
    SerialBench b(Make(DT_BARCODE_SCANER));
    // The refused write must put nothing on the line; stray bytes would shift the two reads
    // further down.
    EXPECT_EQ(lomvex_test::DriverCodeOf([&] { b.device->WriteData("\r\n"); }), E_DEVICE_NOT_ENABLED);
    b.device->SetEnabled(true);
    b.device->WriteData("\r\n");
    EXPECT_EQ(b.pty.read(2), "\r\n");
    b.device->WriteData("Привет");
    // Six letters take twelve bytes in UTF-8 but six on the line.
    EXPECT_EQ(b.pty.read(6), "\xCF\xF0\xE8\xE2\xE5\xF2") << "sent as Windows-1251";

    // The adapter is pulled out: said once, no busy loop.
    b.pty.close_master();
    EXPECT_TRUE(PumpUntil([&] { return !b.errors.empty(); }));
    // One more pump gives a second report the chance to arrive; the comparison with a list of one
    // then shows that it did not.
    automation::process_messages();
    EXPECT_EQ(b.errors, std::vector<std::string>{"Порт \"" + b.pty.slave() + "\" перестал отвечать"});
}

TEST(DriverSerial, ABusyOrMissingPortIsRefusedWithItsNode) {
    SerialBench b(Make(DT_BARCODE_SCANER));
    serial::Port other;
    // Holds the slave side so that the device finds it taken; it must be closed before the second
    // attempt can succeed.
    other.open(b.pty.slave());
    EXPECT_EQ(lomvex_test::DriverErrorOf([&] { b.device->SetEnabled(true); }),
              std::make_pair(-3, "Порт недоступен: \"" + b.pty.slave() + "\" (порт занят)"));
    EXPECT_FALSE(b.device->GetEnabled());
    other.close();
    b.device->SetEnabled(true);
    EXPECT_TRUE(b.device->IsOpen());
    b.device->SetEnabled(true);   // already open: nothing happens

    ::setenv("VORLANTO_COM7", "/dev/nonexistent-tty", 1);
    // The device is enabled here, so the new number makes it re-open at once. The failure shows in
    // GetEnabled, while an explicit SetEnabled(true) throws.
    b.device->SetPortNumber(7);   // re-opening fails quietly and leaves it disabled
    EXPECT_FALSE(b.device->GetEnabled());
    EXPECT_EQ(lomvex_test::DriverErrorOf([&] { b.device->SetEnabled(true); }),
              std::make_pair(-3, std::string("Порт недоступен: \"/dev/nonexistent-tty\" (нет такого устройства)")));
    ::unsetenv("VORLANTO_COM7");
}

// Each way the device's port fails to open, as the caller reads it: the
// device or the name in quotation marks, and why in Russian.
TEST(DriverSerial, PortFailuresAreToldInRussian) {
    SerialBench b(Make(DT_BARCODE_SCANER));
    serial::Port other;
    // Stays open for the whole test, because the first case points COM7 at this same device.
    other.open(b.pty.slave());
    struct Case {
        const char* what;
        std::string device;  // VORLANTO_COM7
        std::string said;
    };
    const std::vector<Case> cases = {
        {"a port another program holds", b.pty.slave(), "Порт недоступен: \"" + b.pty.slave() + "\" (порт занят)"},
        {"no such device", "/dev/nonexistent-tty", "Порт недоступен: \"/dev/nonexistent-tty\" (нет такого устройства)"},
        {"a device that is no serial port", "/dev/null",
         "Порт недоступен: \"/dev/null\" (это не последовательный порт)"},
        {"an assignment that is no path", "tty-relative",
         "Порт недоступен: \"COM7\" (неверное назначение порта, см. переменные \"VORLANTO_SERIAL_MAP\" и "
         "\"VORLANTO_COMn\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::setenv("VORLANTO_COM7", c.device.c_str(), 1);
        // The number is 7 in every round, yet each round meets its own device: the variable is
        // looked up afresh.
        b.device->SetPortNumber(7);
        const auto [code, said] = lomvex_test::DriverErrorOf([&] { b.device->SetEnabled(true); });
        EXPECT_EQ(code, -3);
        EXPECT_EQ(said, c.said);
        // Names in quotation marks, such as "COM7", do not count as Latin words here.
        EXPECT_EQ(test::LatinWordsIn(said), "");
        EXPECT_FALSE(b.device->GetEnabled());
    }
    ::unsetenv("VORLANTO_COM7");
}

// A device that streams without a terminator: the partial frame stays
// bounded, the overlong frame is dropped up to its terminator and reported
// once, and the next frame comes through.
TEST(DriverSerial, AStreamWithoutTerminatorCostsBoundedMemory) {
    SerialBench b(Make(DT_BARCODE_SCANER));
    b.device->SetEnabled(true);
    // 1048576 bytes, sixteen times the limit of 65536.
    const std::string stream(1 << 20, 'A');
    // Set by hand because Send would write on this thread, and nobody would be pumping while the
    // pseudo-terminal is full.
    b.written = stream.size();
    std::thread device([&] { b.pty.write(stream); });
    std::size_t largest = 0;
    EXPECT_TRUE(PumpUntil([&] {
        // Sampled each time the condition is tested, which catches the buffer while the stream is
        // still coming in.
        largest = std::max(largest, b.device->PartialSize());
        return b.device->ReceivedBytes() >= b.written;
    }));
    // The thread uses the stream and the bench by reference, so it must end before they do, and
    // before an ASSERT can leave the test.
    device.join();
    EXPECT_LE(largest, TCommDevice::kMaxPartialData);
    EXPECT_EQ(b.errors, std::vector<std::string>{"\"COM5\": данные без терминатора длиннее 65536 байт отброшены"});
    // Still part of the overlong frame: its "\r" ends the dropping and yields no event. The next
    // frame is the first one delivered.
    b.Send("tail of it\r");
    EXPECT_TRUE(b.events.empty());
    b.Send("4600001\r");
    ASSERT_EQ(b.events.size(), 1u);
    EXPECT_EQ(b.events[0].ScanData, "4600001");
}

TEST(DriverSerial, AWriteThatIsHeldBackTimesOut) {
    SerialBench b(Make(DT_BARCODE_SCANER));
    b.device->SetEnabled(true);
    // Limits how long the write below waits for a master that nobody reads.
    b.device->Port().WriteTimeout = 50;
    // Nobody reads the master: the pseudo-terminal fills up.
    EXPECT_EQ(lomvex_test::DriverErrorOf([&] { b.device->WriteData(std::string(1 << 20, 'x')); }),
              std::make_pair(-199, std::string("Таймаут записи данных в порт")));
}

// The port itself: a burst is announced with its byte count (never 0) and
// read on the thread that opened the port.
TEST(DriverSerial, ThePortAnnouncesWhatArrived) {
    PtyPair pty;
    ::setenv("VORLANTO_COM6", pty.slave().c_str(), 1);
    TComm port;
    port.SetPortNumber(6);
    std::vector<int> counts;
    std::string got;
    std::set<std::thread::id> threads;
    port.OnRxChar = [&](TCustomComm& c, int count) {
        counts.push_back(count);
        threads.insert(std::this_thread::get_id());
        // Takes just the announced bytes. A burst may come as one call with 3 or as several with
        // less, so the text is gathered and its total length awaited.
        got += c.Read(count);
    };
    port.Open();
    port.Open();   // open already: nothing happens
    pty.write("ABC");
    EXPECT_TRUE(PumpUntil([&] { return got.size() == 3; }));
    EXPECT_EQ(got, "ABC");
    for (int c : counts) EXPECT_GT(c, 0);
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
    port.Close();
    EXPECT_FALSE(port.Connected());
    ::unsetenv("VORLANTO_COM6");
}

// Track 1 lies between "%" and "?", or runs to the end when there is no "?". The rest is cut the
// same way: "%A?x;1?" leaves "x;1?", whose text between ";" and "?" is "1". Without a closing "?"
// the second track stays empty.
TEST(DriverSerial, TrackSplit) {
    struct Case {
        std::string frame, t1, t2, t3;
    };
    const std::vector<Case> cases = {
        {"", "", "", ""},
        {"?", "", "", ""},
        {"%", "", "", ""},
        {"%ABC", "ABC", "", ""},
        {";", "", "", ""},
        {"%A?#0D?", "A", "#0D", ""},   // no ";": the text before the "?"
        {"%A?x;1?", "A", "1", ""},
        {"%A?1?;2?", "A", "", "2"},   // its ";" after its "?"
        {"%A?;1", "A", "", ""},
    };
    for (const Case& c : cases) {
        std::string t1, t2, t3;
        SplitTracks(c.frame, t1, t2, t3);
        EXPECT_EQ((std::vector<std::string>{t1, t2, t3}), (std::vector<std::string>{c.t1, c.t2, c.t3})) << c.frame;
    }
}

}  // namespace
