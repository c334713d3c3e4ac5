// The USB card reader: track decoding from reports made by an encoder here,
// and the reader on a scripted HID device (enable, disable, unplug).
#include "platform/hid/scripted.h"
#include "scanner_driver/HidDev.h"
#include "scanner_driver/untMSR.h"
#include "scanner_driver/untMSRTracks.h"
#include "scanner_driver/untScanerDevice.h"
#include "scanner_driver/untSerialDevice.h"
#include "tests/scanner_driver/driver_support.h"
#include "tests/support/error_text.h"
#include "tests/support/latin_words.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>
#include <vector>

using namespace lomvex;
using lomvex_test::PumpUntil;

namespace {

// The bits of one track as written on the card: leading zeros, the start
// sentinel, the characters, the end sentinel, the LRC character; each
// character's data bits least significant first, then its odd parity bit.
struct TrackBits {
    int width;   // 7 for track 1, 5 for tracks 2 and 3
    std::vector<int> bits;

    static int Code(int value, int width) {
        const int data = width - 1;
        int bitsOn = std::popcount(static_cast<unsigned>(value));
        int code = 0;
        for (int i = 0; i < data; ++i) code = (code << 1) | ((value >> i) & 1);
        return (code << 1) | (bitsOn % 2 == 0 ? 1 : 0);
    }
    void Put(int code) {
        for (int k = width - 1; k >= 0; --k) bits.push_back((code >> k) & 1);
    }
    // text without sentinels; base 0x20 (track 1) or 0x30 (tracks 2, 3)
    static TrackBits Encode(const std::string& text, int width) {
        TrackBits t{width, std::vector<int>(12, 0)};
        const int base = width == 7 ? 0x20 : 0x30;
        const int start = Code((width == 7 ? '%' : ';') - base, width);
        const int end = Code('?' - base, width);
        int lrc = 0;
        auto put = [&](int code) {
            t.Put(code);
            lrc ^= code;
        };
        put(start);
        for (char c : text) put(Code(c - base, width));
        put(end);
        // The LRC character carries its own parity in bit 0.
        int lrcChar = lrc & ~1;
        lrcChar |= std::popcount(static_cast<unsigned>(lrcChar)) % 2 == 0 ? 1 : 0;
        t.Put(lrcChar);
        return t;
    }
    // The n-th bit of the character at position i (0 = the start sentinel).
    int& CharBit(int i, int n) { return bits[12 + static_cast<std::size_t>(i * width + n)]; }
};

// Packs the bits so that reading the bytes from the last to the first, each
// from bit 7 down, gives them in order.
void Pack(const TrackBits& t, std::string& report, std::size_t offset, std::size_t length) {
    for (std::size_t k = 0; k < t.bits.size() && k < length * 8; ++k) {
        if (!t.bits[k]) continue;
        std::size_t byte = offset + length - 1 - k / 8;
        report[byte] = static_cast<char>(static_cast<unsigned char>(report[byte]) | (1u << (7 - k % 8)));
    }
}

std::string Report(const TrackBits* t1, const TrackBits* t2, const TrackBits* t3 = nullptr) {
    std::string r(kMSRReportLength, '\0');
    if (t1) Pack(*t1, r, 4, 96);
    if (t2) Pack(*t2, r, 100, 40);
    if (t3) Pack(*t3, r, 140, 104);
    return r;
}

TEST(DriverMSR, DecodeMSRReport) {
    const TrackBits t1 = TrackBits::Encode("B4000001234567^IVANOV/I^2512", 7);
    const TrackBits t2 = TrackBits::Encode("1234=5678", 5);
    const TrackBits seven = TrackBits::Encode("7", 5);
    TrackBits dataFlipped = t2, parityFlipped = t2, badSentinel = t1, noisy = t1;
    dataFlipped.CharBit(2, 1) ^= 1;     // a data bit of "2"
    parityFlipped.CharBit(2, 4) ^= 1;   // its parity bit
    badSentinel.CharBit(0, 2) ^= 1;     // the start sentinel "%"
    noisy.bits[5] = 1;                  // a 1 before the sentinel
    std::string leading = Report(&t1, &t2);

    struct Case {
        const char* name;
        std::string report;
        bool ok;
        std::vector<std::string> texts;
        std::vector<bool> present;
    };
    const std::vector<Case> cases = {
        {"tracks 1 and 2", Report(&t1, &t2), true, {"B4000001234567^IVANOV/I^2512", "1234=5678", ""},
         {true, true, false}},
        {"track 2 only", Report(nullptr, &t2), true, {"", "1234=5678", ""}, {false, true, false}},
        {"all three", Report(&t1, &t2, &seven), true, {"B4000001234567^IVANOV/I^2512", "1234=5678", "7"},
         {true, true, true}},
        {"digit 7", Report(nullptr, &seven), true, {"", "7", ""}, {false, true, false}},
        {"blank", Report(nullptr, nullptr), true, {"", "", ""}, {false, false, false}},
        {"flipped data bit", Report(nullptr, &dataFlipped), false, {"", "", ""}, {false, false, false}},
        {"flipped parity bit", Report(nullptr, &parityFlipped), true, {"", "134=5678", ""}, {false, true, false}},
        {"wrong sentinel", Report(&badSentinel, &t2), false, {"", "", ""}, {false, false, false}},
        {"a 1 before the sentinel", Report(&noisy, &t2), false, {"", "", ""}, {false, false, false}},
        {"243 bytes", leading.substr(0, 243), false, {"", "", ""}, {false, false, false}},
        {"245 bytes", leading + '\0', false, {"", "", ""}, {false, false, false}},
    };
    for (const Case& c : cases) {
        TMSRTrackData tracks[3];
        EXPECT_EQ(DecodeMSRReport(c.report, tracks), c.ok) << c.name;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(tracks[i].Text, c.texts[i]) << c.name << " track " << i + 1;
            EXPECT_EQ(tracks[i].Present, c.present[i]) << c.name << " track " << i + 1;
        }
    }
}

