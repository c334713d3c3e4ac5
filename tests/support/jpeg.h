/*
 * Feeds generated RGB rows one by one through libjpeg into a buffer that libjpeg allocates, and
 * returns the compressed bytes as a string.
 */
#pragma once
// JPEG pictures encoded in memory for tests (link JPEG::JPEG): left half
// red, right half blue, with some grain (or one flat grey), baseline or
// progressive.

#include <cstdlib>
#include <string>
#include <vector>

#include <cstdio>
#include <jpeglib.h>

namespace test {

inline std::string encode_jpeg(int w, int h, bool progressive = false, bool flat = false) {
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    // The standard handler exits the process on a fatal error, so a zero width or height ends the
    // test program instead of returning.
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // Defaults depend on the input colour space set above, and would overwrite a quality or
    // progression set earlier.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Grain stays within 0 to 31: x=1, y=1 gives 20, so a left-half pixel is (235, 20,
            // 20).
            const auto grain = static_cast<unsigned char>(flat ? 128 : (x * 7 + y * 13) % 32);
            row[static_cast<std::size_t>(x) * 3 + 0] = flat ? grain : x < w / 2 ? 255 - grain : grain;
            row[static_cast<std::size_t>(x) * 3 + 1] = grain;
            row[static_cast<std::size_t>(x) * 3 + 2] = flat ? grain : x < w / 2 ? grain : 255 - grain;
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    // The size is final only after finishing; the copy must precede the free, which
    // jpeg_destroy_compress leaves to the caller.
    std::string b(reinterpret_cast<char*>(out), size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return b;
}

}  // namespace test
