// The JPEG reader with progressive files of up to 16 MB: the frame of a
// small progressive picture, then a list of steps, each one of its scans,
// or an empty scan with the input's own selection bytes, repeated up to
// millions of times (hundreds of thousands of scans, refinements of
// refinements), then the end.
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/expander.h"
#include "tests/fuzz/picture_check.h"

namespace {

constexpr std::size_t kLargestFile = 16u << 20;

struct Progressive {
    std::string header;              // up to the first scan
    std::vector<std::string> scans;  // each with the tables before it, up to the next
};

// Cuts the seed picture at its markers: the segments before the first scan
// are the header; every run of table segments and one scan with its coded
// data is a scan.
Progressive CutSeed() {
    std::ifstream in(std::string(VORLANTO_FUZZ_SEEDS) + "/jpeg/progressive.jpg", std::ios::binary);
    const std::string d((std::istreambuf_iterator<char>(in)), {});
    Progressive p;
    std::size_t i = 2, start = 2;
    bool inScans = false;
    while (i + 4 <= d.size() && static_cast<unsigned char>(d[i]) == 0xFF) {
        const unsigned char marker = static_cast<unsigned char>(d[i + 1]);
        if (marker == 0xD9) break;
        const std::size_t length = (static_cast<unsigned char>(d[i + 2]) << 8) | static_cast<unsigned char>(d[i + 3]);
        std::size_t next = i + 2 + length;
        if (marker == 0xDA) {
            // Coded data up to the next marker (0xFF 0x00 is a stuffed byte, 0xFF 0xD0-D7 a restart).
            while (next + 1 < d.size() &&
                   !(static_cast<unsigned char>(d[next]) == 0xFF && d[next + 1] != 0 &&
                     (static_cast<unsigned char>(d[next + 1]) & 0xF8) != 0xD0))
                ++next;
            if (!inScans) p.header = d.substr(0, start);
            inScans = true;
            p.scans.push_back(d.substr(start, next - start));
            start = next;
        }
        i = next;
    }
    if (p.scans.empty()) std::abort();  // the seed is part of the source tree
    return p;
}

std::string ManyScans(std::string_view input) {
    static const Progressive seed = CutSeed();
    return fuzz::expand(kLargestFile, [&](fuzz::Output& out) {
        out.put(seed.header);
        fuzz::Steps s(input);
        while (!s.done() && !out.full()) {
            const std::uint8_t kind = s.byte();
            const std::uint64_t times = s.repeat();
            if (kind & 0x80) {
                // An empty scan of one component: its id, tables, spectral
                // selection and approximation from the input, no coded data.
                const char sos[] = {'\xFF', '\xDA', 0, 8, 1, static_cast<char>(s.byte() % 4), static_cast<char>(s.byte()),
                                    static_cast<char>(s.byte()), static_cast<char>(s.byte()), static_cast<char>(s.byte())};
                out.put(std::string_view(sos, sizeof sos), times);
            } else {
                out.put(seed.scans[kind % seed.scans.size()], times);
            }
        }
        out.put("\xFF\xD9");
    });
}

}  // namespace

VORLANTO_FUZZ_TARGET_RUNS(jpeg_large, 300) { fuzz::check_picture(picture::DecodeJpeg, ManyScans(input)); }
