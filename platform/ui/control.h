#pragma once
// Control: the base of everything placed on a form. Geometry, enabled and
// visible state, caption, colour, font, focus, the user-input entry points
// and scaling live here once.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/object.h"
#include "platform/ui/types.h"

namespace ui {

class Form;
class PopupMenu;

// The framework's "invalid operation" (focusing a hidden control, showing a
// visible window modally, ...).
class InvalidOperation : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// What the model made of a key the user pressed.
enum class KeyOutcome {
    Refused,     // the control takes no input now (disabled, hidden, blocked by a modal window)
    Handled,     // used up (the dialog behaviour took it, or a handler cleared a character);
                 // for a key down no character follows
    KeyCleared,  // a handler cleared the key, or the model acted on it (grid navigation): skip
                 // the toolkit's own key-down action; the character still follows, as in the
                 // classic framework, where clearing a key down does not stop its character
    Default,     // the toolkit applies its normal behaviour (typing the character ...)
};

enum class ControlKind {
    Form, Button, BitBtn, SpeedButton, Panel, Label, Edit, Memo, CheckBox, RadioButton, RadioGroup,
    GroupBox, ComboBox, ListBox, PageControl, TabSheet, Image, DateTimePicker, SpinButton, UpDown,
    Gauge, DataGrid, AnalogClock,
};

class Control : public Object {
public:
    // Controls are created on a parent (a form, panel, group box, tab sheet,
    // ...) and are owned by the parent's form for name lookup. `parent` may
    // be null only for forms.
    Control(Control* parent, std::string name);
    ~Control() override;

    virtual ControlKind controlKind() const = 0;
    std::string className() const override;

    // ------------------------------------------------------------ tree
    Control* Parent() const { return parent_; }
    void Parent(Control* p);
    const std::vector<Control*>& Controls() const { return children_; }
    int ControlCount() const { return static_cast<int>(children_.size()); }
    // The form this control lies on (itself for a form).
    Form* form() const;
    // Creates a control owned by this one (for controls made in a loop,
    // such as a panel of 405 buttons); it lives as long as this control.
    template <class T, class... A>
    T& make(A&&... a) {
        auto p = std::make_unique<T>(this, std::forward<A>(a)...);
        T& r = *p;
        owned_.push_back(std::move(p));
        return r;
    }

