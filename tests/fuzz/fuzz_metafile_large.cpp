// The metafile reader with files of up to 16 MB: the head of a placeable
// metafile of the input's size (up to 2048 x 2048, a red brush chosen),
// then a list of steps, each a drawing record with the input's own
// coordinates repeated up to millions of times, then the end. Such files
// cost libwmf far longer to draw than a logo may take: they are refused
// when the time runs out, never drawn for seconds, and nothing breaks.
#include "tests/fuzz/expander.h"
#include "tests/fuzz/picture_check.h"

namespace {

// Just past the reader's own cap, so that the largest are refused by size.
constexpr std::size_t kLargestFile = (16u << 20) + 64;

std::string ManyRecords(std::string_view input) {
    fuzz::Steps head(input);
    const std::uint16_t width = static_cast<std::uint16_t>(1 + head.word() % 2048);
    const std::uint16_t height = static_cast<std::uint16_t>(1 + head.word() % 2048);
    const std::string_view body = input.substr(std::min<std::size_t>(input.size(), 4));
    return fuzz::expand(kLargestFile, [&](fuzz::Output& out) {
        // The placeable header, its checksum over its first ten words.
        const std::uint16_t placeable[10] = {0xCDD7, 0x9AC6, 0, 0, 0, width, height, 96, 0, 0};
        std::uint16_t sum = 0;
        for (const std::uint16_t w : placeable) {
            out.put_u16(w);
            sum ^= w;
        }
        out.put_u16(sum);
        // The standard header: its size in words counts from here.
        const std::size_t words = out.total() > 22 ? (out.total() - 22) / 2 : 0;
        for (const std::uint16_t w : {1, 9, 0x300}) out.put_u16(w);
        out.put_u32(static_cast<std::uint32_t>(words));
        out.put_u16(1);
        out.put_u32(7);
        out.put_u16(0);
        const auto record = [&](std::uint16_t function, std::initializer_list<std::uint16_t> params,
                                std::uint64_t times) {
            std::string r;
            const auto u16 = [&](std::uint16_t v) {
                r += static_cast<char>(v & 0xFF);
                r += static_cast<char>(v >> 8);
            };
            const std::uint32_t size = static_cast<std::uint32_t>(3 + params.size());
            u16(static_cast<std::uint16_t>(size & 0xFFFF));
            u16(static_cast<std::uint16_t>(size >> 16));
            u16(function);
            for (const std::uint16_t p : params) u16(p);
            out.put(r, times);
        };
        record(0x020B, {0, 0}, 1);            // SetWindowOrg
        record(0x020C, {height, width}, 1);   // SetWindowExt
        record(0x02FC, {0, 0x00FF, 0, 0}, 1);  // CreateBrushIndirect: solid, red
        record(0x012D, {0}, 1);               // SelectObject
        fuzz::Steps s(body);
        while (!s.done() && !out.full()) {
            const std::uint8_t kind = s.byte();
            const std::uint64_t times = s.repeat();
            const std::uint16_t a = s.word(), b = s.word(), c = s.word(), d = s.word();
            switch (kind % 5) {
                case 0: record(0x041B, {a, b, c, d}, times); break;  // Rectangle
                case 1: record(0x0418, {a, b, c, d}, times); break;  // Ellipse
                case 2: record(0x0214, {a, b}, times); break;        // MoveTo
                case 3: record(0x0213, {a, b}, times); break;        // LineTo
                default: record(0x041F, {a, b, c, d}, times); break;  // SetPixel
            }
        }
        record(0x0000, {}, 1);  // end
    });
}

}  // namespace

// Each input may take the reader's whole time budget: a short run.
VORLANTO_FUZZ_TARGET_RUNS(metafile_large, 12) { fuzz::check_picture(picture::DecodeMetafile, ManyRecords(input)); }
