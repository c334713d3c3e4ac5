#include "platform/office/uno/backend.h"

#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XFrames.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/reflection/theCoreReflection.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <osl/file.hxx>
#include <rtl/bootstrap.hxx>
#include <rtl/digest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "platform/office/messages.h"
#include "platform/office/uno/uno_document.h"

namespace office::uno_module {

using namespace css::uno;
using rtl::OUString;

namespace {

std::atomic<bool> connection_lost{false};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string file_url(const std::string& path) {
    OUString url;
    if (osl::FileBase::getFileURLFromSystemPath(ustr(path), url) != osl::FileBase::E_None)
        throw Error("недопустимый путь " + messages::quoted(path));
    return utf8(url);
}

// soffice keeps a single-instance pipe per profile, named after the
// profile's URL: "SingleOfficeIPC_" and the MD5 of the URL's UTF-16 code
// units, each byte in hexadecimal without a leading zero.
std::string single_instance_pipe(const std::string& profile_url) {
    const OUString url = ustr(profile_url);
    sal_uInt8 md5[RTL_DIGEST_LENGTH_MD5];
    if (rtl_digest_MD5(url.getStr(), static_cast<sal_uInt32>(url.getLength() * sizeof(sal_Unicode)), md5,
                       sizeof md5) != rtl_Digest_E_None)
        return {};
    std::string name = "SingleOfficeIPC_";
    for (const sal_uInt8 b : md5) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%x", b);
        name += hex;
    }
    return name;
}

// Removes the socket of one of soffice's pipes from the system's folders of
// pipes, where an office ended by a signal leaves it: only this user's, and
// only once nobody listens on it (another office of the same profile may).
void remove_dead_pipe(const std::string& name) {
    if (name.empty()) return;
    for (const char* dir : {"/tmp", "/var/tmp"}) {
        const std::string socket = std::string(dir) + "/OSL_PIPE_" + std::to_string(::getuid()) + "_" + name;
        struct stat st {};
        if (::lstat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) continue;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (socket.size() >= sizeof addr.sun_path) continue;
        std::memcpy(addr.sun_path, socket.c_str(), socket.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        const bool dead = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno == ECONNREFUSED;
        ::close(fd);
        if (dead) ::unlink(socket.c_str());
    }
}

void make_dirs(const std::string& path) {
    std::string cur;
    std::stringstream ss(path);
    std::string part;
    if (!path.empty() && path[0] == '/') cur = "/";
    while (std::getline(ss, part, '/')) {
        if (part.empty()) continue;
        cur += part + "/";
        ::mkdir(cur.c_str(), 0700);
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw Error("не удалось создать папку " + messages::quoted(path));
}

std::string log_tail(const std::string& path) {
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (all.size() > 600) all = all.substr(all.size() - 600);
    while (!all.empty() && (all.back() == '\n' || all.back() == '\r')) all.pop_back();
    return all.empty() ? std::string() : ": " + all;
}

// Settings of a new profile: no first-start dialogs, no recovery, no
// lock files beside the opened workbooks, and no macros from workbooks.
const char* kProfileSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseLocking" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Setup/Office"><prop oor:name="ooSetupInstCompleted" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Recovery/AutoSave"><prop oor:name="Enabled" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Recovery/RecoveryInfo"><prop oor:name="Enabled" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Save/Document"><prop oor:name="WarnAlienFormat" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
)";

// Settings made in the profile on every start, also in a profile an earlier
// version made or the office rewrote: each replaces the office's line that
// holds both of its marks (the office writes one item a line).
struct StartSetting {
    std::string path_mark, name_mark, item;
};

std::vector<StartSetting> start_settings(const std::string& language, const std::string& document_locale) {
    return {
        // The office speaks the program's language whatever the system's
        // locale: its user interface language (the choice of "Language
        // Settings" in its options).
        {"/org.openoffice.Office.Linguistic/General", "oor:name=\"UILocale\"",
         R"(<item oor:path="/org.openoffice.Office.Linguistic/General"><prop oor:name="UILocale" oor:op="fuse"><value>)" +
             language + "</value></prop></item>"},
        // Its locale setting and the language of new documents: Russian, as
        // the user's own office, so that a report's sums show as a Russian
        // user writes them ("1001,5", not "1001.5") and the status bar does
        // not call a Russian sheet English.
        {"/org.openoffice.Setup/L10N", "oor:name=\"ooSetupSystemLocale\"",
         R"(<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooSetupSystemLocale" oor:op="fuse"><value>)" +
             document_locale + "</value></prop></item>"},
        {"/org.openoffice.Office.Linguistic/General", "oor:name=\"DefaultLocale\"",
         R"(<item oor:path="/org.openoffice.Office.Linguistic/General"><prop oor:name="DefaultLocale" oor:op="fuse"><value>)" +
             document_locale + "</value></prop></item>"},
        // Without its Start Center the office ends once the user closes the
        // last document it shows (a report handed over), instead of leaving
        // the Start Center's window over the program.
        {"/org.openoffice.Setup/Office/Factories", "\"com.sun.star.frame.StartModule\"",
         R"(<item oor:path="/org.openoffice.Setup/Office/Factories"><node oor:name="com.sun.star.frame.StartModule" oor:op="remove"/></item>)"},
    };
}

void prepare_profile(const std::string& dir, const std::string& language, const std::string& document_locale) {
    const std::vector<StartSetting> settings_now = start_settings(language, document_locale);
    make_dirs(dir + "/user");
    const std::string settings = dir + "/user/registrymodifications.xcu";
    std::string text = kProfileSettings;
    if (::access(settings.c_str(), F_OK) == 0) {
        std::ifstream in(settings);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string added;
    for (const StartSetting& x : settings_now) added += x.item + "\n";
    std::string kept;
    bool placed = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const bool replaced = std::any_of(settings_now.begin(), settings_now.end(), [&](const StartSetting& x) {
            return line.find(x.path_mark) != std::string::npos && line.find(x.name_mark) != std::string::npos;
        });
        if (replaced) continue;
        const auto end = line.find("</oor:items>");
        if (end != std::string::npos && !placed) {
            line.insert(end, added);
            placed = true;
        }
        kept += line + "\n";
    }
    // A profile the office cannot read stays as it is: the office says why.
    if (!placed) return;
    const std::string temp = settings + ".vorlanto";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << kept;
        if (!out.flush()) throw Error("не удалось записать профиль LibreOffice " + messages::quoted(settings));
    }
    if (::rename(temp.c_str(), settings.c_str()) != 0)
        throw Error("не удалось записать профиль LibreOffice " + messages::quoted(settings));
}

}  // namespace

