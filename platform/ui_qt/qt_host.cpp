/*
 * Runs the application model on top of Qt. The constructor prepares QApplication, font, palette
 * and translation, then installs process-wide hooks and signal handlers; the destructor withdraws
 * these before it frees the objects they use. Qt's events enter the model through run(), which
 * turns exceptions into a message, while calls from other threads arrive as queued calls through
 * the shared Waker. One single-shot timer, set for the nearest due time, serves the model's
 * timers. quit() sets a flag that ends open loops and dialogs as cancelled and makes later ones
 * return at once.
 */
#include "platform/ui_qt/qt_host.h"

#include <QAbstractNativeEventFilter>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/automation/pump.h"
#include "platform/shell/shell.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "platform/ui_qt/stale_focus.h"
#include "platform/ui_qt/beep.h"
#include "platform/ui_qt/convert.h"
#include "platform/ui_qt/views.h"

namespace uiqt {

// Looks at the environment alone and opens no connection. A variable that is set but empty counts
// as absent, so DISPLAY="" with the other two unset gives false.
bool displayAvailable() {
    for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* s = std::getenv(v);
        if (s && *s) return true;
    }
    return false;
}

namespace {

// Needs a running QApplication, as font lookups do. A family passes when Qt resolves it to itself
// and its raw font has glyphs for the sample letters.
bool drawsCyrillic(const QString& family) {
    QFont f(family);
    // Qt silently substitutes another family for a missing one, so without this comparison the
    // test below would judge the substitute's glyphs.
    if (QFontInfo(f).family().compare(family, Qt::CaseInsensitive) != 0) return false;
    QRawFont raw = QRawFont::fromFont(f);
    if (!raw.isValid()) return false;
    // Ё and і lie outside the contiguous А to я block of Unicode, so a font that covers just that
    // block is refused.
    for (char32_t c : {U'Ж', U'щ', U'Ё', U'і'})
        if (!raw.supportsCharacter(c)) return false;
    return true;
}

// The classic colour scheme, so system colours mean the same everywhere.
QPalette classicPalette() {
    QPalette p;
    auto set = [&](QPalette::ColorRole r, ui::Color c) { p.setColor(r, qcolor(c)); };
    set(QPalette::Window, ui::clBtnFace);
    set(QPalette::Button, ui::clBtnFace);
    set(QPalette::Base, ui::clWindow);
    set(QPalette::AlternateBase, ui::clBtnFace);
    set(QPalette::WindowText, ui::clWindowText);
    set(QPalette::Text, ui::clWindowText);
    set(QPalette::ButtonText, ui::clBtnText);
    set(QPalette::Highlight, ui::clHighlight);
    set(QPalette::HighlightedText, ui::clHighlightText);
    set(QPalette::ToolTipBase, ui::clInfoBk);
    set(QPalette::ToolTipText, ui::clInfoText);
    set(QPalette::Light, ui::clBtnHighlight);
    set(QPalette::Mid, ui::clBtnShadow);
    set(QPalette::Dark, ui::clBtnShadow);
    set(QPalette::Shadow, ui::cl3DDkShadow);
    // Setting a role without a group fills all groups, so the grey for disabled text has to come
    // after the calls above or they would overwrite it.
    for (auto r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, r, qcolor(ui::clGrayText));
    return p;
}

// Calls that other threads post reach the main thread through this: the
// target stays valid until the host withdraws it.
struct Waker {
    // Held while a call is being queued, so the host can't withdraw and destroy the target between
    // the null check and invokeMethod.
    std::mutex mutex;
    QObject* target = nullptr;
    // Usable from any thread. The function is queued even when the caller is on the target's own
    // thread, and is dropped without notice once the target is withdrawn.
    void call(std::function<void()> f) {
        std::lock_guard lock(mutex);
        if (target) QMetaObject::invokeMethod(target, std::move(f), Qt::QueuedConnection);
    }
};

// SIGTERM, SIGINT and SIGHUP end the program as closing its main window
// does: the handler only writes to a socket, the Qt loop reads it and asks
// the application to terminate. Installed before the database is opened,
// so the embedded engine's own handler chains to it instead of leaving a
// running program with its connection shut down.
// A handler the program put in place before the host (its bounded end's,
// which wakes the watchdog) is called too: a signal that comes while the
// host holds the signals, before the program takes them back, still ends
// the program within its bound.
int g_signalPipe[2] = {-1, -1};
// The order is shared: g_chainedActions and Impl::savedActions keep the action of the signal at
// the same index.
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction g_chainedActions[std::size(kEndSignals)] = {};

// Runs in signal context, where few calls are allowed; write() is one of them. The byte's value
// carries nothing, its arrival is the message.
void onEndSignal(int sig) {
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
    for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
        const struct sigaction& before = g_chainedActions[i];
        // A handler installed with SA_SIGINFO takes three arguments and can't be called through
        // sa_handler, so it is passed over.
        if (kEndSignals[i] != sig || (before.sa_flags & SA_SIGINFO)) continue;
        // SIG_DFL and SIG_IGN are markers, not functions to call, and chaining to this handler
        // itself would recurse without end.
        if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN && before.sa_handler != onEndSignal)
            before.sa_handler(sig);
    }
}

}  // namespace

