/*
 * Answers questions about the machine, the user's session and running processes from Linux
 * interfaces, and keeps the process-wide state behind the kiosk switches and the beeper. Lookups
 * such as machine_id() and boot_id() turn a failed read into an empty result. A ProcessStamp taken
 * by this_process() can later be handed to process_ended(), which compares it with what /proc says
 * then. The single-instance marker is a flock held through an open descriptor, and g_held
 * remembers the names this process owns. Callbacks are copied under their mutex and called after
 * it is released.
 */
#include "platform/shell/shell.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell/files.h"

namespace shell {

// ----- program folder ------------------------------------------------------------

std::string program_dir() {
    std::string dir;
    if (const char* home = std::getenv("VORLANTO_HOME"); home && *home) {
        dir = home;
    } else {
        char buf[4096];
        // readlink writes no terminating zero, so the returned length is what bounds the text.
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0) {
            dir.assign(buf, static_cast<std::size_t>(n));
            // Cuts after the last slash and keeps it: "/opt/app/prog" becomes "/opt/app/".
            dir.erase(dir.rfind('/') + 1);
        } else {
            dir = "./";
        }
    }
    if (dir.back() != '/') dir.push_back('/');
    return dir;
}

std::string program_file(std::string_view name) { return program_dir() + std::string(name); }

// ----- this machine ----------------------------------------------------------------

std::string machine_id() {
    std::vector<std::string> files;
    if (const char* f = std::getenv("VORLANTO_MACHINE_ID_FILE"); f && *f) files = {f};
    else files = {"/etc/machine-id", "/var/lib/dbus/machine-id"};
    // The first file that yields text wins; an unreadable or blank one passes the search on to the
    // next.
    for (const std::string& f : files) {
        std::string id;
        try {
            id = read_file(f, 4096);
        } catch (const FileError&) {
            continue;
        }
        // One line of hexadecimal digits; anything else is taken as it stands, trimmed.
        while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
        std::size_t start = 0;
        while (start < id.size() && std::isspace(static_cast<unsigned char>(id[start]))) ++start;
        id.erase(0, start);
        if (const auto nl = id.find_first_of("\r\n"); nl != std::string::npos) id.erase(nl);
        if (!id.empty()) return id;
    }
    return {};
}

std::string host_name() {
    if (const char* name = std::getenv("VORLANTO_HOST_NAME"); name && *name) return name;
    char host[256] = {};
    // One byte less than the zeroed buffer is offered, so the name stays terminated even when it
    // is cut.
    if (::gethostname(host, sizeof host - 1) != 0) return {};
    return host;
}

std::string boot_id() {
    try {
        std::string id = read_file("/proc/sys/kernel/random/boot_id", 4096);
        while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
        return id;
    } catch (const FileError&) {
        return {};
    }
}

