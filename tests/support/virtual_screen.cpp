#include "tests/support/virtual_screen.h"

#include "tests/support/real_pointer.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace test {

namespace {

void stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 50 && ::waitpid(pid, nullptr, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (::waitpid(pid, nullptr, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

void quiet() {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) return;
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::close(null);
}

// Waits until the server has done everything asked so far.
void Sync(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

struct Connection {
    explicit Connection(const std::string& display) : c(xcb_connect(display.c_str(), nullptr)) {}
    ~Connection() { xcb_disconnect(c); }
    bool ok() const { return c && !xcb_connection_has_error(c); }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

    xcb_atom_t atom(const char* name) const {
        auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                        nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return a;
    }
    // The property's bytes (any type), empty when it is not set.
    std::string property(xcb_window_t w, const char* name) const {
        auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
                                         nullptr);
        std::string out;
        if (r) {
            const int n = xcb_get_property_value_length(r);
            out.assign(static_cast<const char*>(xcb_get_property_value(r)), static_cast<std::size_t>(n > 0 ? n : 0));
        }
        std::free(r);
        return out;
    }
    std::vector<unsigned> windows(xcb_window_t w, const char* name) const {
        const std::string bytes = property(w, name);
        std::vector<unsigned> out(bytes.size() / 4);
        if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }
    // A small window of our own, mapped: the window manager frames it and,
    // once it is far enough in its start, focuses it.
    xcb_window_t probe() const {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root(), 0, 0, 64, 64, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        static constexpr char name[] = "vorlanto-probe";
        static constexpr char cls[] = "vorlanto-probe\0VorlantoProbe";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof name - 1, name);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof cls, cls);
        xcb_map_window(c, w);
        Sync(c);
        return w;
    }

    xcb_connection_t* c;
};

}  // namespace

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

VirtualScreen::VirtualScreen(Manager manager, std::string size) {
    if (!OnPath("Xvfb")) {
        why_ = "Xvfb is not installed (package xvfb, scripts/setup)";
        return;
    }
    if (manager == WithWindowManager && !OnPath("openbox")) {
        why_ = "openbox is not installed (package openbox, scripts/setup)";
        return;
    }
    installed_ = true;
    // Xvfb picks a free display itself; two of them starting at once can both
    // pick one and the loser dies after naming it, so a screen that is gone
    // a moment after it named its display is started again.
    for (int attempt = 0; attempt < 5 && display_.empty(); ++attempt) {
        if (startServer(size)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Still ours, and it answers.
            if (::waitpid(server_, nullptr, WNOHANG) == 0 && Connection(display_).ok() &&
                ::waitpid(server_, nullptr, WNOHANG) == 0)
                break;
            stop(server_);
        } else {
            stop(server_);
        }
        display_.clear();
    }
    if (display_.empty()) {
        why_ = "Xvfb does not start";
        return;
    }
    ready_ = manager == Bare || startManager();
}

VirtualScreen::~VirtualScreen() {
    stop(manager_);
    stop(server_);
    if (!managerHome_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(managerHome_, ec);
    }
}

bool VirtualScreen::startServer(const std::string& size) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    server_ = ::fork();
    if (server_ == 0) {
        ::close(fds[0]);
        quiet();
        const std::string fd = std::to_string(fds[1]);
        // -noreset: an X server resets when its last client leaves and
        // refuses the connections that come meanwhile (a helper's look at
        // the screen just ended when the program under test connects).
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(), "-nolisten", "tcp",
                 "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes the number and its newline apart, and dies when the pipe
    // is closed in between: read on to the newline (or its end).
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, 200);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        char buf[16];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        number.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    const auto end = number.find('\n');
    if (end == std::string::npos || end == 0 || number.find_first_not_of("0123456789") != end) return false;
    display_ = ":" + number.substr(0, end);
    return true;
}

