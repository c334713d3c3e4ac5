/*
 * Runs the single UI application: it owns the forms made at start-up, tracks the active form and
 * those a modal form blocks, and leaves the rest to the host. The host enters through Run,
 * runPosted and fireDueTimers, and the program's code is then called inside guarded, which turns
 * escaping exceptions into a message box. Calls from other threads wait in a list under a mutex.
 * The remaining state has no lock and belongs to the main thread.
 */
#include "platform/ui/application.h"

#include <algorithm>
#include <future>

#include "platform/ui/form.h"
#include "platform/ui/timer.h"

namespace ui {

namespace {
Application* g_app = nullptr;
}

void FormDeleter::operator()(Form* f) const {
    if (!f) return;
    f->runDestroy();
    delete f;
}

Application::Application(Host& host) : host_(host), mainThread_(std::this_thread::get_id()) {
    // Thrown before g_app is touched, so a refused second application leaves the first one
    // registered; its destructor does not run either.
    if (g_app) throw InvalidOperation("приложение уже запущено");
    g_app = this;
}

Application::~Application() {
    destroying_ = true;
    // Last created first, each while the application still runs.
    while (!owned_.empty()) {
        // The form leaves the list before it is deleted, so code run by its destruction never
        // finds it there. The loop tests the list again each time and so also destroys a form
        // added meanwhile.
        FormPtr<Form> f = std::move(owned_.back());
        owned_.pop_back();
        f.reset();
    }
    // Cleared last, because handlers run by dying forms still ask current() whether the
    // application is being destroyed.
    g_app = nullptr;
}

Application& Application::instance() {
    if (!g_app) throw InvalidOperation("приложение не запущено");
    return *g_app;
}

Application* Application::current() { return g_app; }

// ------------------------------------------------------------------ forms

void Application::adoptForm(FormPtr<Form> f) {
    Form& form = *f;
    owned_.push_back(std::move(f));
    finishCreate(form);
    // Set only after OnCreate, so MainForm() is still null inside the first form's OnCreate. If
    // that handler creates another form through CreateForm, the inner one finishes first and
    // becomes the main form.
    if (!mainForm_) mainForm_ = &form;
}

void Application::finishCreate(Form& f) {
    f.created_ = true;
    guarded([&f] {
        if (f.OnCreate) f.OnCreate(f);
    });
    // Reached even when OnCreate threw an ordinary exception, as guarded has shown it by then; a
    // ScriptFailure leaves before this call.
    host_.formCreated(f);
}

void Application::registerForm(Form* f) { forms_.push_back(f); }

// These lists hold plain pointers, so a dying form must be taken out of each one. Dropping its own
// modal entry also releases the forms it blocked.
void Application::unregisterForm(Form* f) {
    std::erase(forms_, f);
    std::erase(activation_, f);
    for (auto& m : modal_) std::erase(m.blocked, f);
    std::erase_if(modal_, [f](const Modal& m) { return m.form == f; });
    if (activeForm_ == f) activeForm_ = nullptr;
    if (mainForm_ == f) mainForm_ = nullptr;
}

std::vector<Form*> Application::modalForms() const {
    std::vector<Form*> v;
    for (const auto& m : modal_) v.push_back(m.form);
    return v;
}

void Application::setActive(Form* f) {
    if (activeForm_ == f) return;
    Form* old = activeForm_;
    // Switched before the old form is told, so its deactivate handler sees the new state and may
    // activate yet another form; the check further down then abandons this activation.
    activeForm_ = f;
    std::erase(activation_, f);
    activation_.push_back(f);
    if (old) old->deactivate();
    if (activeForm_ != f) return;  // a deactivate handler moved the activation on
    f->changed(Prop::Active);
    if (!f->activeControl_) {
        // A window activated with no focused control focuses its first one.
        f->activeControl_ = f->firstInTabOrder();
        if (f->activeControl_) f->changed(Prop::ActiveControl);
    }
    f->runHandler(f->OnActivate);
    f->syncFocus();
}

void Application::formHidden(Form* f) {
    if (activeForm_ != f) return;
    activeForm_ = nullptr;
    f->deactivate();
    // Goes from the most recently active form back. With A, B, C in the list, C hidden and B
    // refusing input, A is activated. The loop must end after setActive, which changes the list
    // being walked.
    for (auto it = activation_.rbegin(); it != activation_.rend(); ++it) {
        Form* g = *it;
        if (g != f && g->Visible() && g->acceptsUserInput()) {
            setActive(g);
            return;
        }
    }
}

bool Application::blocked(const Form* f) const {
    for (const auto& m : modal_)
        if (std::find(m.blocked.begin(), m.blocked.end(), f) != m.blocked.end()) return true;
    return false;
}

// Blocks the forms visible at this moment; one shown later stays usable. With A and B visible,
// modal C blocks both; a modal D opened from C blocks A, B and C, and closing D leaves A and B
// blocked by C.
void Application::pushModal(Form* f) {
    Modal m{f, {}};
    for (Form* g : forms_)
        if (g != f && g->Visible()) m.blocked.push_back(g);
    modal_.push_back(std::move(m));
}

void Application::popModal(Form* f) {
    std::erase_if(modal_, [f](const Modal& m) { return m.form == f; });
}

// ------------------------------------------------------------------ running

void Application::Run() {
    if (mainForm_ && showMainForm_ && !terminated_) guarded([this] { mainForm_->Show(); });
    // Tested again because showing the main form may itself call Terminate.
    if (!terminated_) host_.runMainLoop();
}

void Application::Terminate() {
    terminated_ = true;
    host_.quit();
}

void Application::ProcessMessages() { host_.processMessages(); }

int Application::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    return host_.messageBox(text, caption, flags);
}

