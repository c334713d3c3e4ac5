/*
 * Connects the program to a LibreOffice process through a module opened at run time, so the
 * program itself still runs where UNO's libraries are absent. A load resolves the launch options,
 * prepares the profile folder, opens the module if that has not happened yet and starts the office
 * through it. Documents come back wrapped in an object that forwards to the real one and steps in
 * only for printer settings and printing, where jobs for the program's own printers become PDF
 * exports. One mutex guards the options and the backend pointer; backend() takes it too, so
 * callers must release it first.
 */
#include "platform/office/libreoffice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/office/messages.h"
#include "platform/office/uno/module.h"
#include "platform/shell/files.h"

namespace office {

namespace {

std::mutex g_mutex;
LaunchOptions g_options;
// Null until the module has been opened. Once set it is not reset and the module is not unloaded,
// so references handed out by backend() stay usable after the lock is released.
uno_module::Backend* g_backend = nullptr;

// An unset variable and an empty one give the same result, which lets resolved() test both with
// empty().
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string exe_dir() {
    char buf[4096];
    // readlink writes no terminating zero, so the string is built from the returned length. For
    // /usr/bin/app the result is /usr/bin, without a trailing slash.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string p(buf, static_cast<std::size_t>(n));
    return p.substr(0, p.rfind('/'));
}

// Works on its own copy, so the configured options keep their empty fields and the environment is
// read again at each start. A value set by configure() wins over the variable, and the variable
// wins over the built-in path.
LaunchOptions resolved(LaunchOptions o) {
    if (o.program_dir.empty()) o.program_dir = env("VORLANTO_LIBREOFFICE");
    if (o.program_dir.empty()) o.program_dir = "/usr/lib/libreoffice/program";
    if (o.profile_dir.empty()) o.profile_dir = env("VORLANTO_OFFICE_PROFILE");
    if (o.profile_dir.empty()) {
        std::string base = env("XDG_CACHE_HOME");
        if (base.empty() && !env("HOME").empty()) base = env("HOME") + "/.cache";
        // With neither a cache folder nor a home, the user id keeps the profiles of different
        // users apart in /tmp: user 1000 gets /tmp/vorlanto-libreoffice-1000.
        o.profile_dir = base.empty() ? "/tmp/vorlanto-libreoffice-" + std::to_string(::getuid())
                                     : base + "/vorlanto/libreoffice";
    }
    // Only Auto is decided here; an explicit Headless or Windowed stands whatever the environment
    // says.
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
    // Held for the whole search, so two threads loading their first documents cannot open the
    // module twice.
    std::lock_guard lock(g_mutex);
    if (g_backend) return *g_backend;
    std::vector<std::string> candidates;
    // The order is the priority: the environment's path first, then the program's folder, then the
    // installed library folder, then the build's own path. The first candidate that opens and has
    // the entry point wins.
    if (!env("VORLANTO_OFFICE_MODULE").empty()) candidates.push_back(env("VORLANTO_OFFICE_MODULE"));
    candidates.push_back(exe_dir() + "/libvorlanto_office_uno.so");
    candidates.push_back(exe_dir() + "/../lib/vorlanto/libvorlanto_office_uno.so");
#ifdef VORLANTO_OFFICE_UNO_MODULE
    candidates.push_back(VORLANTO_OFFICE_UNO_MODULE);
#endif
    std::string failure;
    for (const auto& path : candidates) {
        // A path that does not exist leaves failure empty. That is how the throw at the end tells
        // a program without the module from one whose module would not open.
        if (::access(path.c_str(), F_OK) != 0) continue;
        // RTLD_NOW resolves all function symbols at once, so an absent UNO library or function
        // shows up here as an error that can be reported, not in the middle of a later call.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // The module is there but UNO's libraries are not.
            const char* e = ::dlerror();
            failure = "LibreOffice не установлен: " + std::string(e ? e : path);
            continue;
        }
        // The name is looked up as plain text, so the module has to export it unmangled and with
        // exactly this signature; the cast checks nothing.
        auto entry = reinterpret_cast<uno_module::Backend* (*)()>(::dlsym(handle, "vorlanto_office_uno_backend"));
        if (!entry) {
            failure = "модуль LibreOffice " + messages::quoted(path) + " повреждён: установите программу заново";
            continue;
        }
        g_backend = entry();
        // Reached once per process, because later calls return at the top as soon as g_backend is
        // set.
        std::atexit(stop_at_exit);
        return *g_backend;
    }
    throw Error(failure.empty() ? "программа собрана без поддержки LibreOffice" : failure);
}

std::function<std::string(const std::string&)> g_file_printers;

std::string pdf_url(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

// A document of the office program that prints on the program's own file
// printers too: a job there is the document exported as PDF into the
// printer's next file; every other printer is the office program's.
class FilePrinterDocument : public Document {
public:
    explicit FilePrinterDocument(std::shared_ptr<Document> d) : d_(std::move(d)) {}

    int sheet_count() override { return d_->sheet_count(); }
    std::string sheet_name(int s) override { return d_->sheet_name(s); }
    void set_sheet_name(int s, const std::string& n) override { d_->set_sheet_name(s, n); }
    void insert_sheet(int p, const std::string& n) override { d_->insert_sheet(p, n); }
    void set_text(const Address& a, const std::string& t) override { d_->set_text(a, t); }
    void set_number(const Address& a, double v) override { d_->set_number(a, v); }
    void set_formula(const Address& a, const std::string& f) override { d_->set_formula(a, f); }
    void clear_contents(const Range& r) override { d_->clear_contents(r); }
    CellContent cell(const Address& a) override { return d_->cell(a); }
    std::string property_name(Target t, const std::string& n) override { return d_->property_name(t, n); }
    void set_property(const Range& r, const std::string& n, const Value& v) override { d_->set_property(r, n, v); }
    Value property(const Range& r, const std::string& n) override { return d_->property(r, n); }
    void set_line_property(Target t, int s, int i, const std::string& n, const Value& v) override {
        d_->set_line_property(t, s, i, n, v);
    }
    Value line_property(Target t, int s, int i, const std::string& n) override { return d_->line_property(t, s, i, n); }
    void merge(const Range& r, bool on) override { d_->merge(r, on); }
    bool merged(const Range& r) override { return d_->merged(r); }
    std::int32_t number_format(const std::string& c) override { return d_->number_format(c); }
    std::int32_t date_format(bool t) override { return d_->date_format(t); }
    void move_range(const Range& f, const Address& t) override { d_->move_range(f, t); }
    void copy_range(const Range& f, const Address& t) override { d_->copy_range(f, t); }
    void insert_rows(int s, int i, int c) override { d_->insert_rows(s, i, c); }
    void remove_rows(int s, int i, int c) override { d_->remove_rows(s, i, c); }
    void insert_columns(int s, int i, int c) override { d_->insert_columns(s, i, c); }
    void remove_columns(int s, int i, int c) override { d_->remove_columns(s, i, c); }
    int row_limit() override { return d_->row_limit(); }
    int column_limit() override { return d_->column_limit(); }
    std::vector<std::string> page_styles() override { return d_->page_styles(); }
    std::string sheet_page_style(int s) override { return d_->sheet_page_style(s); }
    void set_page_style_property(const std::string& st, const std::string& n, const Value& v) override {
        d_->set_page_style_property(st, n, v);
    }
    Value page_style_property(const std::string& st, const std::string& n) override {
        return d_->page_style_property(st, n);
    }
    void set_visible(bool on) override { d_->set_visible(on); }
    bool visible() override { return d_->visible(); }

    // The wrapped document still has its former printer; only the name is replaced in the answer,
    // while paper and the other settings remain those of the wrapped document.
    NamedValues printer() override {
        NamedValues p = d_->printer();
        if (!file_printer_.empty())
            for (auto& v : p)
                if (v.name == "Name") v.value = file_printer_;
        return p;
    }
    // A name the program knows as a file printer is kept here and the wrapped document is not
    // told, so the other properties in that call are not applied. Properties without a name go to
    // the wrapped document and leave the chosen file printer in place.
    void set_printer(const NamedValues& props) override {
        const Value* name = find(props, "Name");
        if (name && name->is_string() && g_file_printers && !g_file_printers(name->as_string()).empty()) {
            file_printer_ = name->as_string();
            return;
        }
        d_->set_printer(props);
        // Cleared only after the wrapped document has accepted the new printer: if it throws, the
        // file printer stays selected.
        if (name) file_printer_.clear();
    }
    void print(const NamedValues& options) override {
        if (file_printer_.empty()) return d_->print(options);
        const Value* copies = find(options, "CopyCount");
        const std::int64_t n = copies && copies->is_number() ? copies->as_int() : 1;
        // Each copy asks for a file of its own, so CopyCount 3 makes three PDFs. An absent, zero
        // or negative count still prints once.
        for (std::int64_t i = 0; i < std::max<std::int64_t>(n, 1); ++i) {
            const std::string file = g_file_printers ? g_file_printers(file_printer_) : std::string();
            if (file.empty()) throw Error(messages::printer_not_found(file_printer_));
            d_->store_to(pdf_url(file), {{"FilterName", std::string("calc_pdf_Export")}});
        }
    }

    void store_to(const std::string& u, const NamedValues& o) override { d_->store_to(u, o); }
    void store_as(const std::string& u, const NamedValues& o) override { d_->store_as(u, o); }
    void store() override { d_->store(); }
    std::string url() override { return d_->url(); }
    bool modified() override { return d_->modified(); }
    void set_modified(bool on) override { d_->set_modified(on); }
    void close() override { d_->close(); }
    bool closed() override { return d_->closed(); }

private:
    std::shared_ptr<Document> d_;
    std::string file_printer_;
};

class RealOffice : public Office {
public:
    std::shared_ptr<Document> load(const std::string& url, const NamedValues& options) override {
        start_libreoffice();
        try {
            return std::make_shared<FilePrinterDocument>(backend().load(url, options));
        } catch (const Error&) {
            // An office that died since the last document is noticed only
            // by the next call: a new one is started and the load tried once
            // more, so the user's next print does not fail too.
            if (backend().running()) throw;
            start_libreoffice();
            return std::make_shared<FilePrinterDocument>(backend().load(url, options));
        }
    }
};

}  // namespace

void set_file_printers(std::function<std::string(const std::string&)> next_file) {
    std::lock_guard lock(g_mutex);
    g_file_printers = std::move(next_file);
}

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
        // The lock covers only the copying of the options; backend() below locks the same
        // non-recursive mutex and would deadlock if it were still held.
        std::lock_guard lock(g_mutex);
        o = resolved(g_options);
    }
    // The profile may fall back to the shared /tmp: a folder someone else
    // made there could feed the office settings and macros.
    try {
        shell::ensure_private_dir(o.profile_dir);
    } catch (const shell::FileError& e) {
        // Rethrown as Error, the type RealOffice::load and its callers handle for office failures.
        throw Error(std::string("нельзя использовать профиль LibreOffice: ") + e.what());
    }
    backend().start(o);
}

// Answers without opening the module: if nothing has loaded it, no office can be running through
// it.
bool libreoffice_running() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_backend) return false;
    }
    return backend().running();
}

// Does nothing when the module was never opened, so stopping does not load UNO just to end it.
void stop_libreoffice() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_backend) return;
    }
    backend().stop();
}

}  // namespace office