// Four interfaces with the reader's product string; the fourth delivers.
struct ReaderBench {
    ReaderBench(int interfaces = 4) {
        hid.add({"/dev/hidraw0", "Keyboard", 1, 2, 3});
        for (int i = 1; i <= interfaces; ++i) hid.add({"/dev/hidraw" + std::to_string(i), "Љ", 0x1234, 0x5678, 1});
        reader.OnData = [this](const TEventRec& e) { events.push_back(e); };
        reader.OnError = [this](const std::string& m) { errors.push_back(m); };
    }
    hid::ScriptedBackend hid;
    TUSBReader reader;
    std::vector<TEventRec> events;
    std::vector<std::string> errors;
};

TEST(DriverMSR, TheFourthReaderInterfaceIsTheReader) {
    ReaderBench b;
    EXPECT_EQ(FindReaderPath(), "/dev/hidraw4");
    THidDevices list;
    list.Enumerate();
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.GetItem(0).ProductName, "Keyboard");
    EXPECT_EQ(list.GetItem(4).VendorID, 0x1234);
}

TEST(DriverMSR, TwoInterfacesAreNoReader) {
    ReaderBench b(2);
    EXPECT_EQ(FindReaderPath(), "");
    try {
        b.reader.SetEnabled(true);
        ADD_FAILURE() << "enabled without a reader";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Считыватель магнитных карт USB не найден");
    }
    EXPECT_FALSE(b.reader.GetEnabled());
}

