// Windows metafiles through libwmf, played onto its in-memory GD image at
// 96 dots per inch. libwmf insists on a font map even for pictures without
// text: it gets one that names the DejaVu faces for the standard fonts,
// written once per process into a private temporary file.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <unistd.h>

#include <libwmf/api.h>
#include <libwmf/gd.h>
#include <libwmf/gd/gd.h>

#include "platform/picture/picture.h"

namespace picture {
namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";

struct FontMap {
    std::filesystem::path file;
    ~FontMap() {
        std::error_code ec;
        if (!file.empty()) std::filesystem::remove(file, ec);
    }
};

const std::filesystem::path& font_map() {
    static FontMap map;
    static std::once_flag once;
    std::call_once(once, [] {
        static const char* const faces[][2] = {
            {"Times-Roman", "DejaVuSerif"}, {"Times-Italic", "DejaVuSerif-Italic"},
            {"Times-Bold", "DejaVuSerif-Bold"}, {"Times-BoldItalic", "DejaVuSerif-BoldItalic"},
            {"Helvetica", "DejaVuSans"}, {"Helvetica-Oblique", "DejaVuSans-Oblique"},
            {"Helvetica-Bold", "DejaVuSans-Bold"}, {"Helvetica-BoldOblique", "DejaVuSans-BoldOblique"},
            {"Courier", "DejaVuSansMono"}, {"Courier-Oblique", "DejaVuSansMono-Oblique"},
            {"Courier-Bold", "DejaVuSansMono-Bold"}, {"Courier-BoldOblique", "DejaVuSansMono-BoldOblique"},
            {"Symbol", "DejaVuSans"}, {"ZapfDingbats", "DejaVuSans"},
        };
        std::error_code ec;
        std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
        if (ec) dir = "/tmp";
        std::string templ = (dir / "vorlanto-wmf-fontmap-XXXXXX").string();
        const int fd = ::mkstemp(templ.data());
        if (fd < 0) return;
        ::close(fd);
        std::ofstream out(templ, std::ios::trunc);
        for (const auto& f : faces) out << '/' << f[0] << " (" << kFontFolder << f[1] << ".ttf) ;\n";
        if (out) map.file = templ;
    });
    return map.file;
}

// The GD image the player leaves is the caller's, and libwmf exports no
// function that frees it: free its parts as its allocator made them.
void destroy_gd_image(void* p) {
    auto* im = static_cast<gdImagePtr>(p);
    if (!im) return;
    if (im->_tpixels) {
        std::free(im->_tpixels);  // the rows point into this one block
    } else if (im->tpixels) {
        for (int y = 0; y < im->sy; ++y) std::free(im->tpixels[y]);
    }
    std::free(im->tpixels);
    if (im->pixels) {
        for (int y = 0; y < im->sy; ++y) std::free(im->pixels[y]);
        std::free(im->pixels);
    }
    std::free(im->polyInts);
    std::free(im->style);
    if (im->clip) {
        std::free(im->clip->list);
        std::free(im->clip);
    }
    std::free(im);
}

struct Api {
    wmfAPI* api = nullptr;
    ~Api() {
        if (!api) return;
        if (auto* dev = WMF_GD_GetData(api)) destroy_gd_image(dev->gd_image);
        wmf_api_destroy(api);
    }
};

}  // namespace

Image DecodeMetafile(std::string_view bytes, const std::string& what) {
    auto fail = [&](const std::string& why) -> Error { return Error("the metafile " + (what.empty() ? "" : what + " ") + why); };
    const std::filesystem::path& fonts = font_map();
    if (fonts.empty()) throw fail("cannot be drawn: no font map could be written");

    wmfAPI_Options opt{};
    opt.function = wmf_gd_function;
    std::string fontFile = fonts.string();
    opt.gs_fontmap_file = fontFile.data();
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_GS_FONTMAP | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    Api a;
    if (wmf_api_create(&a.api, flags, &opt) != wmf_E_None || !a.api) throw fail("cannot be drawn: libwmf did not start");

    // libwmf reads the buffer and does not write it, but takes it unconst.
    std::string copy(bytes);
    if (wmf_mem_open(a.api, reinterpret_cast<unsigned char*>(copy.data()), static_cast<long>(copy.size())) != wmf_E_None)
        throw fail("cannot be opened");
    wmfD_Rect bbox;
    if (wmf_scan(a.api, 0, &bbox) != wmf_E_None) throw fail("is damaged");
    unsigned int w = 0, h = 0;
    if (wmf_display_size(a.api, &w, &h, 96, 96) != wmf_E_None) throw fail("has no size");
    if (w == 0 || h == 0) throw fail("has no pixels");
    if (!WithinBudget(w, h))
        throw fail("is too large for a logo or an icon (" + std::to_string(w) + " x " + std::to_string(h) + " pixels)");

    wmf_gd_t* dev = WMF_GD_GetData(a.api);
    dev->type = wmf_gd_image;
    dev->bbox = bbox;
    dev->width = w;
    dev->height = h;
    if (wmf_play(a.api, 0, &bbox) != wmf_E_None || !dev->gd_image) throw fail("cannot be drawn");
    const int* px = wmf_gd_image_pixels(dev->gd_image);
    if (!px) throw fail("cannot be drawn");

    Image img;
    img.width = static_cast<int>(w);
    img.height = static_cast<int>(h);
    img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
        // GD true colour: 7 bits of transparency (0 opaque), then R, G, B.
        const auto p = static_cast<unsigned>(px[i]);
        img.rgba[i * 4 + 0] = static_cast<std::uint8_t>(p >> 16);
        img.rgba[i * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
        img.rgba[i * 4 + 2] = static_cast<std::uint8_t>(p);
        const unsigned alpha = (p >> 24) & 0x7F;
        img.rgba[i * 4 + 3] = static_cast<std::uint8_t>(255 - (alpha * 255 + 63) / 127);
    }
    return img;
}

}  // namespace picture
