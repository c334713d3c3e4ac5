#include "platform/office/libreoffice.h"

#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/office/uno/module.h"
#include "platform/shell/files.h"

namespace office {

namespace {

std::mutex g_mutex;
LaunchOptions g_options;
uno_module::Backend* g_backend = nullptr;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string exe_dir() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string p(buf, static_cast<std::size_t>(n));
    return p.substr(0, p.rfind('/'));
}

LaunchOptions resolved(LaunchOptions o) {
    if (o.program_dir.empty()) o.program_dir = env("VORLANTO_LIBREOFFICE");
    if (o.program_dir.empty()) o.program_dir = "/usr/lib/libreoffice/program";
    if (o.profile_dir.empty()) o.profile_dir = env("VORLANTO_OFFICE_PROFILE");
    if (o.profile_dir.empty()) {
        std::string base = env("XDG_CACHE_HOME");
        if (base.empty() && !env("HOME").empty()) base = env("HOME") + "/.cache";
        o.profile_dir = base.empty() ? "/tmp/vorlanto-libreoffice-" + std::to_string(::getuid())
                                     : base + "/vorlanto/libreoffice";
    }
    if (o.display == LaunchOptions::Display::Auto) {
        bool screen = !env("DISPLAY").empty() || !env("WAYLAND_DISPLAY").empty();
        o.display = screen && env("VORLANTO_OFFICE_HEADLESS") != "1" ? LaunchOptions::Display::Windowed
                                                                      : LaunchOptions::Display::Headless;
    }
    return o;
}

void stop_at_exit() { stop_libreoffice(); }

// The module that links UNO: beside the program, or where the build put it.
uno_module::Backend& backend() {
    std::lock_guard lock(g_mutex);
    if (g_backend) return *g_backend;
    std::vector<std::string> candidates;
    if (!env("VORLANTO_OFFICE_MODULE").empty()) candidates.push_back(env("VORLANTO_OFFICE_MODULE"));
    candidates.push_back(exe_dir() + "/libvorlanto_office_uno.so");
    candidates.push_back(exe_dir() + "/../lib/vorlanto/libvorlanto_office_uno.so");
#ifdef VORLANTO_OFFICE_UNO_MODULE
    candidates.push_back(VORLANTO_OFFICE_UNO_MODULE);
#endif
    std::string failure;
    for (const auto& path : candidates) {
        if (::access(path.c_str(), F_OK) != 0) continue;
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // The module is there but UNO's libraries are not.
            const char* e = ::dlerror();
            failure = "LibreOffice is not installed (" + std::string(e ? e : path) + ")";
            continue;
        }
        auto entry = reinterpret_cast<uno_module::Backend* (*)()>(::dlsym(handle, "vorlanto_office_uno_backend"));
        if (!entry) {
            failure = "the LibreOffice module " + path + " is damaged";
            continue;
        }
        g_backend = entry();
        std::atexit(stop_at_exit);
        return *g_backend;
    }
    throw Error(failure.empty() ? "this program was built without LibreOffice support" : failure);
}

class RealOffice : public Office {
public:
    std::shared_ptr<Document> load(const std::string& url, const NamedValues& options) override {
        start_libreoffice();
        try {
            return backend().load(url, options);
        } catch (const Error&) {
            // An office that died since the last document is noticed only
            // by the next call: a new one is started and the load tried once
            // more, so the user's next print does not fail too.
            if (backend().running()) throw;
            start_libreoffice();
            return backend().load(url, options);
        }
    }
};

}  // namespace

void configure(const LaunchOptions& options) {
    std::lock_guard lock(g_mutex);
    g_options = options;
}

Office& libreoffice() {
    static RealOffice office;
    return office;
}

void start_libreoffice() {
    LaunchOptions o;
    {
        std::lock_guard lock(g_mutex);
        o = resolved(g_options);
    }
    // The profile may fall back to the shared /tmp: a folder someone else
    // made there could feed the office settings and macros.
    try {
        shell::ensure_private_dir(o.profile_dir);
    } catch (const shell::FileError& e) {
        throw Error(std::string("the LibreOffice profile cannot be used: ") + e.what());
    }
    backend().start(o);
}

bool libreoffice_running() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_backend) return false;
    }
    return backend().running();
}

void stop_libreoffice() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_backend) return;
    }
    backend().stop();
}

}  // namespace office