void UnoBackend::bootstrap_local(const std::string& program_dir) {
    if (local_.is()) return;
    // Connecting needs the office's types in this process as well.
    rtl::Bootstrap::set("URE_MORE_TYPES", ustr(file_url(program_dir + "/types/offapi.rdb")));
    local_ = cppu::defaultBootstrap_InitialComponentContext(ustr(file_url(program_dir + "/unorc")));
    converter_ = std::make_unique<Converter>(css::reflection::theCoreReflection::get(local_));
}

void UnoBackend::start(const LaunchOptions& options) {
    std::lock_guard lock(mutex_);
    start_locked(options);
}

void UnoBackend::start_locked(const LaunchOptions& options) {
    if (connected_ && !connection_lost && process_.alive()) return;
    if (connected_) stop_locked();
    connection_lost = false;

    const std::string program = options.program_dir + "/soffice.bin";
    if (::access(program.c_str(), X_OK) != 0)
        throw Error("LibreOffice не установлен: не найдена программа " + messages::quoted(program));
    try {
        bootstrap_local(options.program_dir);
    } catch (const Exception& e) {
        throw Error("LibreOffice нельзя использовать: " + utf8(e.Message));
    }

    prepare_profile(options.profile_dir, options.ui_language, options.document_locale);
    profile_url_ = file_url(options.profile_dir);
    static std::atomic<int> counter{0};
    const std::string pipe = "vorlanto_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    pipe_ = pipe;
    headless_ = options.display != LaunchOptions::Display::Windowed;
    std::vector<std::string> args;
    if (headless_) args.push_back("--headless");
    for (const char* a : {"--invisible", "--norestore", "--nologo", "--nodefault", "--nolockcheck"}) args.push_back(a);
    args.push_back("-env:UserInstallation=" + profile_url_);
    args.push_back("--accept=pipe,name=" + pipe + ";urp;StarOffice.ComponentContext");
    log_path_ = options.profile_dir + "/soffice.log";
    // soffice keeps its working files (lu*.tmp) under TMPDIR and leaves them
    // when it does not end by itself: a folder of its own, removed after it.
    const char* tmp = std::getenv("TMPDIR");
    std::string temp = std::string(tmp && *tmp ? tmp : "/tmp") + "/vorlanto-office-XXXXXX";
    if (!::mkdtemp(temp.data()))
        throw Error("не удалось запустить LibreOffice: не создаётся временная папка " + messages::quoted(temp));
    temp_dir_ = temp;
    try {
        process_.start(program, args, {"SAL_ENABLE_FILE_LOCKING=1", "TMPDIR=" + temp_dir_}, log_path_, temp_dir_);
    } catch (const Error&) {
        discard_process();
        throw;
    }

    Reference<css::bridge::XUnoUrlResolver> resolver = css::bridge::UnoUrlResolver::create(local_);
    const OUString url = ustr("uno:pipe,name=" + pipe + ";urp;StarOffice.ComponentContext");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.start_timeout_ms);
    for (;;) {
        if (!process_.alive()) {
            int code = process_.exit_status();
            discard_process();
            throw Error("LibreOffice завершился при запуске (код выхода " + std::to_string(code) + ")" +
                        log_tail(log_path_));
        }
        try {
            remote_.set(resolver->resolve(url), UNO_QUERY_THROW);
            break;
        } catch (const css::connection::NoConnectException&) {
        } catch (const Exception& e) {
            discard_process();
            throw Error("не удалось подключиться к LibreOffice: " + utf8(e.Message));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            discard_process();
            throw Error("LibreOffice не запустился за " + std::to_string(options.start_timeout_ms / 1000) + " с" +
                        log_tail(log_path_));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    try {
        desktop_ = css::frame::Desktop::create(remote_);
    } catch (const Exception& e) {
        remote_.clear();
        discard_process();
        throw Error("LibreOffice не отвечает: " + utf8(e.Message));
    }
    {
        std::lock_guard plock(props_mutex_);
        props_.clear();
        props_known_.clear();
    }
    connected_ = true;
}

bool UnoBackend::running() { return connected_ && !connection_lost && process_.alive(); }

void UnoBackend::stop() {
    std::vector<std::shared_ptr<UnoDocument>> docs;
    {
        std::lock_guard lock(mutex_);
        if (!connected_) return;
        for (auto& w : documents_)
            if (auto d = w.lock()) docs.push_back(std::move(d));
        documents_.clear();
    }
    // Documents the user looks at stay open, with their soffice; the rest
    // go with it.
    bool keep = false;
    for (auto& d : docs) {
        if (d->shown_to_user())
            keep = true;
        else
            d->close_quietly();
    }
    docs.clear();
    std::lock_guard lock(mutex_);
    // A report handed over to the user is no longer the program's document
    // but is still on the screen: asked to end, the office would ask the
    // user whether to save it and wait for the answer.
    if (!keep) keep = shows_a_window_locked();
    end_office(keep);
}

bool UnoBackend::shows_a_window_locked() {
    if (headless_ || !desktop_.is() || connection_lost || !process_.alive()) return false;
    try {
        Reference<css::container::XIndexAccess> frames(desktop_->getFrames(), UNO_QUERY);
        for (sal_Int32 i = 0; frames.is() && i < frames->getCount(); ++i) {
            Reference<css::frame::XFrame> frame(frames->getByIndex(i), UNO_QUERY);
            Reference<css::awt::XWindow2> window(frame.is() ? frame->getContainerWindow() : nullptr, UNO_QUERY);
            if (window.is() && window->isVisible()) return true;
        }
    } catch (const Exception&) {
        // An office that does not answer is ended as one that shows nothing.
    }
    return false;
}

void UnoBackend::stop_locked() { end_office(false); }

void UnoBackend::end_office(bool keep) {
    // Asked, soffice closes its pipes (their sockets in /tmp go) and its
    // temporary files; ended by a signal it leaves them behind. The signal
    // stays for an office that does not answer or does not end.
    if (!keep && desktop_.is() && !connection_lost && process_.alive()) {
        try {
            desktop_->terminate();
        } catch (const Exception&) {
            // The bridge goes with the office: a lost reply is the usual end.
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (process_.alive() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    desktop_.clear();
    remote_.clear();
    connected_ = false;
    if (keep) {
        process_.stop(true);
        temp_dir_.clear();  // still soffice's; its guard removes it once soffice ends
    } else {
        discard_process();
    }
}

void UnoBackend::discard_process() {
    process_.stop();
    // An office that ended by itself removed the sockets of its pipes (the
    // bridge's and its profile's single-instance pipe); one that was killed
    // or crashed left them in the system's folder of pipes.
    if (!pipe_.empty()) {
        remove_dead_pipe(pipe_);
        pipe_.clear();
    }
    if (!profile_url_.empty()) remove_dead_pipe(single_instance_pipe(profile_url_));
    if (temp_dir_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(temp_dir_, ec);
    temp_dir_.clear();
}

const Converter& UnoBackend::converter() { return *converter_; }

std::shared_ptr<Document> UnoBackend::load(const std::string& url, const NamedValues& options) {
    std::lock_guard lock(mutex_);
    if (!connected_ || connection_lost || !process_.alive())
        throw Error("LibreOffice не запущен");
    NamedValues opts = options;
    // Workbooks come from outside; their macros never run.
    if (!find(opts, "MacroExecutionMode"))
        opts.push_back({"MacroExecutionMode", std::int64_t{css::document::MacroExecMode::NEVER_EXECUTE}});
    Reference<css::lang::XComponent> component;
    try {
        auto props = converter_->to_props(opts, {{"Hidden", cppu::UnoType<bool>::get()},
                                                 {"AsTemplate", cppu::UnoType<bool>::get()},
                                                 {"ReadOnly", cppu::UnoType<bool>::get()},
                                                 {"FilterName", cppu::UnoType<OUString>::get()},
                                                 {"Password", cppu::UnoType<OUString>::get()},
                                                 {"MacroExecutionMode", cppu::UnoType<sal_Int16>::get()},
                                                 {"UpdateDocMode", cppu::UnoType<sal_Int16>::get()}});
        component = desktop_->loadComponentFromURL(ustr(url), "_blank", 0, props);
    } catch (const css::lang::DisposedException& e) {
        fail_runtime("открыть " + messages::quoted(url), e, true);
    } catch (const RuntimeException& e) {
        fail_runtime("открыть " + messages::quoted(url), e);
    } catch (const Exception& e) {
        throw Error(messages::cannot_open(url) + ": " + utf8(e.Message));
    }
    if (!component.is()) throw Error(messages::cannot_open(url));
    std::shared_ptr<UnoDocument> doc;
    try {
        doc = std::make_shared<UnoDocument>(this, component);
    } catch (const Error&) {
        try {
            component->dispose();
        } catch (...) {
        }
        throw;
    } catch (const Exception& e) {
        throw Error(messages::cannot_open(url) + ": " + utf8(e.Message));
    }
    documents_.erase(std::remove_if(documents_.begin(), documents_.end(), [](auto& w) { return w.expired(); }),
                     documents_.end());
    documents_.push_back(doc);
    return doc;
}

std::optional<UnoBackend::PropInfo> UnoBackend::property_info(
    Target t, const std::string& any_case, const std::function<Reference<XInterface>()>& sample) {
    std::lock_guard lock(props_mutex_);
    auto& known = props_[t];
    if (!props_known_[t]) {
        Reference<css::beans::XPropertySet> ps(sample(), UNO_QUERY_THROW);
        const Sequence<css::beans::Property> all = ps->getPropertySetInfo()->getProperties();
        for (const auto& p : all) known[lower(utf8(p.Name))] = {p.Name, p.Type};
        props_known_[t] = true;
    }
    auto it = known.find(lower(any_case));
    if (it == known.end()) return std::nullopt;
    return it->second;
}

void UnoBackend::fail(const std::string& what, const Exception& e) {
    std::string msg = utf8(e.Message);
    auto at = msg.find(" at ./");  // LibreOffice appends its source position
    if (at != std::string::npos) msg.erase(at);
    throw Error("не удалось " + what + ": " + (msg.empty() ? std::string("LibreOffice отклонил вызов") : msg));
}

void UnoBackend::fail_runtime(const std::string& what, const RuntimeException& e, bool disposed) {
    if (disposed || !process_.alive()) {
        connection_lost = true;
        throw Error("не удалось " + what + ": LibreOffice прекратил работу");
    }
    fail(what, e);
}

}  // namespace office::uno_module

extern "C" SAL_DLLPUBLIC_EXPORT office::uno_module::Backend* vorlanto_office_uno_backend() {
    // Never destroyed: it must outlive every document, and UNO's own state
    // has no defined order of destruction at exit.
    static auto* backend = new office::uno_module::UnoBackend();
    return backend;
}
