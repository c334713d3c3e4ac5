// Windows metafiles through libwmf, played onto its in-memory GD image at
// 96 dots per inch. libwmf insists on a font map file even for pictures
// without text: it gets one that names the DejaVu faces for the standard
// fonts, which the player keeps in memory (a file of no folder, which no
// end of any process can leave behind).
//
// libwmf is old C code that crashes on damaged files, and a logo is read at
// every start: files are played in a child process of bounded memory that
// holds none of the program's files, each within a time limit, and the
// pixels come back through a socket. A player that dies or runs out of time
// means a damaged file, never a crash of the program; the next file gets a
// new player.

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <libwmf/api.h>
#include <libwmf/gd.h>
#include <libwmf/gd/gd.h>

#include "platform/picture/picture.h"

namespace picture {
namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";

// The font map in a memory file of this process, named through /proc; ""
// when it cannot be made.
std::string make_font_map() {
    static const char* const faces[][2] = {
        {"Times-Roman", "DejaVuSerif"}, {"Times-Italic", "DejaVuSerif-Italic"},
        {"Times-Bold", "DejaVuSerif-Bold"}, {"Times-BoldItalic", "DejaVuSerif-BoldItalic"},
        {"Helvetica", "DejaVuSans"}, {"Helvetica-Oblique", "DejaVuSans-Oblique"},
        {"Helvetica-Bold", "DejaVuSans-Bold"}, {"Helvetica-BoldOblique", "DejaVuSans-BoldOblique"},
        {"Courier", "DejaVuSansMono"}, {"Courier-Oblique", "DejaVuSansMono-Oblique"},
        {"Courier-Bold", "DejaVuSansMono-Bold"}, {"Courier-BoldOblique", "DejaVuSansMono-BoldOblique"},
        {"Symbol", "DejaVuSans"}, {"ZapfDingbats", "DejaVuSans"},
    };
    std::string text;
    for (const auto& f : faces) text += std::string("/") + f[0] + " (" + kFontFolder + f[1] + ".ttf) ;\n";
    const int fd = ::memfd_create("vorlanto-wmf-fontmap", MFD_CLOEXEC);
    if (fd < 0) return {};
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        ::close(fd);
        return {};
    }
    return "/proc/self/fd/" + std::to_string(fd);  // open for the life of the player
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

Error failure(const std::string& what, const std::string& why) {
    return Error("Метафайл " + (what.empty() ? "" : what + " ") + "не читается: " + why);
}

// Plays the file in this process: only ever in the child.
Image Play(std::string_view bytes, const std::string& what, const std::string& fonts) {
    auto fail = [&](const std::string& why) { return failure(what, why); };
    if (fonts.empty()) throw fail("не удалось записать таблицу шрифтов для его рисования");

    wmfAPI_Options opt{};
    opt.function = wmf_gd_function;
    std::string fontFile = fonts;
    opt.gs_fontmap_file = fontFile.data();
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_GS_FONTMAP | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    Api a;
    if (wmf_api_create(&a.api, flags, &opt) != wmf_E_None || !a.api) throw fail("не удалось запустить его рисование");

    // libwmf reads the buffer and does not write it, but takes it unconst.
    std::string copy(bytes);
    if (wmf_mem_open(a.api, reinterpret_cast<unsigned char*>(copy.data()), static_cast<long>(copy.size())) != wmf_E_None)
        throw fail("не удалось открыть");
    wmfD_Rect bbox;
    if (wmf_scan(a.api, 0, &bbox) != wmf_E_None) throw fail("файл повреждён");
    unsigned int w = 0, h = 0;
    if (wmf_display_size(a.api, &w, &h, 96, 96) != wmf_E_None) throw fail("у него нет размера");
    if (w == 0 || h == 0) throw fail("в нём нет точек");
    if (!WithinBudget(w, h))
        throw fail("он слишком велик для логотипа или значка (" + std::to_string(w) + " x " + std::to_string(h) + " точек)");

    wmf_gd_t* dev = WMF_GD_GetData(a.api);
    dev->type = wmf_gd_image;
    dev->bbox = bbox;
    dev->width = w;
    dev->height = h;
    if (wmf_play(a.api, 0, &bbox) != wmf_E_None || !dev->gd_image) throw fail("его не удалось нарисовать");
    const int* px = wmf_gd_image_pixels(dev->gd_image);
    if (!px) throw fail("его не удалось нарисовать");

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

// A metafile logo is a few kilobytes and plays in milliseconds. The logo is
// drawn at every start, which waits for it: one that is not drawn within a
// second (a file of a million records, say) is refused, and the start goes
// on with the box that names it.
constexpr std::size_t kMaxMetafileBytes = 16u << 20;
constexpr std::chrono::milliseconds kPlayBudget{1000};

bool send_all(int fd, const void* data, std::size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool recv_all(int fd, void* data, std::size_t n) {
    char* p = static_cast<char*>(data);
    while (n) {
        const ssize_t r = ::recv(fd, p, n, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// The player process: requests are (size, name size, bytes, name), replies
// (status 0, width, height, pixels) or (status 1, length, message).
[[noreturn]] void serve(int sock) {
    // It holds none of the program's files, sockets or locks, and ends with
    // the program.
    if (sock != 3) {
        ::dup2(sock, 3);
        sock = 3;
    }
    ::close_range(4, ~0u, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A crash ends it quietly (no sanitizer report, no core file).
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(sig, SIG_DFL);
    rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLANTO_ASAN 1
#endif
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(VORLANTO_ASAN)
    // The GD image and libwmf's own tables; a sanitizer reserves far more
    // address space for itself, so it goes without.
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        unsigned long pages = 0;
        rlimit as{};
        if (std::fscanf(f, "%lu", &pages) == 1 && ::getrlimit(RLIMIT_AS, &as) == 0) {
            const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
                               static_cast<rlim_t>(kMaxPixels * 4 * 3);
            if (as.rlim_max == RLIM_INFINITY || cap < as.rlim_max) as.rlim_cur = cap;
            ::setrlimit(RLIMIT_AS, &as);
        }
        std::fclose(f);
    }
#endif
    const std::string fonts = make_font_map();
    for (;;) {
        std::uint64_t sizes[2];
        if (!recv_all(sock, sizes, sizeof sizes) || sizes[0] > kMaxMetafileBytes || sizes[1] > 4096) ::_exit(0);
        std::string bytes(sizes[0], '\0'), what(sizes[1], '\0');
        if (!recv_all(sock, bytes.data(), bytes.size()) || !recv_all(sock, what.data(), what.size())) ::_exit(0);
        std::uint32_t head[3] = {0, 0, 0};
        bool sent = false;
        try {
            const Image img = Play(bytes, what, fonts);
            head[1] = static_cast<std::uint32_t>(img.width);
            head[2] = static_cast<std::uint32_t>(img.height);
            sent = send_all(sock, head, sizeof head) && send_all(sock, img.rgba.data(), img.rgba.size());
        } catch (const std::exception& e) {
            const std::string m = e.what();
            head[0] = 1;
            head[1] = static_cast<std::uint32_t>(m.size());
            sent = send_all(sock, head, sizeof head) && send_all(sock, m.data(), m.size());
        }
        if (!sent) ::_exit(0);
    }
}

// One player for the process, started on first use and again after it died.
class Player {
public:
    ~Player() { stop(); }

    Image decode(std::string_view bytes, const std::string& what) {
        std::lock_guard lock(mutex_);
        if (pid_ < 0) start(what);
        const std::string name = what.substr(0, 4096);
        const std::uint64_t sizes[2] = {bytes.size(), name.size()};
        std::uint32_t head[3] = {0, 0, 0};
        const auto deadline = std::chrono::steady_clock::now() + kPlayBudget;
        late_ = false;
        const auto refused = [&] {
            stop();
            return failure(what, late_ ? "рисование длится слишком долго" : "файл повреждён, рисование не удалось");
        };
        if (!send_all(sock_, sizes, sizeof sizes) || !send_all(sock_, bytes.data(), bytes.size()) ||
            !send_all(sock_, name.data(), name.size()) || !receive(head, sizeof head, deadline))
            throw refused();
        if (head[0] == 1 && head[1] <= 65536) {
            std::string message(head[1], '\0');
            if (receive(message.data(), message.size(), deadline)) throw Error(message);
        } else if (head[0] == 0 && WithinBudget(head[1], head[2])) {
            Image img;
            img.width = static_cast<int>(head[1]);
            img.height = static_cast<int>(head[2]);
            img.rgba.resize(static_cast<std::size_t>(head[1]) * head[2] * 4);
            if (receive(img.rgba.data(), img.rgba.size(), deadline)) return img;
        }
        throw refused();
    }

private:
    void start(const std::string& what) {
        int sv[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
            throw failure(what, "его не удалось нарисовать (код ошибки " + std::to_string(errno) + ")");
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(sv[0]);
            serve(sv[1]);
        }
        ::close(sv[1]);
        if (pid < 0) {
            ::close(sv[0]);
            throw failure(what, "его не удалось нарисовать (код ошибки " + std::to_string(errno) + ")");
        }
        pid_ = pid;
        sock_ = sv[0];
    }

    void stop() {
        if (pid_ < 0) return;
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        ::close(sock_);
        pid_ = -1;
        sock_ = -1;
    }

    // False when the player went or the time ran out (then late_ is set).
    bool receive(void* data, std::size_t n, std::chrono::steady_clock::time_point deadline) {
        char* p = static_cast<char*>(data);
        while (n) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                late_ = true;
                return false;
            }
            pollfd pf{sock_, POLLIN, 0};
            const int r = ::poll(&pf, 1, static_cast<int>(left.count()));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return false;
            if (r == 0) continue;  // the time left is looked at again
            const ssize_t got = ::recv(sock_, p, n, 0);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            p += got;
            n -= static_cast<std::size_t>(got);
        }
        return true;
    }

    std::mutex mutex_;
    pid_t pid_ = -1;
    int sock_ = -1;
    bool late_ = false;
};

}  // namespace

Image DecodeMetafile(std::string_view bytes, const std::string& what) {
    if (bytes.size() > kMaxMetafileBytes) throw failure(what, "он слишком велик для логотипа");
    static Player player;
    return player.decode(bytes, what);
}

}  // namespace picture
