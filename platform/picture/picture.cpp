/*
 * Turns a file on disk into pixels: the whole file is read within a size limit, its leading bytes
 * choose the decoder, and the path goes along for error messages. The file's extension plays no
 * part in the choice.
 */
#include "platform/picture/picture.h"

#include "platform/shell/files.h"

namespace picture {

Format Sniff(std::string_view b) {
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return Format::Bitmap;
    if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8 &&
        static_cast<unsigned char>(b[2]) == 0xFF)
        return Format::Jpeg;
    // A placeable metafile starts with its key; a plain one with its header
    // (type 1 or 2, header size 9 words).
    if (b.size() >= 4 && static_cast<unsigned char>(b[0]) == 0xD7 && static_cast<unsigned char>(b[1]) == 0xCD &&
        static_cast<unsigned char>(b[2]) == 0xC6 && static_cast<unsigned char>(b[3]) == 0x9A)
        return Format::Metafile;
    // Both fields are little-endian 16-bit words: 01 00 09 00 matches, while a file of three bytes
    // ends up Unknown.
    if (b.size() >= 4 && (b[0] == 1 || b[0] == 2) && b[1] == 0 && b[2] == 9 && b[3] == 0) return Format::Metafile;
    return Format::Unknown;
}

Image Load(const std::filesystem::path& file) {
    std::string bytes;
    try {
        bytes = shell::read_file(file, shell::kMaxPictureFileBytes);
    } catch (const shell::FileError& e) {
        // Rethrown as Error, so that a failed read reaches callers as the same type as unknown
        // content.
        throw Error(std::string("Рисунок не читается: ") + e.what());
    }
    const std::string what = file.string();
    switch (Sniff(bytes)) {
        case Format::Bitmap: return DecodeBitmap(bytes, what);
        case Format::Jpeg: return DecodeJpeg(bytes, what);
        case Format::Metafile: return DecodeMetafile(bytes, what);
        case Format::Unknown: break;
    }
    throw Error("Файл " + what + " не рисунок BMP, JPEG или метафайл");
}

}  // namespace picture