std::string Application::ExceptionMessage(const std::exception& e) const {
    std::string msg = ExceptionText ? ExceptionText(e) : std::string();
    return msg.empty() ? std::string(e.what()) : msg;
}

void Application::ShowException(const std::exception& e) {
    std::string msg = ExceptionMessage(e);
    // The framework ends the text with a full stop unless it ends in
    // punctuation already.
    if (!msg.empty() && static_cast<unsigned char>(msg.back()) > '.') msg += '.';
    MessageBox(msg, title_, MB_OK | MB_ICONSTOP);
}

void Application::guarded(const std::function<void()>& f) {
    try {
        f();
    } catch (const ScriptFailure&) {
        // Stands first so that the broader clauses below cannot swallow a ScriptFailure.
        throw;
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowException(std::runtime_error(kUnknownErrorText));
    }
}

// ------------------------------------------------------------------ posted calls

void Application::Post(std::function<void()> f) {
    {
        // The lock covers only the insertion; the host is woken with the mutex free and can
        // collect the call at once.
        std::lock_guard<std::mutex> lock(postMutex_);
        posted_.push_back(std::move(f));
    }
    host_.wake();
}

void Application::Synchronize(std::function<void()> f) {
    if (isMainThread()) {
        f();
        return;
    }
    // Shared because std::function needs a copyable callable and a promise can only be moved. An
    // exception from f travels through it to the waiting thread instead of the error box.
    auto done = std::make_shared<std::promise<void>>();
    auto result = done->get_future();
    Post([f = std::move(f), done] {
        try {
            f();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    result.get();
}

bool Application::runPosted() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(postMutex_);
        // Taking the whole list lets the calls run without the lock, so they may Post again; such
        // calls wait for the next runPosted.
        batch.swap(posted_);
    }
    for (auto& f : batch) guarded(f);
    return !batch.empty();
}

// ------------------------------------------------------------------ timers

void Application::schedule(Timer* t, std::int64_t due) {
    // A timer has at most one entry, so scheduling it again replaces the old due time.
    std::erase_if(timers_, [t](const TimerEntry& e) { return e.timer == t; });
    timers_.push_back({t, due, timerSeq_++});
    t->due_ = due;
    host_.timersChanged();
}

void Application::cancel(Timer* t) {
    auto n = std::erase_if(timers_, [t](const TimerEntry& e) { return e.timer == t; });
    t->due_ = -1;
    if (n) host_.timersChanged();
}

std::optional<std::int64_t> Application::nextTimerDue() const {
    std::optional<std::int64_t> best;
    for (const auto& e : timers_)
        if (!best || e.due < *best) best = e.due;
    return best;
}

void Application::fireDueTimers(std::int64_t nowMs) {
    // The earliest entry is searched for afresh each round, since a handler may start or stop
    // timers.
    for (;;) {
        auto it = std::min_element(timers_.begin(), timers_.end(), [](const TimerEntry& a, const TimerEntry& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        if (it == timers_.end() || it->due > nowMs) break;
        TimerEntry e = *it;
        timers_.erase(it);
        Timer* t = e.timer;
        t->due_ = -1;
        // Re-armed before the handler runs, so the handler may stop or
        // restart it; ticks missed by a late host are not made up.
        if (t->enabled_ && t->interval_ > 0) {
            // Due at 1000 with interval 100: at 1050 the next tick is 1100; at 1350 that has
            // passed too, so it becomes 1450. The new time is past nowMs, so re-arming cannot fire
            // the timer twice in one call.
            std::int64_t next = e.due + t->interval_;
            if (next <= nowMs) next = nowMs + t->interval_;
            timers_.push_back({t, next, timerSeq_++});
            t->due_ = next;
        }
        guarded([t] { t->fire(); });
    }
    host_.timersChanged();
}

// ------------------------------------------------------------------ shortcuts

void Beep(int frequency, int ms) { Application::instance().host().beep(frequency, ms); }

void ShowMessage(const std::string& text) {
    Application& a = Application::instance();
    a.MessageBox(text, a.Title(), MB_OK);
}

void ShowMessage(const std::exception& e) { ShowMessage(Application::instance().ExceptionMessage(e)); }

}  // namespace ui