// Gives the preferred family if it can draw the sample letters, otherwise the first installed
// family that can, with a note on stderr. Throws when there is none, which also makes the QtHost
// constructor fail.
std::string checkCyrillicFont() {
    if (drawsCyrillic(QLatin1String(kSansFamily))) return kSansFamily;
    for (const QString& fam : QFontDatabase::families(QFontDatabase::Cyrillic)) {
        if (!drawsCyrillic(fam)) continue;
        std::fprintf(stderr, "vorlanto: font \"%s\" is not installed, the windows use \"%s\" instead\n", kSansFamily,
                     fam.toUtf8().constData());
        return str(fam);
    }
    throw std::runtime_error(
        "No installed font has Cyrillic letters, so the windows cannot show their texts "
        "(install the package fonts-dejavu-core)");
}

// State of the host. Impl's members are torn down explicitly in ~QtHost, because their order of
// destruction matters.
struct QtHost::Impl {
    explicit Impl(QtHost& h) : host(h) {}

    QtHost& host;
    // Empty when a QApplication already existed; the host then uses that one and leaves it alive.
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QTranslator> translator;
    // True when the translation was loaded and installed, so the destructor knows whether there is
    // one to remove.
    bool translated = false;
    std::string family;
    QFont baseFont;
    // Time base of the model's timers: due times are compared with this clock's elapsed
    // milliseconds, not with the time of day.
    QElapsedTimer clock;
    // Receiver of the queued calls and of the timer's signal. Destroying it discards calls still
    // waiting, which is why those calls may capture the host.
    std::unique_ptr<QObject> dispatch;
    std::unique_ptr<QTimer> timer;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<QAbstractNativeEventFilter> staleFocus;
    // Shared, because the wake hook and the beeper's callback hold copies: they can still call it
    // after the host is gone and find no target.
    std::shared_ptr<Waker> waker = std::make_shared<Waker>();
    std::unique_ptr<Beeper> beeper;
    // Loops living on the stacks of running runModal calls, innermost last. Nested calls return in
    // reverse order, so push and pop stay matched.
    std::vector<QEventLoop*> modalLoops;
    bool inMainLoop = false;
    // Set by quit() and not cleared again: from then on loops and dialogs refuse to start.
    bool quitting = false;
    std::unique_ptr<QSocketNotifier> endSignals;
    // What was installed before the host took the signals, put back by releaseEndSignals.
    struct sigaction savedActions[std::size(kEndSignals)] = {};

    // Message boxes, the common dialogs and menus are no windows of the
    // model: they take the main window's font (scaled as every window), so
    // that they read as the window they come from.
    void useDialogFont() {
        ui::Application* a = ui::Application::current();
        ui::Form* main = a ? a->MainForm() : nullptr;
        QFont f = main ? qfont(main->Font().data()) : baseFont;
        // Changing the application font makes Qt notify widgets, so an unchanged font is not set
        // again.
        if (QApplication::font() != f) QApplication::setFont(f);
    }

