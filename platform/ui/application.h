#pragma once
// Application: the forms in creation order, the active and modal forms, the
// timers, calls posted from other threads, message boxes and the host.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/host.h"

namespace ui {

class Form;
class Timer;

// Deletes a form after running its OnDestroy and telling the host, while
// the whole form still exists.
struct FormDeleter {
    void operator()(Form* f) const;
};
template <class T>
using FormPtr = std::unique_ptr<T, FormDeleter>;

class Application {
public:
    // One application at a time; it uses `host` for everything it cannot do
    // itself. Destroying it destroys the forms it created, last first.
    explicit Application(Host& host);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The running application; throws InvalidOperation when there is none.
    static Application& instance();
    static Application* current();
    Host& host() const { return host_; }

    // Creates a program window the way start-up does: constructs it, stores
    // it in `ref` (the global instance), runs its OnCreate (a failure there
    // is shown in the error box and creation goes on), tells the host. The
    // first form created this way is the main form.
    template <class T>
    T& CreateForm(T*& ref) {
        FormPtr<Form> f(new T());
        ref = static_cast<T*>(f.get());
        adoptForm(std::move(f));
        return *ref;
    }
    // Creates a window that its caller owns (windows made when opened).
    template <class T, class... A>
    static FormPtr<T> create(A&&... a) {
        FormPtr<T> f(new T(std::forward<A>(a)...));
        instance().finishCreate(*f);
        return f;
    }

    // Every existing form, in creation order.
    const std::vector<Form*>& Forms() const { return forms_; }
    Form* MainForm() const { return mainForm_; }
    Form* ActiveForm() const { return activeForm_; }
    // The modal forms now running, innermost last.
    std::vector<Form*> modalForms() const;

    const std::string& Title() const { return title_; }
    void Title(const std::string& t) { title_ = t; }
    bool ShowMainForm() const { return showMainForm_; }
    void ShowMainForm(bool v) { showMainForm_ = v; }

    Size screenSize() const { return host_.screenSize(); }
    int ScreenWidth() const { return screenSize().width; }
    int ScreenHeight() const { return screenSize().height; }

    // Shows the main form and runs the message loop until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // True while the application destroys its forms: controls going away
    // run no show, hide, enter or exit handlers then (those would read
    // controls already destroyed), as the classic framework's destroying
    // state did. OnDestroy still runs.
    bool Destroying() const { return destroying_; }
    void ProcessMessages();

    // The classic message box: returns the id of the pressed button.
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags);
    // The framework's error box for an exception escaping a handler: the
    // message (with a full stop added when it ends in a letter or digit),
    // the application title, OK and the stop icon.
    void ShowException(const std::exception& e);
    // What the error box says of a thrown value that is no std::exception.
    static constexpr const char* kUnknownErrorText = "Неизвестная ошибка";
    // What the user reads of an exception: ExceptionText's text, else its own.
    std::string ExceptionMessage(const std::exception& e) const;
    // The text the error box shows for an exception, when the program has a
    // clearer one for its user than what() (empty: what() is shown).
    std::function<std::string(const std::exception&)> ExceptionText;
    // Runs `f`; an exception escaping it goes to ShowException (a
    // ScriptFailure passes through). Used for everything the host starts.
    void guarded(const std::function<void()>& f);

    // Calls from other threads, run on the main thread by the host.
    void Post(std::function<void()> f);
    // Runs `f` on the main thread and waits for it (directly when called there).
    void Synchronize(std::function<void()> f);
    // Host side: runs the posted calls; true when there were any.
    bool runPosted();
    bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }

    // Timers (host side): the earliest due time, and firing what is due.
    std::optional<std::int64_t> nextTimerDue() const;
    // Fires every timer due at or before `nowMs`, earliest first (ties in
    // the order they were started), each once.
    void fireDueTimers(std::int64_t nowMs);
    std::int64_t clockMs() const { return host_.clockMs(); }

private:
    friend class Form;
    friend class Timer;

    void adoptForm(FormPtr<Form> f);
    void finishCreate(Form& f);
    void registerForm(Form* f);
    void unregisterForm(Form* f);
    void setActive(Form* f);
    void formHidden(Form* f);
    bool blocked(const Form* f) const;
    void pushModal(Form* f);
    void popModal(Form* f);

    void schedule(Timer* t, std::int64_t due);
    void cancel(Timer* t);

    struct Modal {
        Form* form;
        std::vector<Form*> blocked;
    };
    struct TimerEntry {
        Timer* timer;
        std::int64_t due;
        std::uint64_t seq;
    };

    Host& host_;
    std::thread::id mainThread_;
    std::vector<Form*> forms_;
    std::vector<FormPtr<Form>> owned_;
    Form* mainForm_ = nullptr;
    Form* activeForm_ = nullptr;
    std::vector<Form*> activation_;  // most recently active last
    std::vector<Modal> modal_;
    std::vector<TimerEntry> timers_;
    std::uint64_t timerSeq_ = 0;
    std::string title_;
    bool showMainForm_ = true;
    bool terminated_ = false;
    bool destroying_ = false;
    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
};

// Shortcuts to the running application's host.
void Beep(int frequency, int ms);
// The classic ShowMessage: the text in a box with the application title and OK.
void ShowMessage(const std::string& text);
// The same for what went wrong, in the user's words (ExceptionMessage).
void ShowMessage(const std::exception& e);

}  // namespace ui