namespace {

// read turns true only after both other fields were parsed; until then their values mean nothing.
struct Stat {
    bool read = false;
    char state = 0;
    unsigned long long started = 0;
};

// The fields of /proc/PID/stat after the command's name, which may hold any
// character (the last ')' ends it): the state (field 3) and the start (22).
Stat read_stat(long long pid) {
    Stat s;
    std::string text;
    try {
        text = read_file("/proc/" + std::to_string(pid) + "/stat", 4096);
    } catch (const FileError&) {
        return s;
    }
    const auto close = text.rfind(')');
    if (close == std::string::npos) return s;
    std::vector<std::string> fields;
    std::string field;
    // Runs one step past the end so that the last field is stored even without a trailing blank.
    for (std::size_t i = close + 1; i <= text.size(); ++i) {
        if (i == text.size() || std::isspace(static_cast<unsigned char>(text[i]))) {
            if (!field.empty()) fields.push_back(field);
            field.clear();
        } else {
            field += text[i];
        }
    }
    // Field n of the file sits at index n - 3 here, so the start time (22) is fields[19] and at
    // least 20 fields are needed.
    if (fields.size() < 20 || fields[0].size() != 1) return s;
    try {
        s.started = std::stoull(fields[19]);
    } catch (const std::exception&) {
        return s;
    }
    s.state = fields[0][0];
    s.read = true;
    return s;
}

std::string pid_namespace() {
    char buf[256];
    const ssize_t n = ::readlink("/proc/self/ns/pid", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

ProcessStamp this_process() {
    ProcessStamp p;
    p.pid = ::getpid();
    p.started = read_stat(p.pid).started;
    p.pid_namespace = pid_namespace();
    return p;
}

bool process_ended(const ProcessStamp& p) {
    // An id of 0 or below would make kill address process groups, and an id from another namespace
    // could name an unrelated process here.
    if (p.pid <= 0 || p.pid_namespace.empty() || p.pid_namespace != pid_namespace()) return false;
    // Signal 0 delivers nothing and only checks that the id exists; an error other than ESRCH,
    // such as EPERM, means somebody has it.
    if (::kill(static_cast<pid_t>(p.pid), 0) != 0 && errno == ESRCH) return true;
    const Stat s = read_stat(p.pid);
    // Unreadable while the id is in use: hidden, or ended just now (asked again).
    if (!s.read) return ::kill(static_cast<pid_t>(p.pid), 0) != 0 && errno == ESRCH;
    // A different start time means the id was given to a new process; 'Z' and 'X' are exited
    // processes still listed.
    return s.started != p.started || s.state == 'Z' || s.state == 'X';
}

// ----- single instance -------------------------------------------------------------

namespace {

std::mutex g_instance_mutex;
struct Held {
    int fd;
    pid_t pid;  // a forked child inherits the table but is another copy
};
// Guarded by g_instance_mutex. std::less<> lets find take a string_view without building a string.
std::map<std::string, Held, std::less<>> g_held;

// No '/' passes, so a name stays a single component of the path it is put into.
void check_name(std::string_view name) {
    bool ok = !name.empty() && name != "." && name != "..";
    for (char c : name)
        ok = ok && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.');
    if (!ok) throw std::invalid_argument("invalid single-instance name");
}

// False for an unset, relative or missing directory and for one owned by another user; the marker
// then goes to /tmp.
bool is_own_dir(const char* dir) {
    struct stat st{};
    return dir && *dir == '/' && ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

}  // namespace

std::string single_instance_path(std::string_view name) {
    check_name(name);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (is_own_dir(runtime)) return std::string(runtime) + "/" + std::string(name) + ".lock";
    // /tmp is shared by all users: the user id keeps one user's copy from
    // blocking another's.
    return "/tmp/" + std::string(name) + "-" + std::to_string(::getuid()) + ".lock";
}

// The table is consulted before the file because flock belongs to the open descriptor: opening the
// file again in the same process would collide with its own lock and report AlreadyRunning.
InstanceClaim claim_single_instance(std::string_view name) {
    const std::string path = single_instance_path(name);
    std::lock_guard lock(g_instance_mutex);
    if (auto it = g_held.find(name); it != g_held.end()) {
        if (it->second.pid == ::getpid()) return {Instance::First, {}};
        g_held.erase(it);  // the parent's descriptor: leave it to the parent
    }
    // Not inherited by child processes (office, print helpers): a child that
    // outlives the program must not keep the marker.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return {Instance::Unavailable, path + ": " + std::strerror(errno)};
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        return {Instance::Unavailable, path + ": not a file of this user"};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may overwrite errno.
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return {Instance::AlreadyRunning, {}};
        return {Instance::Unavailable, path + ": " + std::strerror(err)};
    }
    g_held.emplace(std::string(name), Held{fd, ::getpid()});
    return {Instance::First, {}};
}

bool acquire_single_instance(std::string_view name) {
    return claim_single_instance(name).state != Instance::AlreadyRunning;
}

// Does nothing for a name that is not held. The file stays on disk, since the lock and not the
// file's existence is the marker.
void release_single_instance(std::string_view name) {
    std::lock_guard lock(g_instance_mutex);
    auto it = g_held.find(name);
    if (it == g_held.end()) return;
    if (it->second.pid == ::getpid()) ::close(it->second.fd);  // drops the lock
    g_held.erase(it);
}

// ----- kiosk switches -----------------------------------------------------------------

namespace {

std::mutex g_kiosk_mutex;
bool g_taskbar = true;
bool g_icons = true;
KioskObserver g_kiosk_observer;

// Takes both switches in one locked step, so the observer gets a consistent pair. It is called
// after the lock is released and may therefore use the kiosk functions itself; it is also called
// when the value did not change.
void set_kiosk(bool* which, bool show) {
    KioskObserver observer;
    bool taskbar, icons;
    {
        std::lock_guard lock(g_kiosk_mutex);
        *which = show;
        observer = g_kiosk_observer;
        taskbar = g_taskbar;
        icons = g_icons;
    }
    if (observer) observer(taskbar, icons);
}

}  // namespace

void show_taskbar(bool show) { set_kiosk(&g_taskbar, show); }
void show_desktop_icons(bool show) { set_kiosk(&g_icons, show); }

bool taskbar_shown() {
    std::lock_guard lock(g_kiosk_mutex);
    return g_taskbar;
}

bool desktop_icons_shown() {
    std::lock_guard lock(g_kiosk_mutex);
    return g_icons;
}

// The new observer is not told the current state; its first call comes with the next switch.
void set_kiosk_observer(KioskObserver observer) {
    std::lock_guard lock(g_kiosk_mutex);
    g_kiosk_observer = std::move(observer);
}

// ----- sound -----------------------------------------------------------------------------

namespace {
std::mutex g_beep_mutex;
BeepHandler g_beep;
}  // namespace

// The handler runs on a copy outside the lock, so it may replace itself through set_beep_handler.
void beep(int freq_hz, int ms) {
    BeepHandler handler;
    {
        std::lock_guard lock(g_beep_mutex);
        handler = g_beep;
    }
    if (handler) handler(freq_hz, ms);
}

void set_beep_handler(BeepHandler handler) {
    std::lock_guard lock(g_beep_mutex);
    g_beep = std::move(handler);
}

}  // namespace shell
