// The bitmap reader with run-length files of up to 70 MB: the input is a
// header choice and a list of steps, each an encoded run, a delta, an end
// of line, an absolute run or an end of bitmap repeated up to millions of
// times (long rows of deltas, runs past the row, more lines than the
// picture has).
#include "tests/fuzz/expander.h"
#include "tests/fuzz/picture_check.h"

namespace {

// Below the mutation test's largest single allocation (the picture budget
// and 16 MiB), so that the file itself is never the finding.
constexpr std::size_t kLargestFile = 70u << 20;

std::string LargeRleBitmap(std::string_view input) {
    fuzz::Steps steps(input);
    const std::uint8_t flags = steps.byte();
    const bool rle4 = flags & 1;
    const std::int32_t width = 1 + steps.word() % 4096;
    const std::int32_t height = 1 + steps.word() % 4096;
    const bool topDown = flags & 2;
    const std::string_view body = input.substr(std::min<std::size_t>(input.size(), 5));
    return fuzz::expand(kLargestFile, [&](fuzz::Output& out) {
        const std::uint32_t colours = rle4 ? 16 : 256;
        const std::uint32_t offset = 14 + 40 + colours * 4;
        const std::size_t total = out.total();
        out.put("BM");
        out.put_u32(static_cast<std::uint32_t>(total));
        out.put_u32(0);
        out.put_u32(offset);
        out.put_u32(40);
        out.put_u32(static_cast<std::uint32_t>(width));
        out.put_u32(static_cast<std::uint32_t>(topDown ? -height : height));
        out.put_u16(1);
        out.put_u16(rle4 ? 4 : 8);
        out.put_u32(rle4 ? 2 : 1);
        out.put_u32(static_cast<std::uint32_t>(total > offset ? total - offset : 0));
        out.put_u32(2835);
        out.put_u32(2835);
        out.put_u32(colours);
        out.put_u32(0);
        for (std::uint32_t c = 0; c < colours; ++c) out.put_u32(c * 0x010101u);
        fuzz::Steps s(body);
        while (!s.done() && !out.full()) {
            const std::uint8_t kind = s.byte();
            const std::uint64_t times = s.repeat();
            const std::uint8_t a = s.byte(), b = s.byte();
            switch (kind % 5) {
            case 0: {  // an encoded run: a pixels of colour b
                const char run[] = {static_cast<char>(a), static_cast<char>(b)};
                out.put(std::string_view(run, 2), times);
                break;
            }
            case 1: {  // a delta: a columns right, b rows down
                const char delta[] = {0, 2, static_cast<char>(a), static_cast<char>(b)};
                out.put(std::string_view(delta, 4), times);
                break;
            }
            case 2: {  // an end of line
                const char eol[] = {0, 0};
                out.put(std::string_view(eol, 2), times);
                break;
            }
            case 3: {  // an absolute run of a (at least 3) bytes of b, padded to a word
                const std::uint8_t n = std::max<std::uint8_t>(a, 3);
                const std::size_t bytes = rle4 ? (n + 1u) / 2u : n;
                std::string abs = {0, static_cast<char>(n)};
                abs.append(bytes + (bytes & 1u), static_cast<char>(b));
                out.put(abs, times);
                break;
            }
            default: {  // an end of bitmap, and what follows it
                const char eob[] = {0, 1};
                out.put(std::string_view(eob, 2), times);
                break;
            }
            }
        }
    });
}

}  // namespace

VORLANTO_FUZZ_TARGET_RUNS(bitmap_large, 300) { fuzz::check_picture(picture::DecodeBitmap, LargeRleBitmap(input)); }
