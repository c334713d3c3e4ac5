#pragma once
// Form: a top-level window. Windows are created once at start-up and live
// until the program ends; Show/Hide/ShowModal only change their state.

#include <string>

#include "platform/ui/control.h"

namespace ui {

class Button;

class Form : public Control {
public:
    // Registers the form with the running Application (Forms(), creation
    // order). The creation handler OnCreate runs when the construction is
    // complete: Application::CreateForm / Application::create call it.
    explicit Form(std::string name = {});
    ~Form() override;

    ControlKind controlKind() const override { return ControlKind::Form; }
    std::string className() const override;

    // ------------------------------------------------------------ window properties
    ui::BorderIcons BorderIcons() const { return borderIcons_; }
    void BorderIcons(ui::BorderIcons v);
    ui::BorderStyle BorderStyle() const { return borderStyle_; }
    void BorderStyle(ui::BorderStyle v);
    ui::FormStyle FormStyle() const { return formStyle_; }
    void FormStyle(ui::FormStyle v);
    ui::WindowState WindowState() const { return windowState_; }
    void WindowState(ui::WindowState v);
    bool KeyPreview() const { return keyPreview_; }
    void KeyPreview(bool v);
    bool AutoSize() const { return autoSize_; }
    // A form with AutoSize takes the size of its contents.
    void AutoSize(bool v);

    // ------------------------------------------------------------ showing
    void Show();
    void Hide() { Visible(false); }
    // Shows the form modally and returns its modal result. Throws
    // InvalidOperation when the form is already visible, disabled or modal.
    int ShowModal();
    bool modal() const { return modal_; }
    int ModalResult() const { return modalResult_; }
    // On a modal form a non-zero result ends the modal loop (after the
    // close-query and close handlers agree).
    void ModalResult(int v);
    // A modal form closes with mrCancel; another form asks OnCloseQuery,
    // runs OnClose and hides (the main form ends the program).
    void Close();
    bool CloseQuery();
    bool Active() const;

    // ------------------------------------------------------------ focus
    Control* ActiveControl() const { return activeControl_; }
    // Throws InvalidOperation when `c` cannot take the focus.
    void ActiveControl(Control* c);
    // Tab order: the next control after `from` that can take the focus.
    void SelectNext(Control* from, bool forward);
    // The same within one container, optionally ignoring TabStop (arrow keys).
    void selectNextIn(Control* container, Control* from, bool forward, bool checkTabStop);
    // The first button with Default set (Enter presses it) and the first
    // with Cancel set that can take the focus (Esc presses it).
    Button* defaultButton() const;
    Button* cancelButton() const;

    // ------------------------------------------------------------ placement
    // left := other's left + round((other's width - width) / 2), likewise top;
    // halves round to even, as the classic Round.
    void CenterOver(const Form& other);

    // ------------------------------------------------------------ handlers
    NotifyEvent OnCreate, OnShow, OnHide, OnActivate, OnDeactivate, OnDestroy;
    CloseEvent OnClose;
    CloseQueryEvent OnCloseQuery;

    // ------------------------------------------------------------ host side
    bool created() const { return created_; }
    // Visible, enabled and not blocked by a modal window shown after it.
    bool acceptsUserInput() const;
    // The close button of the title bar.
    bool userClose();
    // The user (or window manager) made this window the active one.
    bool userActivate();
    // The window manager moved or resized the window.
    void userMoved(int left, int top, int width, int height);
    // Asked by the host's modal loop once ModalResult is set: runs
    // OnCloseQuery and OnClose; true when the form may close now, else the
    // modal result is reset to 0 and the loop goes on.
    bool tryCloseModal();

protected:
    void changeScale(int m, int d) override;
    void showingChanged() override;
    void visibilityChanged() override;
    bool focusable() const override { return false; }

private:
    friend class Application;
    friend class Control;
    friend struct FormDeleter;
    void runDestroy();
    void activate();
    void deactivate();
    void syncFocus();
    void controlGone(Control* c);
    void fitToContents();
    Control* firstInTabOrder() const;

    ui::BorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    ui::BorderStyle borderStyle_ = ui::BorderStyle::Sizeable;
    ui::FormStyle formStyle_ = ui::FormStyle::Normal;
    ui::WindowState windowState_ = ui::WindowState::Normal;
    bool keyPreview_ = false, autoSize_ = false;
    bool created_ = false, modal_ = false, modalDone_ = false;
    int modalResult_ = mrNone;
    Control* activeControl_ = nullptr;
    Control* focusedControl_ = nullptr;
};

}  // namespace ui
