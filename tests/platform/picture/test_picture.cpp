// The picture decoders: bitmaps of every depth and layout the reader takes,
// JPEG (whole and truncated), metafiles, and files that must be refused.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/picture/picture.h"
#include "tests/support/jpeg.h"
#include "tests/support/pictures.h"

namespace {

using Bytes = std::string;
using test::bitmap;
using test::encode_jpeg;
using test::metafile;
using test::metafile_of_bitmap;

// Returns the four bytes R, G, B, A of one pixel. Rows lie top to bottom without padding, so in a
// picture 320 wide the pixel (40, 120) starts at byte (120 * 320 + 40) * 4 = 153760. The casts do
// the arithmetic in size_t rather than int. Nothing checks the range: x and y must be inside the
// picture.
std::vector<std::uint8_t> px(const picture::Image& img, int x, int y) {
    const auto* p = &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Same byte order as px() returns, so a pixel and a colour compare as whole vectors.
const std::vector<std::uint8_t> kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

struct BitmapCase {
    const char* what;
    Bytes file;
    // (x, y, rgba) with y counted from the top of the picture
    std::vector<std::tuple<int, int, std::vector<std::uint8_t>>> expect;
};

TEST(Bitmap, DecodesEveryDepthAndLayout) {
    // Pixel bytes in the files are B, G, R, and rows are padded to 4 bytes: two 24-bit pixels take
    // 6 bytes plus 2 zeros. The explicit lengths matter, because a string built from a bare
    // literal would stop at its first zero byte. 0xA0 is 1010 0000, so the 1-bit row reads white,
    // black, white. 0x7C00 sets all five red bits of 5-5-5. In the RLE8 data, 01 01 is one pixel
    // of index 1, 00 03 copies the indexes 0, 2, 0 and pads them to an even length, and 04 00 is
    // four pixels of index 0.
    const std::vector<BitmapCase> cases = {
        {"24 bits, bottom-up: the first row in the file is the bottom row",
         bitmap(2, 2, 24, 0, {}, Bytes("\x00\x00\xFF" "\x00\xFF\x00" "\x00\x00", 8) + Bytes("\xFF\x00\x00" "\xFF\xFF\xFF" "\x00\x00", 8)),
         {{0, 1, kRed}, {1, 1, kGreen}, {0, 0, kBlue}, {1, 0, kWhite}}},
        {"24 bits, top-down",
         bitmap(2, -2, 24, 0, {}, Bytes("\x00\x00\xFF" "\x00\xFF\x00" "\x00\x00", 8) + Bytes("\xFF\x00\x00" "\xFF\xFF\xFF" "\x00\x00", 8)),
         {{0, 0, kRed}, {1, 0, kGreen}, {0, 1, kBlue}, {1, 1, kWhite}}},
        {"1 bit with a two-colour palette",
         bitmap(3, 1, 1, 0, {0x000000, 0xFFFFFF}, Bytes("\xA0\x00\x00\x00", 4)),
         {{0, 0, kWhite}, {1, 0, kBlack}, {2, 0, kWhite}}},
        {"4 bits: high nibble first",
         bitmap(3, 1, 4, 0, {0xFF0000, 0x00FF00, 0x0000FF}, Bytes("\x01\x20\x00\x00", 4)),
         {{0, 0, kRed}, {1, 0, kGreen}, {2, 0, kBlue}}},
        {"8 bits; an index beyond the palette reads black",
         bitmap(3, 1, 8, 0, {0xFF0000, 0x0000FF}, Bytes("\x01\x00\x07\x00", 4)),
         {{0, 0, kBlue}, {1, 0, kRed}, {2, 0, kBlack}}},
        {"16 bits 5-5-5",
         bitmap(2, 1, 16, 0, {}, Bytes("\x00\x7C" "\x1F\x00", 4)),
         {{0, 0, kRed}, {1, 0, kBlue}}},
        {"16 bits with 5-6-5 masks",
         bitmap(1, 1, 16, 3, {}, Bytes("\xE0\x07\x00\x00", 4), {0xF800, 0x07E0, 0x001F}),
         {{0, 0, kGreen}}},
        {"32 bits with zero alpha bytes is opaque",
         bitmap(1, 1, 32, 0, {}, Bytes("\x00\xFF\x00\x00", 4)),
         {{0, 0, kGreen}}},
        {"RLE8: a run, an absolute run, end of line, end of picture",
         bitmap(4, 2, 8, 1, {0xFF0000, 0x00FF00, 0x0000FF},
                Bytes("\x01\x01" "\x00\x03\x00\x02\x00\x00" "\x00\x00" "\x04\x00" "\x00\x01", 14)),
         {{0, 1, kGreen}, {1, 1, kRed}, {2, 1, kBlue}, {3, 1, kRed}, {0, 0, kRed}, {3, 0, kRed}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const picture::Image img = picture::DecodeBitmap(c.file);
        for (const auto& [x, y, rgba] : c.expect) EXPECT_EQ(px(img, x, y), rgba) << "pixel " << x << "," << y;
    }
}

TEST(Bitmap, RefusesBadFiles) {
    // Two rows of 8 bytes make the 16 pixel bytes. Dropping the last 3 leaves the second row
    // incomplete, while a cut at 20 bytes ends just past the 14-byte file header.
    const Bytes good = bitmap(2, 2, 24, 0, {}, Bytes(16, '\0'));
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"cut short in the pixels", good.substr(0, good.size() - 3)},
        {"cut short in the header", good.substr(0, 20)},
        {"a width of zero", bitmap(0, 2, 24, 0, {}, Bytes(16, '\0'))},
        {"a huge size (no memory taken for it)", bitmap(100000, 100000, 24, 0, {}, Bytes(16, '\0'))},
        {"12 bits a pixel", bitmap(2, 2, 12, 0, {}, Bytes(16, '\0'))},
        {"an unknown compression", bitmap(2, 2, 24, 9, {}, Bytes(16, '\0'))},
        {"not a bitmap", Bytes("GIF89a")},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        // Only picture::Error passes. A std::bad_alloc from the huge size, for instance, would
        // fail the test.
        EXPECT_THROW(picture::DecodeBitmap(bytes, "logo.bmp"), picture::Error);
    }
}

TEST(Jpeg, DecodesAndCountsWarningsOfATruncatedFile) {
    const Bytes whole = encode_jpeg(320, 240);
    const picture::Image img = picture::DecodeJpeg(whole);
    ASSERT_EQ(img.width, 320);
    ASSERT_EQ(img.height, 240);
    EXPECT_EQ(img.warnings, 0);
    // Both samples lie well inside their half of the picture, away from the border where
    // compression mixes the colours. JPEG is lossy, so the checks are bounds and not exact values:
    // mostly red on the left, mostly blue on the right.
    const auto left = px(img, 40, 120), right = px(img, 280, 120);
    EXPECT_GT(left[0], 190);
    EXPECT_LT(left[2], 70);
    EXPECT_GT(right[2], 190);
    EXPECT_LT(right[0], 70);

    // Cut in the middle of the scan: decoded, with a warning, not an error.
    const picture::Image cut = picture::DecodeJpeg(whole.substr(0, whole.size() / 2));
    // The size comes from the header, so it stays complete although half of the file is gone; the
    // loss shows only in the warning count.
    EXPECT_EQ(cut.width, 320);
    EXPECT_GE(cut.warnings, 1);

    // Cut inside the header: nothing to show, an error naming the file.
    try {
        picture::DecodeJpeg(whole.substr(0, 40), "logo.jpg");
        FAIL() << "a header cut short must be refused";
    } catch (const picture::Error& e) {
        EXPECT_NE(std::string(e.what()).find("logo.jpg"), std::string::npos) << e.what();
    }
}

TEST(Metafile, PlaysOntoAnImage) {
    const Bytes file = metafile();
    // Fatal on purpose: if the format is not recognised, the decoding checks below say nothing
    // useful.
    ASSERT_EQ(picture::Sniff(file), picture::Format::Metafile);
    const picture::Image img = picture::DecodeMetafile(file);
    EXPECT_EQ(img.width, 100);
    EXPECT_EQ(img.height, 60);
    // The centre of the 100 x 60 picture.
    EXPECT_EQ(px(img, 50, 30), kRed);
}

TEST(Metafile, RefusesADamagedFile) {
    const Bytes file = metafile();
    EXPECT_THROW(picture::DecodeMetafile(file.substr(0, 30), "logo.wmf"), picture::Error);
    // All but the first four of these 44 bytes are 0xFF, so the fields read after them hold
    // nonsense values; the case above is a proper start that ends too early.
    EXPECT_THROW(picture::DecodeMetafile(Bytes("\xD7\xCD\xC6\x9A", 4) + Bytes(40, '\xFF'), "logo.wmf"), picture::Error);
}

TEST(Picture, LoadsByContentWhateverTheName) {
    const std::string dir = ::testing::TempDir();
    // Each extension contradicts the content: a bitmap named .jpg, then a JPEG and a metafile
    // named .bmp. A loader that went by the name would pick the wrong decoder.
    const std::vector<std::pair<std::string, Bytes>> files = {
        {dir + "/picture_a.jpg", bitmap(1, 1, 24, 0, {}, Bytes("\x00\x00\xFF\x00", 4))},
        {dir + "/picture_b.bmp", encode_jpeg(8, 8)},
        {dir + "/picture_c.bmp", metafile()},
    };
    for (const auto& [path, bytes] : files) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // Closing flushes the buffered bytes to disk; Load opens the file by its path and needs
        // them there.
        std::fclose(f);
        EXPECT_GT(picture::Load(path).width, 0) << path;
        std::remove(path.c_str());
    }
    EXPECT_THROW(picture::Load(dir + "/no_such_picture.bmp"), picture::Error);
}

// Pictures whose headers ask for far more than their data holds. The
// decoder must refuse them before it takes memory for the pixels: each runs
// in a child process whose address space is capped (when no sanitizer
// reserves its own), and the child's peak memory is measured.
Bytes crafted_rle8(int w, int h, std::size_t size) {
    // The only pixel data is the end-of-picture code, so no run backs the claimed w x h. The full
    // palette of 256 entries makes up most of the file.
    Bytes b = bitmap(w, h, 8, 1, std::vector<std::uint32_t>(256, 0x808080), Bytes("\x00\x01", 2));
    // The size is a floor: zeros are appended to reach it, but a longer file is not cut.
    b.resize(std::max(b.size(), size), '\0');
    return b;
}

// A small real JPEG whose frame header is patched to another size.
Bytes crafted_jpeg(int w, int h) {
    Bytes b = encode_jpeg(8, 8);
    // Looks for the baseline frame marker FF C0. After it come a 2-byte length and a precision
    // byte, so the height is at +5 and +6 and the width at +7 and +8, high byte first: 16384 is
    // 0x4000, stored as 40 00. The loop bound keeps i + 8 inside the data. The casts are needed
    // because a signed char holding 0xFF would compare as -1.
    for (std::size_t i = 0; i + 9 < b.size(); ++i)
        if (static_cast<unsigned char>(b[i]) == 0xFF && static_cast<unsigned char>(b[i + 1]) == 0xC0) {
            b[i + 5] = static_cast<char>(h >> 8);
            b[i + 6] = static_cast<char>(h & 0xFF);
            b[i + 7] = static_cast<char>(w >> 8);
            b[i + 8] = static_cast<char>(w & 0xFF);
            return b;
        }
    // A non-fatal failure, since FAIL() cannot be used in a function that returns a value.
    ADD_FAILURE() << "no frame header";
    return b;
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer maps a very large shadow region, which a cap on address space would break. The
// peak memory check in decode_in_child still applies.
constexpr bool kCapAddressSpace = false;
#else
constexpr bool kCapAddressSpace = true;
#endif

// The values travel as the child's exit status, so they have to stay within 0 to 255.
enum Outcome { Refused = 0, Decoded = 1, OtherError = 2, TooMuchMemory = 3 };

// Runs the decoder in a child; the child's peak resident memory may grow by
// less than the pixel budget.
Outcome decode_in_child(const std::function<void()>& decode) {
    const pid_t pid = ::fork();
    // Each path in the child ends in _exit. Returning would run the rest of the test suite a
    // second time, and a normal exit would flush stdio buffers copied from the parent.
    if (pid == 0) {
        if (kCapAddressSpace) {
            std::FILE* f = std::fopen("/proc/self/statm", "r");
            unsigned long pages = 0;
            if (!f || std::fscanf(f, "%lu", &pages) != 1) ::_exit(OtherError);
            std::fclose(f);
            // The first number in statm is the total program size in pages. The cap is set
            // relative to it because the child starts with the parent's mappings: with 4096-byte
            // pages, 50000 pages give 204800000 bytes, plus four bytes for each pixel of the
            // budget.
            const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
                               static_cast<rlim_t>(picture::kMaxPixels * 4);
            const rlimit lim{cap, cap};
            ::setrlimit(RLIMIT_AS, &lim);
        }
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        int code = Decoded;
        try {
            decode();
        } catch (const picture::Error&) {
            code = Refused;
        } catch (...) {
            code = OtherError;
        }
        ::getrusage(RUSAGE_SELF, &after);
        // On Linux ru_maxrss is a peak in kilobytes, hence the factor 1024. This check overrides
        // the result, so a decoder that refuses the file only after filling the memory does not
        // count as Refused.
        if ((after.ru_maxrss - before.ru_maxrss) * 1024 >= picture::kMaxPixels * 4) code = TooMuchMemory;
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal, such as a crash, has no exit status and counts as OtherError.
    return WIFEXITED(status) ? static_cast<Outcome>(WEXITSTATUS(status)) : OtherError;
}

TEST(PictureBudget, HeadersAskingForMoreThanTheDataHoldsAreRefusedCheaply) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;  // a part of the error text
    };
    // The header promises 4000 rows of 12000 bytes, 48000000 in all, against 100 present.
    Bytes plain = bitmap(4000, 4000, 24, 0, {}, Bytes(100, '\0'));
    // The message tells which check refused the file: 16384 x 16384 is 268435456 pixels and fails
    // on size alone, while the 16 to 17 million pixels of the other cases must fail because the
    // data is too short.
    const std::vector<Case> cases = {
        {"1 080-byte RLE8 bitmap of 16384 x 16384", crafted_rle8(16384, 16384, 1080), "слишком велик"},
        {"RLE8 bitmap within the budget whose runs cannot fill it", crafted_rle8(4000, 4000, 1080), "серии не заполнят"},
        {"uncompressed bitmap within the budget with 100 bytes of pixels", plain, "обрывается"},
        {"JPEG frame of 16384 x 16384", crafted_jpeg(16384, 16384), "слишком велик"},
        {"JPEG frame of 4096 x 4096 in a few hundred bytes", crafted_jpeg(4096, 4096), "обрывается"},
    };
    EXPECT_EQ(cases[0].bytes.size(), 1080u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto decode = [&] {
            if (picture::Sniff(c.bytes) == picture::Format::Jpeg) picture::DecodeJpeg(c.bytes, "logo");
            else picture::DecodeBitmap(c.bytes, "logo.bmp");
        };
        // Decoded here first for the error text, since a child hands back only its exit code; the
        // second run in decode_in_child measures the memory.
        try {
            decode();
            ADD_FAILURE() << "decoded";
        } catch (const picture::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(decode_in_child(decode), Refused);
    }
}

TEST(PictureBudget, LogoSizedPicturesOfEveryFormatStillLoad) {
    // A full-screen splash logo as a plain bitmap, an RLE8 bitmap and a JPEG.
    const int w = 1920, h = 1080;
    Bytes rows;
    // A row is 1920 * 3 = 5760 bytes, already a multiple of 4, so no padding is added.
    for (int y = 0; y < h; ++y) rows += Bytes(static_cast<std::size_t>(w) * 3, static_cast<char>(y % 256));
    Bytes rle;
    for (int y = 0; y < h; ++y) {
        // A run length is one byte, at most 255. 240 divides 1920 evenly, so eight runs fill a
        // line; even lines use index 0, odd lines index 1.
        for (int x = 0; x < w; x += 240) rle += Bytes{char(240), char(y % 2)};
        rle += Bytes("\x00\x00", 2);
    }
    rle += Bytes("\x00\x01", 2);
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"24-bit bitmap", bitmap(w, h, 24, 0, {}, rows)},
        {"RLE8 bitmap", bitmap(w, h, 8, 1, {0xFF0000, 0x0000FF}, rle)},
        {"JPEG", encode_jpeg(w, h)},
        {"metafile", metafile()},
        {"metafile of a full-screen photograph", metafile_of_bitmap(w, h, rows)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        const picture::Image img = [&] {
            switch (picture::Sniff(bytes)) {
                case picture::Format::Jpeg: return picture::DecodeJpeg(bytes);
                case picture::Format::Metafile: return picture::DecodeMetafile(bytes);
                default: return picture::DecodeBitmap(bytes);
            }
        }();
        EXPECT_GT(img.width, 0);
        // Exactly four bytes a pixel with no row padding, which px() relies on: 8294400 bytes for
        // 1920 x 1080.
        EXPECT_EQ(img.rgba.size(), static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4);
    }
    EXPECT_EQ(px(picture::DecodeBitmap(cases[1].second), 5, h - 1), kRed);
    EXPECT_EQ(px(picture::DecodeBitmap(cases[1].second), 5, h - 2), kBlue);
}

}  // namespace