    // ------------------------------------------------------------ geometry
    int Left() const { return left_; }
    void Left(int v) { SetBounds(v, top_, width_, height_); }
    int Top() const { return top_; }
    void Top(int v) { SetBounds(left_, v, width_, height_); }
    int Width() const { return width_; }
    void Width(int v) { SetBounds(left_, top_, v, height_); }
    int Height() const { return height_; }
    void Height(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    Rect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    virtual int ClientWidth() const { return clientRect().width(); }
    virtual int ClientHeight() const { return clientRect().height(); }
    // The area children are placed in, in this control's coordinates.
    virtual Rect clientRect() const { return {0, 0, width_, height_}; }
    ui::Align Align() const { return align_; }
    void Align(ui::Align a);

    // Scales the control and its children by m/d as the classic ScaleBy:
    // children's positions and sizes, fonts that are not inherited, grid
    // columns and row heights.
    void ScaleBy(int m, int d);

    // ------------------------------------------------------------ state
    bool Enabled() const { return enabled_; }
    void Enabled(bool v);
    bool Visible() const { return visible_; }
    void Visible(bool v);
    void Show() { Visible(true); }
    void Hide() { Visible(false); }
    // Visible itself and every parent up to a shown form (a tab sheet only
    // while it is the active page).
    bool Showing() const { return showing_; }

    // Caption and Text are one window text, as in the classic framework.
    const std::string& Caption() const { return text_; }
    void Caption(const std::string& v) { setText(v, false); }
    const std::string& Text() const { return text_; }
    void Text(const std::string& v) { setText(v, false); }

    ui::Color Color() const { return color_; }
    void Color(ui::Color c);
    bool ParentColor() const { return parentColor_; }
    void ParentColor(bool v);
    // The font; writing any of its parts ends font inheritance.
    ui::Font& Font() { return font_; }
    const ui::Font& Font() const { return font_; }
    bool ParentFont() const { return parentFont_; }
    void ParentFont(bool v);

    const std::string& Hint() const { return hint_; }
    void Hint(const std::string& v);
    bool ShowHint() const { return showHint_; }
    void ShowHint(bool v) { showHint_ = v; }
    bool TabStop() const { return tabStop_; }
    void TabStop(bool v);
    int TabOrder() const { return tabOrder_; }
    void TabOrder(int v);
    ui::PopupMenu* PopupMenu() const { return popup_; }
    void PopupMenu(ui::PopupMenu* m);
    bool DoubleBuffered() const { return doubleBuffered_; }
    void DoubleBuffered(bool v);

    // ------------------------------------------------------------ focus
    bool CanFocus() const;
    bool Focused() const;
    // Throws InvalidOperation when the control cannot take the focus.
    void SetFocus();

    // ------------------------------------------------------------ actions
    // Runs OnClick, whatever the control's state (code may click a disabled
    // button; only the user is stopped by it).
    virtual void Click();
    // Click() for another way into the same action (a double click, a key,
    // a popup item, another window's button): runs only when the control
    // and its parents are enabled, so that the way obeys the rights and
    // states that disable the button. True when it ran.
    bool ClickIfEnabled();
    void Repaint() { changed(Prop::Repaint); }
    void Refresh() { changed(Prop::Repaint); }
    void Invalidate() { changed(Prop::Repaint); }
    void Update() {}
    void BringToFront();
    void SendToBack();

    // ------------------------------------------------------------ events
    NotifyEvent OnClick, OnDblClick, OnEnter, OnExit, OnResize;
    KeyEvent OnKeyDown, OnKeyUp;
    KeyPressEvent OnKeyPress;
    MouseEvent OnMouseDown, OnMouseUp;
    MouseMoveEvent OnMouseMove;
    MouseWheelEvent OnMouseWheel;
    MouseWheelUpDownEvent OnMouseWheelDown, OnMouseWheelUp;

    // ------------------------------------------------------------ user input (hosts call these)
    // Each returns false (or Refused) and does nothing when the control
    // takes no user input: hidden, disabled (itself or a parent), or on a
    // form that is hidden, disabled or blocked by a modal window.
    bool acceptsInput() const;
    bool userClick();
    bool userDblClick();
    bool userMouseDown(MouseButton b, ShiftState s, int x, int y);
    bool userMouseUp(MouseButton b, ShiftState s, int x, int y);
    bool userMouseMove(ShiftState s, int x, int y);
    // One wheel notch is 120; a negative delta turns the wheel down (towards the user).
    bool userMouseWheel(int delta, ShiftState s, int x, int y);
    // The user moved the focus here (clicking, tabbing, the window manager).
    bool userFocus();
    // The user asked for the context menu (right button): pops up PopupMenu.
    virtual bool userContextMenu(int x, int y);
    // Key down: dialog keys first (Tab, arrows, Enter to the default button,
    // Esc to the cancel button), then the form's key preview, then OnKeyDown,
    // then the model's own handling (grids move their dataset).
    KeyOutcome userKeyDown(int key, ShiftState s);
    // Character: the form's key preview and OnKeyPress may change or clear it.
    KeyOutcome userKeyPress(char32_t& ch);
    KeyOutcome userKeyUp(int key, ShiftState s);

protected:
    friend class Form;
    friend class PageControl;
    friend class Application;

    // Subclass hooks.
    virtual bool focusable() const { return false; }
    // Keys the control handles itself, so they are no dialog keys here.
    virtual bool wantsKey(int key, ShiftState s) const { return false; }
    // What a user click does (buttons click, check boxes toggle ...).
    virtual void userClicked() { Click(); }
    // Model-side handling of a key that no handler cleared; true when used.
    virtual bool defaultKeyDown(int key, ShiftState s) { return false; }
    virtual bool defaultMouseWheel(int delta, ShiftState s) { return false; }
    virtual void textChanged(bool byUser) {}
    virtual void changeScale(int m, int d);
    virtual void showingChanged() {}
    virtual void visibilityChanged() {}
    // Whether `child` shows when this control shows (tab sheets override).
    virtual bool childShows(const Control& child) const { return true; }
    // A control whose colour is its own from the start (edits: the window colour).
    void initColor(ui::Color c);
    // Lays out the children that have an Align, in the client rectangle.
    virtual void alignControls();

    virtual void setText(const std::string& v, bool byUser);
    void updateShowing();
    void realign();
    void runHandler(const NotifyEvent& h);
    // Runs f as the host does: exceptions go to the error box.
    static void guard(const std::function<void()>& f);
    // Takes the focus for a user action (activating the form first).
    void takeFocus();
    bool enabledInChain() const;
    // Fires OnEnter/OnExit on focus moves (called by the form).
    void enter();
    void exit();
    void setBoundsQuiet(int left, int top, int width, int height);
    // Turns a user key into the dialog behaviour of its form; true when used.
    bool dialogKey(int key, ShiftState s);

    std::string text_;

private:
    void attach(Control* p);
    void detach(bool destroying = false);
    void parentFontChanged();
    void parentColorChanged();

    Control* parent_ = nullptr;
    std::vector<Control*> children_;
    std::vector<std::unique_ptr<Control>> owned_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    ui::Align align_ = ui::Align::None;
    bool enabled_ = true, visible_ = true, showing_ = false;
    ui::Color color_ = clBtnFace;
    bool parentColor_ = true;
    ui::Font font_;
    bool parentFont_ = true;
    bool fontQuiet_ = false;
    std::string hint_;
    bool showHint_ = false;
    bool tabStop_ = false;
    int tabOrder_ = -1;
    ui::PopupMenu* popup_ = nullptr;
    bool doubleBuffered_ = false;
    bool aligning_ = false;
};

}  // namespace ui