    // The socket pair is global, so one host at a time owns the signals and a second one leaves
    // them alone. If the pair can't be made, the earlier handlers stay in place.
    void catchEndSignals() {
        if (g_signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return;
        endSignals = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(endSignals.get(), &QSocketNotifier::activated, [this] {
            char c;
            // Takes one byte per activation. The notifier fires again while bytes remain, so two
            // signals lead to two Terminate calls.
            [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &c, 1);
            if (ui::Application* a = ui::Application::current()) host.run([a] { a->Terminate(); });
        });
        struct sigaction sa = {};
        sa.sa_handler = onEndSignal;
        sigemptyset(&sa.sa_mask);
        // System calls interrupted by one of these signals are resumed where the system allows it,
        // instead of failing with EINTR.
        sa.sa_flags = SA_RESTART;
        // The old action is first read without changing it. The chained entry is thus filled in
        // before our handler can run and look at it.
        for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
            ::sigaction(kEndSignals[i], nullptr, &g_chainedActions[i]);
            ::sigaction(kEndSignals[i], &sa, &savedActions[i]);
        }
    }

    // The handlers go back before the sockets close, so a late signal doesn't write to a closed
    // descriptor. Does nothing in a host that caught no signals.
    void releaseEndSignals() {
        if (!endSignals) return;
        for (std::size_t i = 0; i < std::size(kEndSignals); ++i) ::sigaction(kEndSignals[i], &savedActions[i], nullptr);
        endSignals.reset();
        for (int& fd : g_signalPipe) {
            ::close(fd);
            // Minus one marks the pair as free, which lets a later host catch the signals again.
            fd = -1;
        }
    }

    // Sets the single timer for the nearest due time, or stops it when nothing is due. With a due
    // time of 5000 and the clock at 4700 it waits 300 ms; at 5100 the wait is 0 and it fires on
    // the next pass of the loop.
    void rearm() {
        ui::Application* a = ui::Application::current();
        auto due = a ? a->nextTimerDue() : std::nullopt;
        if (!due) {
            timer->stop();
            return;
        }
        std::int64_t wait = std::max<std::int64_t>(0, *due - clock.elapsed());
        // QTimer takes an int. A longer wait is cut to INT_MAX ms, about 24 days; the timer then
        // fires early, finds nothing due and is armed for the rest.
        timer->start(static_cast<int>(std::min<std::int64_t>(wait, INT_MAX)));
    }

    // run() keeps exceptions in, so the timer is armed again even after a callback has failed.
    void fireTimers() {
        if (ui::Application* a = ui::Application::current()) host.run([&] { a->fireDueTimers(clock.elapsed()); });
        rearm();
    }
};

QtHost::QtHost(int& argc, char** argv) : d_(std::make_unique<Impl>(*this)) {
    if (!QApplication::instance()) d_->app = std::make_unique<QApplication>(argc, argv);
    // A closed or hidden last window must not end the Qt loop by itself: the model decides,
    // through quit().
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(classicPalette());

    // Comes after QApplication, since font queries need it, and before any window takes the
    // default font.
    d_->family = checkCyrillicFont();
    QFont base(qs(d_->family));
    base.setPixelSize(12);
    QApplication::setFont(base);
    d_->baseFont = base;
    setUiFamily(qs(d_->family));

    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    d_->translator = std::make_unique<QTranslator>();
    d_->translated =
        d_->translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (d_->translated)
        QCoreApplication::installTranslator(d_->translator.get());
    else
        std::fprintf(stderr,
                     "vorlanto: Qt's Russian translation (qtbase_ru.qm, package qt6-translations-l10n) is missing: "
                     "dialog buttons show English texts\n");

    d_->clock.start();
    d_->dispatch = std::make_unique<QObject>();
    d_->timer = std::make_unique<QTimer>();
    d_->timer->setSingleShot(true);
    d_->timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(d_->timer.get(), &QTimer::timeout, d_->dispatch.get(), [this] { d_->fireTimers(); });
    d_->renderer = std::make_unique<Renderer>(*this);

    d_->waker->target = d_->dispatch.get();
    // The automation layer queues events of objects made on this thread;
    // a post wakes the Qt loop, which runs them.
    automation::attach_thread();
    // Captures the waker and not the host, so a post from another thread during teardown touches
    // nothing that is being destroyed.
    automation::set_wake_hook([w = d_->waker] { w->call([] { automation::process_messages(); }); });
    d_->beeper = std::make_unique<Beeper>([w = d_->waker] { w->call([] { QApplication::beep(); }); });
    // This handler does capture the host, so the destructor has to clear it before the beeper
    // goes.
    shell::set_beep_handler([this](int f, int ms) { d_->beeper->play(f, ms); });
    d_->catchEndSignals();
    d_->staleFocus = makeStaleFocusFilter();
    if (d_->staleFocus) QCoreApplication::instance()->installNativeEventFilter(d_->staleFocus.get());
}

