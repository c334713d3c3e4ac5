// Windows bitmaps: the file header, a core (12-byte) or info (40 to 124
// byte) header, 1, 4, 8, 16, 24 or 32 bits a pixel, uncompressed, RLE4,
// RLE8 or with bit-field masks, bottom-up or top-down. Every size and
// offset is checked against the file before it is used.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/picture/picture.h"

namespace picture {
namespace {

class Reader {
public:
    Reader(std::string_view b, const std::string& what) : b_(b), what_(what) {}
    std::uint32_t u32(std::size_t at) const { need(at, 4); return le(at, 4); }
    std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
    std::uint16_t u16(std::size_t at) const { need(at, 2); return static_cast<std::uint16_t>(le(at, 2)); }
    std::int16_t i16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::uint8_t u8(std::size_t at) const { need(at, 1); return static_cast<std::uint8_t>(b_[at]); }
    void need(std::size_t at, std::size_t n) const {
        if (at > b_.size() || n > b_.size() - at) fail("обрывается: файл короче, чем требует его заголовок");
    }
    [[noreturn]] void fail(const std::string& why) const { throw Error("Рисунок BMP " + (what_.empty() ? "" : what_ + " ") + "не читается: " + why); }
    std::size_t size() const { return b_.size(); }

private:
    std::uint32_t le(std::size_t at, int n) const {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b_[at + static_cast<std::size_t>(i)]);
        return v;
    }
    std::string_view b_;
    const std::string& what_;
};

struct Rgb { std::uint8_t r = 0, g = 0, b = 0; };

// A channel given by a mask, scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0, bits = 0;
    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (!m) return;
        shift = std::countr_zero(m);
        bits = std::popcount(m);
    }
    std::uint8_t of(std::uint32_t px) const {
        if (!mask) return 0;
        const std::uint32_t v = (px & mask) >> shift;
        const std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
        return static_cast<std::uint8_t>((static_cast<std::uint64_t>(v) * 255 + max / 2) / max);
    }
};

enum : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

}  // namespace

