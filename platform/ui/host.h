#pragma once
// The host interface: what the model needs of a windowing system. The Qt
// host (the real program) and the headless host (tests) implement it.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/ui/font.h"
#include "platform/ui/types.h"

namespace ui {

class Form;
class MenuItem;
class PopupMenu;

// Raised by a test host when a scenario is broken: a modal window or box
// with no scripted answer, a script that left its window open, an answer
// that does not fit. The model never turns it into an error box.
class ScriptFailure : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

struct FileDialogRequest {
    bool save = false;
    std::string title;
    std::string filter;  // "Text files|*.txt|All files|*.*"
    int filterIndex = 1;
    std::string initialDir;
    std::string defaultExt;
    std::string fileName;  // in: proposed name; out: the chosen file
    bool overwritePrompt = false;
    bool fileMustExist = false;
};

class Host {
public:
    virtual ~Host() = default;

    // Screen metrics.
    virtual Size screenSize() const = 0;
    virtual int pixelsPerInch() const { return 96; }

    // A monotonic clock in milliseconds; timers are due on it.
    virtual std::int64_t clockMs() const = 0;
    // The earliest timer due time may have changed (Application::nextTimerDue).
    virtual void timersChanged() {}
    // A call was posted from another thread (Application::Post).
    virtual void wake() {}

    // Lifetime of forms, for renderers.
    virtual void formCreated(Form&) {}
    virtual void formDestroyed(Form&) {}

    // Runs the form's modal loop: dispatches input and timers until
    // `form.ModalResult()` is set and `form.tryCloseModal()` returns true.
    virtual void runModal(Form& form) = 0;
    // Runs until Application::Terminate.
    virtual void runMainLoop() = 0;
    // The program ends: every loop returns, modal forms as cancelled, boxes
    // and dialogs as closed without a button; none waits from then on.
    virtual void quit() {}
    // Dispatches what is pending now, then returns.
    virtual void processMessages() = 0;

    // The classic message box; returns the id of the pressed button (IDOK ...).
    virtual int messageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
    // Common dialogs; each returns false when cancelled and then leaves its
    // argument unchanged.
    virtual bool chooseColor(Color& color) = 0;
    virtual bool chooseFont(FontData& font) = 0;
    virtual bool chooseFile(FileDialogRequest& request) = 0;
    virtual bool chooseDirectory(const std::string& title, std::string& directory) = 0;
    virtual bool choosePrinter(std::string& printer, int& copies) = 0;
    // Shows a popup menu at a screen position; returns the chosen item or null.
    virtual MenuItem* popupMenu(PopupMenu& menu, Point screenPos) = 0;

    virtual void beep(int frequency, int ms) = 0;
};

}  // namespace ui