// Cuts the ways in first (event filter, signals, hooks, waker), then frees the objects behind
// them, with QApplication last.
QtHost::~QtHost() {
    if (d_->staleFocus && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(d_->staleFocus.get());
    d_->releaseEndSignals();
    shell::set_beep_handler({});
    automation::set_wake_hook({});
    {
        // Once this block is left no thread can queue another call; those already queued die with
        // the dispatch object below.
        std::lock_guard lock(d_->waker->mutex);
        d_->waker->target = nullptr;
    }
    d_->beeper.reset();
    // Widgets and timers must not outlive QApplication, so they go while it still exists.
    d_->renderer.reset();
    d_->timer.reset();
    d_->dispatch.reset();
    if (d_->translated) QCoreApplication::removeTranslator(d_->translator.get());
    d_->translator.reset();
    d_->app.reset();
}

std::string QtHost::uiFontFamily() const { return d_->family; }
bool QtHost::translated() const { return d_->translated; }

// May build the whole form as a side effect. Gives null when the control has no view even then, or
// has none and belongs to no form.
QWidget* QtHost::widgetOf(const ui::Control& c) const {
    ControlView* v = d_->renderer->viewOf(&c);
    // A window not shown yet gets its widgets when they are asked for.
    if (!v && c.form()) {
        d_->renderer->materialize(*c.form());
        v = d_->renderer->viewOf(&c);
    }
    return v ? v->widget() : nullptr;
}

// Asks without building anything, unlike widgetOf.
bool QtHost::built(const ui::Form& f) const { return d_->renderer->viewOf(&f) != nullptr; }

// Climbs from the widget through its parents to the nearest one with a view, so an inner part,
// such as a scroll area's viewport, leads to its control. Null when no ancestor has a view.
ui::Control* QtHost::controlOf(const QWidget* w) const {
    for (; w; w = w->parentWidget())
        if (ControlView* v = d_->renderer->viewOfWidget(w)) return &v->control();
    return nullptr;
}

// The barrier between Qt and the model: exceptions must not travel through Qt's event loop.
// Whatever f throws is reported here, and the caller carries on as if f had returned.
void QtHost::run(const std::function<void()>& f) {
    auto report = [](const std::exception& e) {
        ui::Application* a = ui::Application::current();
        // Showing the message may itself throw; the original error then goes to stderr, as it does
        // when there is no application.
        try {
            if (a) {
                a->ShowException(e);
                return;
            }
        } catch (...) {
        }
        std::fprintf(stderr, "vorlanto: %s\n", e.what());
    };
    try {
        f();
    } catch (const std::exception& e) {
        report(e);
    } catch (...) {
        report(std::runtime_error(ui::Application::kUnknownErrorText));
    }
}

// ------------------------------------------------------------------ screen, clock, timers, posts

ui::Size QtHost::screenSize() const {
    // Without a screen a fixed size is given, so layout code still has something to divide.
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return {1024, 768};
    return {s->size().width(), s->size().height()};
}

std::int64_t QtHost::clockMs() const { return d_->clock.elapsed(); }

void QtHost::timersChanged() { d_->rearm(); }

// May be called from any thread. The posted calls run later on the host's thread, inside run().
void QtHost::wake() {
    d_->waker->call([this] {
        if (ui::Application* a = ui::Application::current()) run([a] { a->runPosted(); });
    });
}

// ------------------------------------------------------------------ forms and loops

void QtHost::formCreated(ui::Form& f) { d_->renderer->formCreated(f); }
void QtHost::formDestroyed(ui::Form& f) { d_->renderer->formDestroyed(f); }

// Blocks in a nested loop until the form has a result and agrees to close. Setting the result
// doesn't end the loop directly: the observer queues a check, and the check asks the form.
void QtHost::runModal(ui::Form& form) {
    QEventLoop loop;
    auto check = [&] {
        // The result may have been taken back between the queuing and this call; the window then
        // stays open.
        if (form.ModalResult() == ui::mrNone) return;
        bool done = false;
        // If the form refuses, or its close handler throws, done stays false and the loop goes on.
        run([&] { done = form.tryCloseModal(); });
        if (done) loop.quit();
    };
    // Queued calls for `guard` die with it, so none outlives this loop.
    QObject guard;
    int id = form.observe([&](ui::Object&, ui::Prop p) {
        // The handler that set the result finishes first, as in the classic loop.
        if (p == ui::Prop::ModalResult && form.ModalResult() != ui::mrNone)
            QMetaObject::invokeMethod(&guard, check, Qt::QueuedConnection);
    });
    // A result set before the observer was attached would go unnoticed. The check is queued
    // because quitting a loop that isn't running yet has no effect.
    if (form.ModalResult() != ui::mrNone) QMetaObject::invokeMethod(&guard, check, Qt::QueuedConnection);
    d_->modalLoops.push_back(&loop);
    if (!d_->quitting) loop.exec(QEventLoop::DialogExec);
    d_->modalLoops.pop_back();
    // The observer refers to locals of this call, so it must be gone before they are.
    form.unobserve(id);
    // The program is ending: the window closes as cancelled.
    if (d_->quitting && form.ModalResult() == ui::mrNone) form.ModalResult(ui::mrCancel);
}

// Returns at once if quit() came first, for instance during start-up; exec() would otherwise wait
// for an exit already asked for.
void QtHost::runMainLoop() {
    if (d_->quitting) return;
    d_->inMainLoop = true;
    QApplication::exec();
    d_->inMainLoop = false;
}

// Safe to repeat in effect: the flag stays set. It comes first, so code that runs while the loops
// unwind already sees the program as ending.
void QtHost::quit() {
    d_->quitting = true;
    for (QEventLoop* l : d_->modalLoops) l->exit(0);
    // Message boxes, the common dialogs and menus run loops of their own:
    // they close as cancelled, and none opens from now on (see each).
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->done(QDialog::Rejected);
        else if (auto* menu = qobject_cast<QMenu*>(w))
            menu->close();
    }
    // Only a running main loop may be told: Qt's exit also ends every
    // loop started later until the main loop returns.
    if (d_->inMainLoop) QCoreApplication::exit(0);
}

