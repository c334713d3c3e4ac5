// The framing of the scanner library's serial devices (scanner, keyboard,
// card reader): a device and its terminator chosen by the first bytes, the
// rest cut into received chunks. Whatever arrives, a device keeps no more
// than its bound of unterminated bytes, reports no more frames than
// terminators arrived, each from its own port and with tracks only from a
// card reader, and every track is part of the frame's text.
#include <memory>

#include "scanner_driver/untError.h"
#include "scanner_driver/untSerialDevice.h"
#include "platform/text/format.h"
#include "tests/fuzz/expander.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

std::size_t Occurrences(const std::string& data, const std::string& terminator) {
    if (terminator.empty()) return 0;
    std::size_t n = 0;
    for (std::size_t at = data.find(terminator); at != std::string::npos; at = data.find(terminator, at + 1)) ++n;
    return n;
}

}  // namespace

VORLANTO_FUZZ_TARGET_RUNS(serial_frames, 20000) {
    fuzz::Steps s(input);
    const std::uint8_t kind = s.byte();
    std::unique_ptr<lomvex::TCommDevice> device;
    switch (kind % 3) {
    case 0: device = std::make_unique<lomvex::TBarCodeScaner>(); break;
    case 1: device = std::make_unique<lomvex::TMSR>(); break;
    default: device = std::make_unique<lomvex::TKeyBoard>(); break;
    }
    const bool cardReader = kind % 3 == 1;
    device->SetTrackCount(static_cast<std::int8_t>(s.byte()) % 5);
    const std::int32_t code = s.byte() % 9;  // 8 stands for a code out of range
    device->SetStopFlag(code);
    if (code == 7) {
        // The terminator from a text of the input ("#$0D#$0A", "abc", ...).
        std::string text;
        for (std::uint8_t n = s.byte() % 12; n > 0 && !s.done(); --n) text.push_back(static_cast<char>(s.byte()));
        try {
            device->SetStopFlagText(text);
        } catch (const lomvex::EDriverError&) {
            return;
        } catch (const text::ConvertError&) {
            return;  // a character code that is no number: the text is refused
        }
    }
    const std::string terminator = device->Terminator();

    std::vector<lomvex::TEventRec> frames;
    device->OnData = [&](const lomvex::TEventRec& e) { frames.push_back(e); };
    device->OnError = [](const std::string&) {};
    std::string received;
    lomvex::TSerialDevice& base = *device;
    while (!s.done()) {
        // A chunk: its length, then its bytes; a long one repeats its first byte.
        const std::uint16_t length = s.word() % 2048;
        std::string chunk;
        for (std::uint16_t i = 0; i < length && !s.done(); ++i) chunk.push_back(static_cast<char>(s.byte()));
        if (length > 1024 && !chunk.empty()) chunk.append(std::size_t{length} * 16, chunk[0]);
        received += chunk;
        base.ProcessData(chunk);
        fuzz::expect(device->PartialSize() <= lomvex::TCommDevice::kMaxPartialData, "unterminated bytes past the bound");
    }
    fuzz::expect(frames.size() <= Occurrences(received, terminator), "more frames than terminators");
    for (const lomvex::TEventRec& e : frames) {
        fuzz::expect(e.Port == "COM1", "a frame from another port");
        for (const std::string* t : {&e.Track1, &e.Track2, &e.Track3}) {
            fuzz::expect(cardReader || t->empty(), "tracks from a device that is no card reader");
            fuzz::expect(e.ScanData.find(*t) != std::string::npos, "a track that is not part of the frame");
        }
    }
}
