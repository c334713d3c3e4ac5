#pragma once
// Decoders of the picture files the program shows (the splash logos):
// Windows bitmaps (our own reader), JPEG through libjpeg and Windows
// metafiles through libwmf. Each gives RGBA pixels, rows top to bottom.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace picture {

// A file that is of the format but cannot be read (names the file).
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
    // Corrupt-data warnings of the decoder: a truncated JPEG decodes with
    // the missing part grey and at least one warning, never an error.
    long warnings = 0;
};

enum class Format { Unknown, Bitmap, Jpeg, Metafile };
// By the file's first bytes, whatever its name.
Format Sniff(std::string_view bytes);

// What a logo or a panel button icon can need. Every workstation decodes
// the icons stored in the database, so a header asking for more is refused
// before any memory is taken for it: the largest side, the most pixels
// (64 MiB of RGBA), and the working memory libjpeg may take besides.
inline constexpr int kMaxSide = 16384;
inline constexpr std::int64_t kMaxPixels = std::int64_t{4096} * 4096;
inline constexpr std::int64_t kMaxDecoderBytes = std::int64_t{64} << 20;

// True when a picture of that size stays within kMaxSide and kMaxPixels.
constexpr bool WithinBudget(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

// `what` names the file in error messages (may be empty).
Image DecodeBitmap(std::string_view bytes, const std::string& what = {});
Image DecodeJpeg(std::string_view bytes, const std::string& what = {});
Image DecodeMetafile(std::string_view bytes, const std::string& what = {});

// Reads and decodes a file by its content. Unknown content raises Error.
Image Load(const std::filesystem::path& file);

}  // namespace picture