// For code that is busy and wants events handled meanwhile. Posted calls and timers run in
// separate run() calls, so a failure in the first doesn't hold up the second.
void QtHost::processMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (ui::Application* a = ui::Application::current()) {
        run([a] { a->runPosted(); });
        run([&] { a->fireDueTimers(d_->clock.elapsed()); });
    }
    automation::process_messages();
}

// ------------------------------------------------------------------ message boxes and dialogs

int QtHost::messageBox(const std::string& text, const std::string& caption, unsigned flags) {
    using SB = QMessageBox::StandardButton;
    // The order matters twice: the default-button flag counts along it, and the first entry is the
    // fallback answer.
    std::vector<std::pair<SB, int>> buttons;
    switch (flags & ui::MB_TYPEMASK) {
        case ui::MB_OKCANCEL: buttons = {{SB::Ok, ui::IDOK}, {SB::Cancel, ui::IDCANCEL}}; break;
        case ui::MB_ABORTRETRYIGNORE:
            buttons = {{SB::Abort, ui::IDABORT}, {SB::Retry, ui::IDRETRY}, {SB::Ignore, ui::IDIGNORE}};
            break;
        case ui::MB_YESNOCANCEL: buttons = {{SB::Yes, ui::IDYES}, {SB::No, ui::IDNO}, {SB::Cancel, ui::IDCANCEL}}; break;
        case ui::MB_YESNO: buttons = {{SB::Yes, ui::IDYES}, {SB::No, ui::IDNO}}; break;
        case ui::MB_RETRYCANCEL: buttons = {{SB::Retry, ui::IDRETRY}, {SB::Cancel, ui::IDCANCEL}}; break;
        default: buttons = {{SB::Ok, ui::IDOK}}; break;
    }
    // Closed without a button (the program is ending): the box's way out.
    auto wayOut = [&] {
        for (auto [sb, id] : buttons)
            if (id == ui::IDCANCEL || id == ui::IDNO) return id;
        // With OK alone this is IDOK, with Abort, Retry, Ignore it is IDABORT.
        return buttons.front().second;
    };
    if (d_->quitting) return wayOut();
    d_->useDialogFont();
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (flags & ui::MB_ICONMASK) {
        case ui::MB_ICONSTOP: icon = QMessageBox::Critical; break;
        case ui::MB_ICONQUESTION: icon = QMessageBox::Question; break;
        case ui::MB_ICONWARNING: icon = QMessageBox::Warning; break;
        case ui::MB_ICONINFORMATION: icon = QMessageBox::Information; break;
        default: break;
    }
    QMessageBox box(icon, qs(caption), qs(text), QMessageBox::NoButton, d_->renderer->dialogParent());
    // Otherwise Qt may take text containing tags for rich text and swallow part of it.
    box.setTextFormat(Qt::PlainText);
    if (flags & (ui::MB_TOPMOST | ui::MB_SYSTEMMODAL)) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    std::map<QAbstractButton*, int> ids;
    std::vector<QAbstractButton*> order;
    for (auto [sb, id] : buttons) {
        QAbstractButton* b = box.addButton(sb);
        ids[b] = id;
        order.push_back(b);
        // Escape and the window's close button answer with Cancel, or with the sole button where
        // there is no choice.
        if (id == ui::IDCANCEL || buttons.size() == 1) box.setEscapeButton(b);
    }
    // The masked bits hold a zero-based index: 0x100 shifted by 8 gives 1, the second button. An
    // index past the last button is ignored and Qt picks the default.
    std::size_t def = (flags & ui::MB_DEFMASK) >> 8;
    if (def < order.size()) box.setDefaultButton(static_cast<QPushButton*>(order[def]));
    box.exec();
    // When quit() closes the box no known button was clicked, so the lookup fails and the way out
    // is returned.
    auto it = ids.find(box.clickedButton());
    return it != ids.end() ? it->second : wayOut();
}