Image DecodeBitmap(std::string_view bytes, const std::string& what) {
    Reader r(bytes, what);
    if (r.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') r.fail("файл не начинается с \"BM\"");
    const std::uint32_t offBits = r.u32(10);
    const std::uint32_t hsize = r.u32(14);
    constexpr std::size_t h = 14;

    std::int32_t width = 0, height = 0;
    std::uint16_t bpp = 0;
    std::uint32_t compression = kRgb, clrUsed = 0;
    int paletteEntry = 4;
    if (hsize == 12) {
        width = r.i16(h + 4);
        height = r.i16(h + 6);
        bpp = r.u16(h + 10);
        paletteEntry = 3;
    } else if (hsize >= 40 && hsize <= 124) {
        width = r.i32(h + 4);
        height = r.i32(h + 8);
        bpp = r.u16(h + 14);
        compression = r.u32(h + 16);
        clrUsed = r.u32(h + 32);
    } else {
        r.fail("неизвестный размер заголовка " + std::to_string(hsize));
    }
    const bool topDown = height < 0;
    if (height == INT32_MIN) r.fail("невозможная высота");
    if (topDown) height = -height;
    if (width <= 0 || height <= 0) r.fail("в нём нет точек");
    if (!WithinBudget(width, height))
        r.fail("он слишком велик для логотипа или значка (" + std::to_string(width) + " x " + std::to_string(height) +
               " точек)");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        r.fail(std::to_string(bpp) + " бит на точку");
    if ((compression == kRle8 && bpp != 8) || (compression == kRle4 && bpp != 4) ||
        ((compression == kBitFields || compression == kAlphaBitFields) && bpp != 16 && bpp != 32) ||
        (compression != kRgb && compression != kRle8 && compression != kRle4 && compression != kBitFields &&
         compression != kAlphaBitFields))
        r.fail("неподдерживаемое сжатие " + std::to_string(compression));
    if (topDown && (compression == kRle8 || compression == kRle4)) r.fail("сжатый рисунок записан сверху вниз");

    // Masks: in the header from version 4 on, else right after a 40-byte header.
    std::uint32_t rm = 0, gm = 0, bm = 0, am = 0;
    std::size_t afterHeader = h + hsize;
    if (compression == kBitFields || compression == kAlphaBitFields) {
        const std::size_t at = h + 40;
        rm = r.u32(at);
        gm = r.u32(at + 4);
        bm = r.u32(at + 8);
        if (compression == kAlphaBitFields || hsize >= 56) am = r.u32(at + 12);
        if (hsize == 40) afterHeader += compression == kAlphaBitFields ? 16 : 12;
    } else if (bpp == 16) {
        rm = 0x7C00; gm = 0x03E0; bm = 0x001F;
    } else if (bpp == 32) {
        rm = 0x00FF0000; gm = 0x0000FF00; bm = 0x000000FF; am = hsize >= 56 ? r.u32(h + 52) : 0;
    }

    std::vector<Rgb> palette;
    if (bpp <= 8) {
        const std::uint32_t max = 1u << bpp;
        const std::uint32_t n = clrUsed == 0 || clrUsed > max ? max : clrUsed;
        r.need(afterHeader, static_cast<std::size_t>(n) * paletteEntry);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::size_t at = afterHeader + static_cast<std::size_t>(i) * paletteEntry;
            palette.push_back({r.u8(at + 2), r.u8(at + 1), r.u8(at)});
        }
    }
    if (offBits >= r.size()) r.fail("в файле нет точек рисунка");

    const std::size_t stride = ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
    if (compression == kRle8 || compression == kRle4) {
        // A run of two bytes paints at most 255 pixels: a header claiming more
        // than the data could ever paint describes no real picture.
        const std::size_t data = r.size() - offBits;
        if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > (data + 1) / 2 * 255)
            r.fail("обрывается: его серии не заполнят " + std::to_string(width) + " x " + std::to_string(height) +
                   " точек");
    } else {
        // The last row need not carry its padding.
        r.need(offBits, stride * static_cast<std::size_t>(height - 1) + (static_cast<std::size_t>(width) * bpp + 7) / 8);
    }

    Image img;
    img.width = width;
    img.height = height;
    img.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    auto put = [&](int x, int fileRow, Rgb c, std::uint8_t a = 255) {
        const int y = topDown ? fileRow : height - 1 - fileRow;
        std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
        p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = a;
    };
    auto colour = [&](std::uint32_t index) {
        // An index beyond the palette is bad data; black keeps the rest of the picture.
        return index < palette.size() ? palette[index] : Rgb{};
    };

    if (compression == kRle8 || compression == kRle4) {
        // Pixels not written by the runs stay transparent black, as the
        // classic loaders leave them. The position never leaves the picture:
        // a run past the right edge stops at it, a delta past an edge is
        // refused. Every step takes at least two bytes, so the work stays
        // within the file's size.
        std::size_t at = offBits;
        int x = 0, row = 0;
        while (row < height) {
            const std::uint8_t count = r.u8(at), value = r.u8(at + 1);
            at += 2;
            if (count > 0) {
                for (int i = 0; i < count && x < width; ++i, ++x) {
                    const std::uint32_t idx =
                        bpp == 8 ? value : static_cast<std::uint32_t>((i % 2 == 0) ? value >> 4 : value & 0x0F);
                    put(x, row, colour(idx));
                }
            } else if (value == 0) {
                x = 0; ++row;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                // A delta that leaves the picture describes none.
                const int dx = r.u8(at), dy = r.u8(at + 1);
                if (dx > width - x || dy > height - row)
                    r.fail("смещение уводит за край рисунка");
                x += dx;
                row += dy;
                at += 2;
            } else {
                const int n = value;
                const std::size_t nbytes = bpp == 8 ? static_cast<std::size_t>(n) : static_cast<std::size_t>((n + 1) / 2);
                r.need(at, nbytes);
                for (int i = 0; i < n && x < width; ++i, ++x) {
                    const std::uint8_t b = r.u8(at + (bpp == 8 ? static_cast<std::size_t>(i) : static_cast<std::size_t>(i / 2)));
                    const std::uint32_t idx = bpp == 8 ? b : static_cast<std::uint32_t>((i % 2 == 0) ? b >> 4 : b & 0x0F);
                    put(x, row, colour(idx));
                }
                at += (nbytes + 1) & ~std::size_t(1);  // runs are word aligned
            }
        }
        return img;
    }

    const Channel cr(rm), cg(gm), cb(bm), ca(am);
    bool anyAlpha = false;
    for (int row = 0; row < height; ++row) {
        const std::size_t base = offBits + stride * static_cast<std::size_t>(row);
        for (int x = 0; x < width; ++x) {
            const auto ux = static_cast<std::size_t>(x);
            switch (bpp) {
                case 1: put(x, row, colour((r.u8(base + ux / 8) >> (7 - ux % 8)) & 1)); break;
                case 4: put(x, row, colour((r.u8(base + ux / 2) >> (ux % 2 ? 0 : 4)) & 0x0F)); break;
                case 8: put(x, row, colour(r.u8(base + ux))); break;
                case 24: put(x, row, {r.u8(base + ux * 3 + 2), r.u8(base + ux * 3 + 1), r.u8(base + ux * 3)}); break;
                case 16:
                case 32: {
                    const std::uint32_t px = bpp == 16 ? r.u16(base + ux * 2) : r.u32(base + ux * 4);
                    const std::uint8_t a = am ? ca.of(px) : 255;
                    if (am && a) anyAlpha = true;
                    put(x, row, {cr.of(px), cg.of(px), cb.of(px)}, a);
                    break;
                }
            }
        }
    }
    // Most writers leave the alpha bits at zero: such a picture is opaque.
    if (am && !anyAlpha)
        for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

}  // namespace picture
