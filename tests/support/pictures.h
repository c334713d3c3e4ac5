#pragma once
// Small picture files built in memory for tests: Windows bitmaps of any
// depth and layout, and a placeable metafile.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace test {

using Bytes = std::string;

inline void put16(Bytes& b, unsigned v) { b += char(v & 0xFF); b += char((v >> 8) & 0xFF); }
inline void put32(Bytes& b, std::uint32_t v) { for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF); }

// A bitmap file: 40-byte header, palette, pixel rows as given (already
// padded), bottom-up unless height is negative.
inline Bytes bitmap(int width, int height, int bpp, std::uint32_t compression,
                    const std::vector<std::uint32_t>& palette, const Bytes& pixels, const std::vector<std::uint32_t>& masks = {}) {
    Bytes info;
    put32(info, 40);
    put32(info, static_cast<std::uint32_t>(width));
    put32(info, static_cast<std::uint32_t>(height));
    put16(info, 1);
    put16(info, static_cast<unsigned>(bpp));
    put32(info, compression);
    put32(info, static_cast<std::uint32_t>(pixels.size()));
    put32(info, 2835);
    put32(info, 2835);
    put32(info, static_cast<std::uint32_t>(palette.size()));
    put32(info, 0);
    for (auto m : masks) put32(info, m);
    for (auto c : palette) put32(info, c);  // 0x00RRGGBB as B, G, R, 0
    Bytes file = "BM";
    put32(file, static_cast<std::uint32_t>(14 + info.size() + pixels.size()));
    put32(file, 0);
    put32(file, static_cast<std::uint32_t>(14 + info.size()));
    return file + info + pixels;
}

// The placeable header of a metafile of `width` x `height` units at 96 units
// an inch, with its checksum.
inline Bytes placeable_header(unsigned width, unsigned height) {
    Bytes placeable;
    put32(placeable, 0x9AC6CDD7);
    for (unsigned w : {0u, 0u, 0u, width, height, 96u, 0u, 0u}) put16(placeable, w);
    unsigned sum = 0;
    for (std::size_t i = 0; i < 20; i += 2)
        sum ^= static_cast<unsigned char>(placeable[i]) | (static_cast<unsigned char>(placeable[i + 1]) << 8);
    put16(placeable, sum);
    return placeable;
}

// A placeable metafile of `width` x `height` units at 96 units an inch: a
// red brush filling the whole window with `rectangles` rectangles (one
// makes the picture; a million make 14 MB that take long to draw).
inline Bytes metafile(unsigned width = 100, unsigned height = 60, std::size_t rectangles = 1) {
    Bytes recs;
    recs.reserve(64 + rectangles * 14);
    auto rec = [&](unsigned func, std::vector<unsigned> words) {
        put32(recs, static_cast<std::uint32_t>(3 + words.size()));
        put16(recs, func);
        for (unsigned w : words) put16(recs, w);
    };
    rec(0x020B, {0, 0});       // SetWindowOrg
    rec(0x020C, {height, width});    // SetWindowExt
    rec(0x02FC, {0, 0x00FF, 0x0000, 0});  // CreateBrushIndirect: solid, red
    rec(0x012D, {0});          // SelectObject
    for (std::size_t i = 0; i < rectangles; ++i) rec(0x041B, {height, width, 0, 0});  // Rectangle
    rec(0x0000, {});           // end
    Bytes header;
    put16(header, 1);
    put16(header, 9);
    put16(header, 0x300);
    put32(header, static_cast<std::uint32_t>((18 + recs.size()) / 2));
    put16(header, 1);
    put32(header, 7);
    put16(header, 0);
    return placeable_header(width, height) + header + recs;
}

// A placeable metafile of one picture: a 24-bit bitmap of `width` x
// `height` (rows as given, padded) drawn over the whole window, the way a
// photograph pasted into a drawing program is saved.
inline Bytes metafile_of_bitmap(unsigned width, unsigned height, const Bytes& rows) {
    Bytes dib;
    put32(dib, 40);
    put32(dib, width);
    put32(dib, height);
    put16(dib, 1);
    put16(dib, 24);
    put32(dib, 0);
    put32(dib, static_cast<std::uint32_t>(rows.size()));
    put32(dib, 2835);
    put32(dib, 2835);
    put32(dib, 0);
    put32(dib, 0);
    dib += rows;
    Bytes recs;
    auto head = [&](std::size_t words, unsigned func) {
        put32(recs, static_cast<std::uint32_t>(3 + words));
        put16(recs, func);
    };
    head(2, 0x020B);  // SetWindowOrg
    put16(recs, 0);
    put16(recs, 0);
    head(2, 0x020C);  // SetWindowExt
    put16(recs, height);
    put16(recs, width);
    head(11 + dib.size() / 2, 0x0F43);  // StretchDIBits
    put32(recs, 0x00CC0020);            // SRCCOPY
    put16(recs, 0);                     // colours of the bitmap's own
    for (unsigned w : {height, width, 0u, 0u, height, width, 0u, 0u}) put16(recs, w);
    recs += dib;
    head(0, 0x0000);  // end
    Bytes header;
    put16(header, 1);
    put16(header, 9);
    put16(header, 0x300);
    put32(header, static_cast<std::uint32_t>((18 + recs.size()) / 2));
    put16(header, 0);
    put32(header, static_cast<std::uint32_t>(14 + dib.size() / 2));
    put16(header, 0);
    return placeable_header(width, height) + header + recs;
}

}  // namespace test
