#pragma once
// LibreOffice reached through UNO: the soffice process, the connection and
// what every document of it shares.

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/reflection/XIdlReflection.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/office/uno/convert.h"
#include "platform/office/uno/module.h"
#include "platform/office/uno/process.h"

namespace office::uno_module {

class UnoDocument;

class UnoBackend : public Backend {
public:
    std::shared_ptr<Document> load(const std::string& url, const NamedValues& options) override;
    void start(const LaunchOptions& options) override;
    bool running() override;
    void stop() override;

    const Converter& converter();
    bool headless() const { return headless_; }

    // The exact name and type of a property, or nullopt; learnt from the
    // first object of each kind and kept.
    struct PropInfo {
        rtl::OUString name;
        css::uno::Type type;
    };
    // `sample` gives an object of the kind; it is asked only the first time.
    std::optional<PropInfo> property_info(Target t, const std::string& any_case,
                                          const std::function<css::uno::Reference<css::uno::XInterface>()>& sample);

    // Turns a UNO failure into office::Error: "не удалось <what>: " and the
    // office's own message; notices a lost connection.
    [[noreturn]] void fail(const std::string& what, const css::uno::Exception& e);
    [[noreturn]] void fail_runtime(const std::string& what, const css::uno::RuntimeException& e, bool disposed = false);

private:
    void start_locked(const LaunchOptions& options);
    void stop_locked();
    // Ends soffice: asked to terminate, awaited, then its guard; with `keep`
    // it runs on for the documents the user looks at.
    void end_office(bool keep);
    // Whether a window of the office is on the screen (a document the
    // program showed and then let go, or one the user opened from it).
    bool shows_a_window_locked();
    // soffice and its guard gone: its temporary folder goes too.
    void discard_process();
    void bootstrap_local(const std::string& program_dir);

    std::mutex mutex_;
    OfficeProcess process_;
    std::atomic<bool> connected_{false};
    bool headless_ = true;
    std::string log_path_;
    std::string temp_dir_;  // TMPDIR of the running soffice, removed after it ends
    std::string pipe_;      // the name soffice accepts the bridge on
    std::string profile_url_;  // its profile folder, as soffice was given it
    css::uno::Reference<css::uno::XComponentContext> local_;
    css::uno::Reference<css::uno::XComponentContext> remote_;
    css::uno::Reference<css::frame::XDesktop2> desktop_;
    std::unique_ptr<Converter> converter_;
    std::vector<std::weak_ptr<UnoDocument>> documents_;

    std::mutex props_mutex_;
    std::map<Target, std::map<std::string, PropInfo>> props_;  // lower-case name -> info
    std::map<Target, bool> props_known_;
};

}  // namespace office::uno_module