bool VirtualScreen::startManager() {
    // A loaded machine (a whole test run at once) may take many seconds; a
    // manager that ends at once, or a connection to the screen refused for
    // a moment, is tried again.
    // openbox writes its log (and its session) under XDG_CACHE_HOME: a folder
    // of the screen's own, never the user's ~/.cache.
    if (managerHome_.empty()) {
        const char* base = std::getenv("VORLANTO_TEST_TMP");
        if (!base || !*base) base = std::getenv("TMPDIR");
        std::error_code ec;
        std::filesystem::create_directories(base && *base ? base : "/tmp", ec);
        std::string dir = std::string(base && *base ? base : "/tmp") + "/vorlanto-screen-XXXXXX";
        if (!::mkdtemp(dir.data())) {
            why_ = "no folder for openbox's files: " + std::string(std::strerror(errno));
            return false;
        }
        managerHome_ = dir;
    }
    // Its environment is made before the fork: the child of a program with
    // threads may not allocate.
    std::vector<std::string> vars;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "XDG_CACHE_HOME=", 15) != 0) vars.push_back(*e);
    vars.push_back("DISPLAY=" + display_);
    vars.push_back("XDG_CACHE_HOME=" + managerHome_);
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    char program[] = "openbox", option[] = "--sm-disable";
    char* argv[] = {program, option, nullptr};
    for (int attempt = 1; attempt <= 3; ++attempt) {
        manager_ = ::fork();
        if (manager_ == 0) {
            quiet();
            ::execvpe(program, argv, envp.data());
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        switch (awaitManager(deadline)) {
        case Start::Ready:
            return true;
        case Start::ScreenGone:
            why_ = "Xvfb ended while openbox started";
            return false;
        case Start::TooSlow:
            stop(manager_);
            why_ = "openbox does not focus a new window within 30 s of its start";
            return false;
        case Start::Ended:
            break;
        }
        why_ = "openbox ended at its start (status " + std::to_string(managerStatus_) + ")";
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

VirtualScreen::Start VirtualScreen::awaitManager(std::chrono::steady_clock::time_point deadline) {
    // openbox names itself on the root window at the start of its start-up,
    // before it focuses the windows that appear: it is ready once it has
    // focused a window of our own, mapped after it named itself. A probe
    // mapped before it was that far is never focused: another one is.
    std::unique_ptr<Connection> x;
    xcb_window_t probe = XCB_NONE;
    auto probeSince = std::chrono::steady_clock::now();
    auto removeProbe = [&] {
        if (probe == XCB_NONE) return;
        if (x && x->ok()) {
            xcb_destroy_window(x->c, probe);
            Sync(x->c);
        }
        probe = XCB_NONE;
    };
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(manager_, &managerStatus_, WNOHANG) == manager_) {
            manager_ = -1;
            return Start::Ended;
        }
        if (::waitpid(server_, nullptr, WNOHANG) != 0) return Start::ScreenGone;
        if (!x || !x->ok()) {
            probe = XCB_NONE;  // went with its connection
            x = std::make_unique<Connection>(display_);
        }
        if (x->ok()) {
            if (probe == XCB_NONE) {
                if (!x->windows(x->root(), "_NET_SUPPORTING_WM_CHECK").empty()) {
                    probe = x->probe();
                    probeSince = std::chrono::steady_clock::now();
                }
            } else if (x->windows(x->root(), "_NET_ACTIVE_WINDOW") == std::vector<unsigned>{probe}) {
                const xcb_window_t gone = probe;
                removeProbe();
                // Gone again from what the manager manages before a test's
                // windows come (it goes on naming it the active one).
                while (std::chrono::steady_clock::now() < deadline) {
                    const auto managed = x->windows(x->root(), "_NET_CLIENT_LIST");
                    if (!x->ok() || std::find(managed.begin(), managed.end(), gone) == managed.end())
                        return Start::Ready;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                return Start::TooSlow;
            } else if (std::chrono::steady_clock::now() - probeSince > std::chrono::seconds(2)) {
                removeProbe();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    removeProbe();
    return Start::TooSlow;
}

std::vector<VirtualScreen::Client> VirtualScreen::stacking() const {
    std::vector<Client> out;
    Connection x(display_);
    if (!x.ok()) return out;
    for (unsigned w : x.windows(x.root(), "_NET_CLIENT_LIST_STACKING")) {
        Client c;
        c.window = w;
        c.title = x.property(w, "_NET_WM_NAME");
        if (c.title.empty()) c.title = x.property(w, "WM_NAME");
        const std::string cls = x.property(w, "WM_CLASS");  // instance NUL class NUL
        const auto nul = cls.find('\0');
        c.instance = cls.substr(0, nul);
        if (nul != std::string::npos) c.wmClass = std::string(cls.c_str() + nul + 1);
        out.push_back(std::move(c));
    }
    return out;
}

unsigned VirtualScreen::active() const {
    // The window manager names the window it focuses a moment after the X
    // server moved the focus (which is what a toolkit reports as its window
    // becoming active): looked for again for a short while when none is
    // named or the one named is not (or no longer) one it manages.
    std::unique_ptr<Connection> x;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (;;) {
        if (!x || !x->ok()) x = std::make_unique<Connection>(display_);
        if (x->ok()) {
            const std::vector<unsigned> w = x->windows(x->root(), "_NET_ACTIVE_WINDOW");
            const std::vector<unsigned> managed = x->windows(x->root(), "_NET_CLIENT_LIST");
            if (!w.empty() && w.front() != XCB_NONE && std::find(managed.begin(), managed.end(), w.front()) != managed.end())
                return w.front();
        }
        if (std::chrono::steady_clock::now() >= deadline) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void VirtualScreen::userActedOn(unsigned window) const {
    Connection x(display_);
    if (!x.ok()) return;
    // The server's time: the stamp of a property change on a window of our own.
    const xcb_window_t probe = xcb_generate_id(x.c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x.c, XCB_COPY_FROM_PARENT, probe, x.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t stamp = x.atom("VORLANTO_TEST_STAMP");
    xcb_change_property(x.c, XCB_PROP_MODE_APPEND, probe, stamp, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(x.c);
    std::uint32_t now = 0;
    while (xcb_generic_event_t* e = xcb_wait_for_event(x.c)) {
        const bool found = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        if (found) now = reinterpret_cast<xcb_property_notify_event_t*>(e)->time;
        std::free(e);
        if (found) break;
    }
    xcb_destroy_window(x.c, probe);
    const std::vector<unsigned> timeWindow = x.windows(window, "_NET_WM_USER_TIME_WINDOW");
    const xcb_window_t target = timeWindow.empty() ? window : timeWindow.front();
    xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, target, x.atom("_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL, 32, 1,
                        &now);
    xcb_flush(x.c);
    Sync(x.c);
}

void VirtualScreen::closeByUser(unsigned window) const {
    Connection x(display_);
    if (!x.ok()) return;
    // What a click on the close box of its frame does: the window manager is
    // asked to close it, and asks the window's program (WM_DELETE_WINDOW).
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window;
    m.type = x.atom("_NET_CLOSE_WINDOW");
    m.data.data32[0] = XCB_CURRENT_TIME;
    m.data.data32[1] = 2;  // from a user's pager or task bar: a direct action of the user
    xcb_send_event(x.c, 0, x.root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&m));
    xcb_flush(x.c);
    Sync(x.c);
}

void VirtualScreen::pressKeys(const std::vector<unsigned>& keysyms) const {
    Connection x(display_);
    if (!x.ok()) return;
    // Presses made by the X server itself, as the keyboard would send them.
    if (!HasXTest(x.c)) return;
    const xcb_setup_t* setup = xcb_get_setup(x.c);
    auto* map = xcb_get_keyboard_mapping_reply(
        x.c, xcb_get_keyboard_mapping(x.c, setup->min_keycode, setup->max_keycode - setup->min_keycode + 1), nullptr);
    if (!map) return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    const int per = map->keysyms_per_keycode;
    auto code = [&](unsigned keysym) -> std::uint8_t {
        for (int k = 0; k <= setup->max_keycode - setup->min_keycode; ++k)
            if (per > 0 && syms[k * per] == keysym) return static_cast<std::uint8_t>(setup->min_keycode + k);
        return 0;
    };
    auto fake = [&](std::uint8_t type, std::uint8_t detail) { SendFakeInput(x.c, type, detail, XCB_NONE, 0, 0); };
    std::vector<std::uint8_t> codes;
    for (unsigned k : keysyms) codes.push_back(code(k));
    std::free(map);
    for (std::uint8_t c : codes)
        if (c) fake(XCB_KEY_PRESS, c);
    for (auto c = codes.rbegin(); c != codes.rend(); ++c)
        if (*c) fake(XCB_KEY_RELEASE, *c);
    xcb_flush(x.c);
    Sync(x.c);
}

}  // namespace test
