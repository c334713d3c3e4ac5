#pragma once
// The Qt 6 Widgets host of the window model: the real program's windows.
//
// Every form becomes a top-level window and every control a widget placed
// by its geometry. The model stays the truth: its changes reach the widgets
// at once through the objects' observers, and the user's input goes in
// through the controls' `user...` members, which apply the model's event
// rules (so a disabled control or a window blocked by a modal one refuses
// it). Modal forms run a nested event loop; message boxes and the common
// dialogs are Qt dialogs with Qt's Russian standard button texts; the
// model's timers run on one Qt timer; calls posted from other threads (the
// model's and the automation layer's queues) wake the Qt loop.
//
//   uiqt::QtHost host(argc, argv);   // throws when no font draws Cyrillic
//   ui::Application app(host);
//   ... app.CreateForm(Form_Main); ... app.Run();
//
// This header names no Qt type beyond a forward declaration, so the program
// entry can create the host without including Qt.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/host.h"

class QWidget;

namespace ui {
class Control;
}

namespace uiqt {

// True when Qt can open windows here: a display (DISPLAY, WAYLAND_DISPLAY)
// or a platform named by QT_QPA_PLATFORM.
bool displayAvailable();

class QtHost : public ui::Host {
public:
    // Uses the running QApplication, or makes one from argc/argv and keeps
    // it for the host's life (argc must outlive the host). Throws
    // std::runtime_error when no installed font has Cyrillic letters.
    QtHost(int& argc, char** argv);
    ~QtHost() override;
    QtHost(const QtHost&) = delete;
    QtHost& operator=(const QtHost&) = delete;

    // The family the windows' text is drawn in (DejaVu Sans when installed).
    std::string uiFontFamily() const;
    // Whether Qt's Russian translation (standard button texts) is loaded.
    bool translated() const;

    // The widget that shows a control (the window of a form), or null; and
    // the control a widget shows. A window's widgets are built when it is
    // first shown, or here when one of them is asked for.
    QWidget* widgetOf(const ui::Control& c) const;
    ui::Control* controlOf(const QWidget* w) const;
    // Whether the window's widgets are built.
    bool built(const ui::Form& f) const;

    // Runs `f` on behalf of the toolkit: an exception goes to the
    // application's error box and never into Qt.
    void run(const std::function<void()>& f);

    // ui::Host
    ui::Size screenSize() const override;
    std::int64_t clockMs() const override;
    void timersChanged() override;
    void wake() override;
    void formCreated(ui::Form& f) override;
    void formDestroyed(ui::Form& f) override;
    void runModal(ui::Form& form) override;
    void runMainLoop() override;
    void quit() override;
    void processMessages() override;
    int messageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    bool chooseColor(ui::Color& color) override;
    bool chooseFont(ui::FontData& font) override;
    bool chooseFile(ui::FileDialogRequest& request) override;
    bool chooseDirectory(const std::string& title, std::string& directory) override;
    bool choosePrinter(std::string& printer, int& copies) override;
    ui::MenuItem* popupMenu(ui::PopupMenu& menu, ui::Point screenPos) override;
    void beep(int frequency, int ms) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Finds the family for the windows' text: DejaVu Sans, else (with a warning
// on stderr) any installed family that draws Cyrillic. Throws
// std::runtime_error naming the problem when there is none. Needs a
// running QGuiApplication.
std::string checkCyrillicFont();

}  // namespace uiqt