bool QtHost::chooseColor(ui::Color& color) {
    if (d_->quitting) return false;
    d_->useDialogFont();
    QColor c = QColorDialog::getColor(qcolor(color), d_->renderer->dialogParent(), QString(),
                                      QColorDialog::DontUseNativeDialog);
    // An invalid colour is how Qt reports a cancelled dialog; the caller's colour is left
    // untouched.
    if (!c.isValid()) return false;
    color = modelColor(c);
    return true;
}

bool QtHost::chooseFont(ui::FontData& font) {
    if (d_->quitting) return false;
    d_->useDialogFont();
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, qfont(font), d_->renderer->dialogParent(), QString(),
                                   QFontDialog::DontUseNativeDialog);
    if (!ok) return false;
    font = modelFont(f, font);
    return true;
}

// Writes the chosen name back on acceptance; on cancel the request is unchanged and false is
// returned.
bool QtHost::chooseFile(ui::FileDialogRequest& r) {
    if (d_->quitting) return false;
    d_->useDialogFont();
    QFileDialog dlg(d_->renderer->dialogParent(), qs(r.title), qs(r.initialDir));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving has to allow names that don't exist yet, so fileMustExist counts for opening alone.
    dlg.setFileMode(!r.save && r.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (r.save && !r.overwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    // "Text files|*.txt|All files|*.*" -> "Text files (*.txt)", "All files (*.*)"
    QStringList parts = qs(r.filter).split(QLatin1Char('|'));
    QStringList filters;
    // Takes description and pattern in pairs; a last description without a pattern is dropped.
    // "Images|*.png;*.jpg" becomes "Images (*.png *.jpg)", as Qt separates patterns by spaces.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                       QLatin1Char(')');
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // filterIndex counts from 1, so 2 selects filters[1]. Zero or a number past the end leaves
        // Qt's own choice.
        if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) dlg.selectNameFilter(filters[r.filterIndex - 1]);
    }
    if (!r.defaultExt.empty()) dlg.setDefaultSuffix(qs(r.defaultExt));
    if (!r.fileName.empty()) dlg.selectFile(qs(r.fileName));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    r.fileName = str(dlg.selectedFiles().front());
    return true;
}