TEST(DriverMSR, SwipesEnableDisableCyclesAndAnUnplug) {
    ReaderBench b;
    const TrackBits t1 = TrackBits::Encode("B1234^A", 7), t2 = TrackBits::Encode("1234=5678", 5);
    for (int cycle = 0; cycle < 3; ++cycle) {
        b.reader.SetEnabled(true);
        EXPECT_TRUE(b.reader.IsOpen());
        b.hid.report("/dev/hidraw4", Report(&t1, &t2));
        b.hid.report("/dev/hidraw4", std::string(10, 'x'));   // no card: no trace
        b.hid.report("/dev/hidraw4", Report(nullptr, &t2));
        ASSERT_TRUE(PumpUntil([&] { return b.events.size() == 2u * (cycle + 1); }));
        b.reader.SetEnabled(false);
        EXPECT_FALSE(b.reader.IsOpen());
        EXPECT_EQ(b.hid.open_readers("/dev/hidraw4"), 0) << "the read was cancelled and the handle closed";
    }
    const TEventRec& card = b.events[0];
    EXPECT_EQ(card.Port, "USB");
    EXPECT_EQ(card.ScanData, "B1234^A");
    EXPECT_EQ(card.Track1, "B1234^A");
    EXPECT_EQ(card.Track2, "1234=5678");
    EXPECT_EQ(b.events[1].ScanData, "1234=5678");
    EXPECT_EQ(b.events[1].Track1, "");
    EXPECT_EQ(b.hid.opens("/dev/hidraw4"), 3);
    EXPECT_TRUE(b.errors.empty());

    // Unplugged while reading: reading stops, one report, no busy loop.
    b.reader.SetEnabled(true);
    b.hid.unplug("/dev/hidraw4");
    ASSERT_TRUE(PumpUntil([&] { return !b.errors.empty(); }));
    EXPECT_FALSE(b.reader.IsOpen());
    EXPECT_EQ(b.errors, std::vector<std::string>{
                            "Считыватель магнитных карт USB перестал отвечать: \"/dev/hidraw4\": устройство отключено"});
    automation::process_messages();
    EXPECT_EQ(b.errors.size(), 1u);
    EXPECT_EQ(b.hid.open_readers("/dev/hidraw4"), 1) << "kept until the device is disabled";
    b.reader.SetEnabled(false);
    EXPECT_EQ(b.hid.open_readers("/dev/hidraw4"), 0);
}

// Each way a HID device fails as the reader's error tells it, from the
// system's backend and from the scripted one alike ("HID" is a name of its
// own).
TEST(DriverMSR, DeviceFailuresAreToldInRussian) {
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string said;
    };
    auto system_open = [](const std::string& path) { return [path] { hid::backend().open(path); }; };
    auto scripted_open = [](const std::string& path) {
        return [path] {
            hid::ScriptedBackend hid;
            hid.open(path);
        };
    };
    const std::vector<Case> cases = {
        {"no path, the system's backend", system_open(""), "не указано HID-устройство для открытия"},
        {"no device there, the system's backend", system_open("/dev/no-such-hidraw9"),
         "\"/dev/no-such-hidraw9\": устройство не открывается"},
        {"no path, scripted", scripted_open(""), "не указано HID-устройство для открытия"},
        {"no device there, scripted", scripted_open("/dev/hidraw9"), "\"/dev/hidraw9\": устройство не открывается"},
        {"unplugged while read", [] {
             hid::ScriptedBackend hid;
             hid.add({"/dev/hidraw4", "Љ", 0x1234, 0x5678, 1});
             std::unique_ptr<hid::Device> d = hid.open("/dev/hidraw4");
             hid.unplug("/dev/hidraw4");
             d->read(64);
         },
         "\"/dev/hidraw4\": устройство отключено"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string said = test::ErrorTextOf(c.act);
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(test::LatinWordsIn(said, {"HID"}), "");
    }
}

TEST(DriverMSR, ReportDescriptorsWithAndWithoutIds) {
    struct Case {
        std::vector<std::uint8_t> descriptor;
        bool ids;
    };
    const std::vector<Case> cases = {
        {{}, false},
        {{0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x75, 0x08, 0x95, 0xF3, 0x81, 0x02, 0xC0}, false},
        {{0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x01, 0x75, 0x08, 0x81, 0x02, 0xC0}, true},
        {{0xFE, 0x02, 0x10, 0x85, 0x01}, false},   // the 85 is a long item's data
        {{0x27, 0x85, 0x00, 0x00, 0x00}, false},   // and here a 4-byte item's
        {{0x06, 0x00}, false},                     // cut short
    };
    for (const Case& c : cases) EXPECT_EQ(hid::uses_report_ids(c.descriptor), c.ids);
}

}  // namespace
