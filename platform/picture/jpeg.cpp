// JPEG through libjpeg. Fatal errors leave the library by longjmp (it is C
// and must not be unwound through); warnings, such as the premature end of
// a truncated file, are counted and decoding goes on, as the library means.

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "platform/picture/picture.h"

namespace picture {
namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool tooManyScans = false;
};

void error_exit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(e->jump, 1);
}

// A progressive file may hold any number of scans, and each one costs a
// pass over the whole picture, however little it carries: some thousand
// empty scans keep the decoder busy for minutes. Encoders write about ten;
// a file with more than this is refused.
constexpr int kMaxScans = 100;

// Called before each step of reading the scans into the picture's buffer.
void watch_scans(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) {
        auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
        e->tooManyScans = true;
        std::longjmp(e->jump, 1);
    }
}

void emit_message(j_common_ptr cinfo, int level) {
    // Level -1 is a warning; higher levels are trace messages.
    if (level < 0) cinfo->err->num_warnings++;
}

}  // namespace

Image DecodeJpeg(std::string_view bytes, const std::string& file) {
    const std::string what = file.empty() ? std::string() : file + " ";
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = error_exit;
    err.pub.emit_message = emit_message;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = watch_scans;

    // Everything that needs freeing lives outside the jump's reach.
    Image img;
    if (setjmp(err.jump)) {
        // The library's own texts are English: the user is told what it
        // means for the picture, the library's code is kept for support.
        const int code = err.pub.msg_code;
        jpeg_destroy_decompress(&cinfo);
        if (err.tooManyScans)
            throw Error("Рисунок JPEG " + what + "не читается: в нём больше " + std::to_string(kMaxScans) + " проходов");
        throw Error("Рисунок JPEG " + what + "не читается: файл повреждён (код ошибки " + std::to_string(code) + ")");
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    // The library's whole-image buffers (progressive and multi-scan files)
    // are bounded too: beyond this it fails instead of taking more.
    cinfo.mem->max_memory_to_use = static_cast<long>(kMaxDecoderBytes);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    auto refuse = [&](const std::string& why) {
        jpeg_destroy_decompress(&cinfo);
        throw Error("Рисунок JPEG " + what + "не читается: " + why);
    };
    if (!WithinBudget(cinfo.image_width, cinfo.image_height))
        refuse("он слишком велик для логотипа или значка (" + std::to_string(cinfo.image_width) + " x " +
               std::to_string(cinfo.image_height) + " точек)");
    // Huffman coding spends at least one bit on every 8 x 8 block of every
    // component. A truncated file still decodes (the rest grey), but one
    // that holds not even a bit for each 64 blocks is no picture of that size.
    if (!cinfo.arith_code) {
        std::uint64_t blocks = 0;
        for (int c = 0; c < cinfo.num_components; ++c)
            blocks += std::uint64_t{cinfo.comp_info[c].width_in_blocks} * cinfo.comp_info[c].height_in_blocks;
        if (std::uint64_t{bytes.size()} * 8 * 64 < blocks)
            refuse("обрывается: " + std::to_string(bytes.size()) + " байт не вместят " +
                   std::to_string(cinfo.image_width) + " x " + std::to_string(cinfo.image_height) + " точек");
    }
    // Grey and colour pictures both come out as RGB.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    img.width = static_cast<int>(cinfo.output_width);
    img.height = static_cast<int>(cinfo.output_height);
    img.rgba.assign(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4, 255);
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                     cinfo.output_width * static_cast<JDIMENSION>(cinfo.output_components), 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION y = cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, row, 1);
        std::uint8_t* out = &img.rgba[static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) * 4];
        for (int x = 0; x < img.width; ++x) {
            out[x * 4 + 0] = row[0][x * 3 + 0];
            out[x * 4 + 1] = row[0][x * 3 + 1];
            out[x * 4 + 2] = row[0][x * 3 + 2];
        }
    }
    jpeg_finish_decompress(&cinfo);
    img.warnings = err.pub.num_warnings;
    jpeg_destroy_decompress(&cinfo);
    return img;
}

}  // namespace picture