bool QtHost::chooseDirectory(const std::string& title, std::string& directory) {
    if (d_->quitting) return false;
    d_->useDialogFont();
    QString d = QFileDialog::getExistingDirectory(d_->renderer->dialogParent(), qs(title), qs(directory),
                                                  QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (d.isEmpty()) return false;
    directory = str(d);
    return true;
}

bool QtHost::choosePrinter(std::string& printer, int& copies) {
    if (d_->quitting) return false;
    d_->useDialogFont();
    QPrinter p;
    if (!printer.empty()) p.setPrinterName(qs(printer));
    // A count of zero or less is raised to 1 before the dialog shows it.
    p.setCopyCount(std::max(1, copies));
    QPrintDialog dlg(&p, d_->renderer->dialogParent());
    if (dlg.exec() != QDialog::Accepted) return false;
    printer = str(p.printerName());
    copies = p.copyCount();
    return true;
}

namespace {

// Fills one menu level and calls itself for submenus. The map gets the plain items of all levels,
// so one lookup serves the whole tree; separators and submenu titles aren't in it.
void fillMenu(QMenu& m, const std::vector<ui::MenuItem*>& items, std::map<QAction*, ui::MenuItem*>& actions) {
    for (ui::MenuItem* it : items) {
        if (!it->Visible()) continue;
        if (it->Caption() == "-") {
            m.addSeparator();
            continue;
        }
        if (!it->Items().empty()) {
            QMenu* sub = m.addMenu(qs(it->Caption()));
            sub->setEnabled(it->Enabled());
            fillMenu(*sub, it->Items(), actions);
            continue;
        }
        QAction* a = m.addAction(qs(it->Caption()));
        a->setEnabled(it->Enabled());
        // An item that is checked but lacks AutoCheck must be checkable too, or Qt would not draw
        // its mark.
        a->setCheckable(it->Checked() || it->AutoCheck());
        a->setChecked(it->Checked());
        if (it->Default()) {
            QFont f = a->font();
            f.setBold(true);
            a->setFont(f);
        }
        actions[a] = it;
    }
}

}  // namespace

// Shows the menu and waits. The chosen item is handed back, not executed here.
ui::MenuItem* QtHost::popupMenu(ui::PopupMenu& menu, ui::Point screenPos) {
    if (d_->quitting) return nullptr;
    d_->useDialogFont();
    QMenu m(d_->renderer->dialogParent());
    std::map<QAction*, ui::MenuItem*> actions;
    fillMenu(m, menu.Items(), actions);
    QAction* chosen = m.exec(QPoint(screenPos.x, screenPos.y));
    // A dismissed menu gives a null action, which is not in the map, so the result is null.
    auto it = actions.find(chosen);
    return it == actions.end() ? nullptr : it->second;
}

void QtHost::beep(int frequency, int ms) { d_->beeper->play(frequency, ms); }

}  // namespace uiqt
