/*
 * Keeps the state that controls share and turns host input into calls of their handlers. Setters
 * store a value, report it through changed and pass the effect on: bounds and visibility re-align,
 * while colour, font and showing flow down the tree. The user entry points ask acceptsInput first,
 * then run handlers inside guard, so an exception ends in the error box while an application
 * exists. Parent and child links are plain pointers, so a control must be detached before it goes
 * away or moves.
 */
#include "platform/ui/control.h"

#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"

namespace ui {

namespace {

// Works from the parent because the new control is not attached yet. A button on a panel gets the
// form as owner; if the panel lies on no form, the panel itself.
Object* ownerFor(Control* parent) {
    if (!parent) return nullptr;
    Form* f = parent->form();
    return f ? static_cast<Object*>(f) : static_cast<Object*>(parent);
}

}  // namespace

Control::Control(Control* parent, std::string name) : Object(ownerFor(parent), std::move(name)) {
    font_.onChange([this] {
        // A direct write to the font ends inheritance. Updates copied from the parent set
        // fontQuiet_ first, so they pass through here without clearing the flag.
        if (!fontQuiet_) parentFont_ = false;
        changed(Prop::Font);
        for (Control* c : children_)
            if (c->parentFont_) c->parentFontChanged();
    });
    // Runs during construction, so virtual calls on this control reach Control's own versions, not
    // those of a subclass.
    if (parent) attach(parent);
}

Control::~Control() {
    changed(Prop::Destroyed);
    // Owned children go first, while children_ is intact, because each removes itself from that
    // list. The children left after this are owned elsewhere and only lose their parent pointer.
    owned_.clear();
    for (Control* c : children_) c->parent_ = nullptr;
    children_.clear();
    if (parent_) {
        // Must come before detach, since form() finds the form by climbing parent_.
        if (Form* f = form()) f->controlGone(this);
        detach(true);
    }
}

std::string Control::className() const { return Object::className(); }

// ------------------------------------------------------------------ tree

void Control::attach(Control* p) {
    parent_ = p;
    // Read before the insertion, so the first child gets 0 and the second 1.
    tabOrder_ = static_cast<int>(p->children_.size());
    p->children_.push_back(this);
    if (parentFont_) parentFontChanged();
    if (parentColor_) parentColorChanged();
    p->changed(Prop::Controls);
    if (align_ != ui::Align::None) p->realign();
    updateShowing();
}

void Control::detach(bool destroying) {
    Control* p = parent_;
    std::erase(p->children_, this);
    parent_ = nullptr;
    p->changed(Prop::Controls);
    if (align_ != ui::Align::None) p->realign();
    // Skipped in the destructor: with no parent, updateShowing would call controlKind, which is
    // pure virtual here, after the subclass part is gone.
    if (!destroying) updateShowing();
}

void Control::Parent(Control* p) {
    if (p == parent_) return;
    if (controlKind() == ControlKind::Form) throw InvalidOperation("у окна нет родительского элемента");
    if (parent_) {
        // The old form is told while the control can still reach it; after detach, form() would no
        // longer find it. A null p leaves the control without a parent.
        if (Form* f = form()) f->controlGone(this);
        detach();
    }
    if (p) attach(p);
}

// Climbs to the root of the tree; the result is null when that root is not a form.
Form* Control::form() const {
    const Control* c = this;
    while (c->parent_) c = c->parent_;
    return c->controlKind() == ControlKind::Form ? const_cast<Form*>(static_cast<const Form*>(c)) : nullptr;
}

void Control::BringToFront() {
    if (!parent_) return;
    auto& v = parent_->children_;
    std::erase(v, this);
    // The end of the list is the front, the beginning the back. The order also settles ties
    // between aligned siblings at the same position; tab order is kept separately and does not
    // change.
    v.push_back(this);
    parent_->changed(Prop::Controls);
}

void Control::SendToBack() {
    if (!parent_) return;
    auto& v = parent_->children_;
    std::erase(v, this);
    v.insert(v.begin(), this);
    parent_->changed(Prop::Controls);
}

// ------------------------------------------------------------------ geometry

void Control::setBoundsQuiet(int left, int top, int width, int height) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    bool resized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    changed(Prop::Bounds);
    // Children are laid out before OnResize, so the handler sees their new places. A pure move
    // does neither.
    if (resized) {
        realign();
        runHandler(OnResize);
    }
}

void Control::SetBounds(int left, int top, int width, int height) {
    int w = width_, h = height_, l = left_, t = top_;
    setBoundsQuiet(left, top, width, height);
    // Compared with the saved values after the change, so the parent is laid out again only if
    // something really moved. An aligned Top child growing from 20 to 30 pushes the ones below it
    // down by 10.
    if ((w != width_ || h != height_ || l != left_ || t != top_) && parent_ && align_ != ui::Align::None)
        parent_->realign();
}

void Control::Align(ui::Align a) {
    if (!assign(align_, a, Prop::Align)) return;
    // Needed for None as well, since the room this control held goes back to its siblings.
    if (parent_) parent_->realign();
}

void Control::realign() {
    // Resizing children runs their OnResize, which may set bounds and lead back here; the nested
    // call is dropped.
    if (aligning_) return;
    aligning_ = true;
    try {
        alignControls();
    } catch (...) {
        // Without this reset, one exception from a handler would leave the flag set and the layout
        // frozen for good.
        aligning_ = false;
        throw;
    }
    aligning_ = false;
}

void Control::alignControls() {
    // The free rectangle shrinks as each group is placed: top, bottom, left, right, then client.
    // In a 200 by 100 area, a Top child of height 20 gets the full width, a Left child of width 50
    // gets height 80, and a Client child gets 150 by 80 at (50, 20).
    Rect r = clientRect();
    auto pick = [&](ui::Align a) {
        // A copy, because handlers run during placement may change children_. Hidden children take
        // no room.
        std::vector<Control*> v;
        for (Control* c : children_)
            if (c->align_ == a && c->visible_) v.push_back(c);
        return v;
    };
    auto tops = pick(ui::Align::Top);
    std::stable_sort(tops.begin(), tops.end(), [](Control* a, Control* b) { return a->top_ < b->top_; });
    for (Control* c : tops) {
        c->setBoundsQuiet(r.left, r.top, r.width(), c->height_);
        r.top += c->height_;
    }
    auto bottoms = pick(ui::Align::Bottom);
    // The child with the lowest bottom edge comes first and is docked at the very bottom; the
    // stable sort keeps list order for equal edges.
    std::stable_sort(bottoms.begin(), bottoms.end(),
                     [](Control* a, Control* b) { return a->top_ + a->height_ > b->top_ + b->height_; });
    for (Control* c : bottoms) {
        c->setBoundsQuiet(r.left, r.bottom - c->height_, r.width(), c->height_);
        r.bottom -= c->height_;
    }
    auto lefts = pick(ui::Align::Left);
    std::stable_sort(lefts.begin(), lefts.end(), [](Control* a, Control* b) { return a->left_ < b->left_; });
    for (Control* c : lefts) {
        c->setBoundsQuiet(r.left, r.top, c->width_, r.height());
        r.left += c->width_;
    }
    auto rights = pick(ui::Align::Right);
    std::stable_sort(rights.begin(), rights.end(),
                     [](Control* a, Control* b) { return a->left_ + a->width_ > b->left_ + b->width_; });
    for (Control* c : rights) {
        c->setBoundsQuiet(r.right - c->width_, r.top, c->width_, r.height());
        r.right -= c->width_;
    }
    // Client children do not divide the rest: each one gets the whole remaining rectangle.
    for (Control* c : pick(ui::Align::Client)) c->setBoundsQuiet(r.left, r.top, r.width(), r.height());
}

void Control::ScaleBy(int m, int d) {
    if (m == d || d == 0) return;
    changeScale(m, d);
    realign();
}

void Control::changeScale(int m, int d) {
    // Children first: a resize of this control re-aligns them afterwards.
    std::vector<Control*> kids = children_;
    for (Control* c : kids) c->changeScale(m, d);
    // Edges are scaled and the size is their difference, so touching neighbours still touch. By
    // 4/3, left 5 and width 5 give edges 7 and 13 and width 6; scaling the width alone would give
    // 7 and overlap a neighbour that moves from 10 to 13.
    int x = MulDiv(left_, m, d), y = MulDiv(top_, m, d);
    int w = MulDiv(left_ + width_, m, d) - x, h = MulDiv(top_ + height_, m, d) - y;
    setBoundsQuiet(x, y, w, h);
    // An inherited font is left out, because it follows when the parent's font changes; scaling it
    // here too would count twice.
    if (!parentFont_) {
        fontQuiet_ = true;
        font_.Size(MulDiv(font_.Size(), m, d));
        fontQuiet_ = false;
    }
}

// ------------------------------------------------------------------ state

void Control::Enabled(bool v) { assign(enabled_, v, Prop::Enabled); }

bool Control::enabledInChain() const {
    for (const Control* c = this; c; c = c->parent_)
        if (!c->enabled_) return false;
    return true;
}

void Control::Visible(bool v) {
    if (!assign(visible_, v, Prop::Visible)) return;
    // The layout is redone before the showing state changes, so a control that appears already has
    // its place and one that goes frees its room.
    if (parent_ && align_ != ui::Align::None) parent_->realign();
    updateShowing();
    visibilityChanged();
}

void Control::updateShowing() {
    // A root shows only if it is a form, so a branch without a form never counts as showing.
    bool now = visible_ && (parent_ ? parent_->showing_ && parent_->childShows(*this)
                                    : controlKind() == ControlKind::Form);
    if (!assign(showing_, now, Prop::Showing)) return;
    showingChanged();
    // Hooks called on the way may add or remove children. The copy keeps the loop valid, and the
    // search skips those no longer in the list.
    std::vector<Control*> kids = children_;
    for (Control* c : kids)
        if (std::find(children_.begin(), children_.end(), c) != children_.end()) c->updateShowing();
}

void Control::setText(const std::string& v, bool byUser) {
    if (!assign(text_, v, Prop::Caption)) return;
    textChanged(byUser);
}

// Ends inheritance without reporting a change or passing the colour on to children.
void Control::initColor(ui::Color c) {
    color_ = c;
    parentColor_ = false;
}

void Control::Color(ui::Color c) {
    if (c == color_ && !parentColor_) return;
    // Writing the colour already inherited still has an effect: nothing is reported, but the
    // control keeps that colour when its parent's changes later.
    bool differs = c != color_;
    color_ = c;
    parentColor_ = false;
    if (!differs) return;
    changed(Prop::Color);
    for (Control* k : children_)
        if (k->parentColor_) k->parentColorChanged();
}

void Control::ParentColor(bool v) {
    if (v == parentColor_) return;
    parentColor_ = v;
    if (v) parentColorChanged();
}

void Control::parentColorChanged() {
    // A control that already has the parent's colour ends the walk down this branch.
    if (!parent_ || parent_->color_ == color_) return;
    color_ = parent_->color_;
    changed(Prop::Color);
    for (Control* k : children_)
        if (k->parentColor_) k->parentColorChanged();
}

void Control::ParentFont(bool v) {
    if (v == parentFont_) return;
    parentFont_ = v;
    if (v) parentFontChanged();
}

void Control::parentFontChanged() {
    if (!parent_) return;
    // Marks the write as inherited; otherwise the font callback would take it for a direct one and
    // clear parentFont_.
    fontQuiet_ = true;
    font_.set(parent_->font_.data());
    fontQuiet_ = false;
}

void Control::Hint(const std::string& v) { assign(hint_, v, Prop::Hint); }

void Control::TabStop(bool v) { assign(tabStop_, v, Prop::TabStop); }

void Control::TabOrder(int v) { assign(tabOrder_, v, Prop::TabOrder); }

void Control::PopupMenu(ui::PopupMenu* m) { assign(popup_, m, Prop::PopupMenu); }

void Control::DoubleBuffered(bool v) { assign(doubleBuffered_, v, Prop::DoubleBuffered); }

// ------------------------------------------------------------------ focus

bool Control::CanFocus() const {
    // Visible up to a visible window, and on the active page of each page
    // control; the window may be in the middle of showing (its OnShow may
    // focus a control).
    Form* f = form();
    // The form's own visibility is tested here because the loop below stops before the root.
    if (!focusable() || !f || f == this || !f->Visible() || !enabledInChain()) return false;
    for (const Control* c = this; c->parent_; c = c->parent_)
        if (!c->visible_ || !c->parent_->childShows(*c)) return false;
    return true;
}

bool Control::Focused() const {
    Form* f = form();
    return f && f->Active() && f->ActiveControl() == this && CanFocus();
}

void Control::SetFocus() {
    Form* f = form();
    if (!f || f == this) throw InvalidOperation("у элемента '" + Name() + "' нет родительского окна");
    // Chosen before the window is activated, since activation falls back to the first control in
    // tab order when none is set.
    f->ActiveControl(this);
    if (!f->Active() && f->acceptsUserInput()) f->activate();
}

void Control::enter() { runHandler(OnEnter); }
void Control::exit() { runHandler(OnExit); }

void Control::Click() { runHandler(OnClick); }

bool Control::ClickIfEnabled() {
    if (!enabledInChain()) return false;
    Click();
    return true;
}

void Control::runHandler(const NotifyEvent& h) {
    if (!h) return;
    // Uses current() rather than instance(), so handlers also run when no application exists.
    if (Application* a = Application::current(); a && a->Destroying()) return;
    h(*this);
}

// Without an application there is no error box, so the exception goes to the caller.
void Control::guard(const std::function<void()>& f) {
    if (Application* a = Application::current())
        a->guarded(f);
    else
        f();
}

void Control::takeFocus() {
    Form* f = form();
    if (!f || f == this) return;
    if (!f->Active()) f->activate();
    // Asked after the activation, whose handlers may have hidden or disabled this control or moved
    // the focus.
    if (CanFocus() && f->ActiveControl() != this) f->ActiveControl(this);
}

// ------------------------------------------------------------------ user input

bool Control::acceptsInput() const {
    Form* f = form();
    if (!f || !f->acceptsUserInput()) return false;
    return showing_ && enabledInChain();
}

// True means the input was accepted, even if the handler failed and its error was shown.
bool Control::userClick() {
    if (!acceptsInput()) return false;
    guard([this] { userClicked(); });
    return true;
}

bool Control::userDblClick() {
    if (!acceptsInput()) return false;
    guard([this] { runHandler(OnDblClick); });
    return true;
}

bool Control::userMouseDown(MouseButton b, ShiftState s, int x, int y) {
    if (!acceptsInput()) return false;
    guard([&] {
        // The left button moves the focus before the handler runs; other buttons leave it where it
        // is.
        if (b == MouseButton::Left) takeFocus();
        if (OnMouseDown) OnMouseDown(*this, b, s, x, y);
    });
    return true;
}

bool Control::userMouseUp(MouseButton b, ShiftState s, int x, int y) {
    if (!acceptsInput()) return false;
    guard([&] {
        if (OnMouseUp) OnMouseUp(*this, b, s, x, y);
    });
    return true;
}

bool Control::userMouseMove(ShiftState s, int x, int y) {
    if (!acceptsInput()) return false;
    guard([&] {
        if (OnMouseMove) OnMouseMove(*this, s, x, y);
    });
    return true;
}

bool Control::userMouseWheel(int delta, ShiftState s, int x, int y) {
    if (!acceptsInput()) return false;
    guard([&] {
        bool handled = false;
        Point at{x, y};
        if (OnMouseWheel) OnMouseWheel(*this, s, delta, at, handled);
        // Each stage runs only if the one before left handled false: the general handler, the one
        // for the direction, then the control's default. A delta of -120 goes to OnMouseWheelDown;
        // 0 goes to neither direction.
        if (!handled) {
            if (delta < 0 && OnMouseWheelDown) OnMouseWheelDown(*this, s, at, handled);
            if (delta > 0 && OnMouseWheelUp) OnMouseWheelUp(*this, s, at, handled);
        }
        if (!handled) defaultMouseWheel(delta, s);
    });
    return true;
}

bool Control::userFocus() {
    if (!acceptsInput() || !CanFocus()) return false;
    guard([this] { takeFocus(); });
    return true;
}

bool Control::userContextMenu(int x, int y) {
    if (!acceptsInput()) return false;
    if (popup_ && popup_->AutoPopup()) {
        guard([&] {
            int sx = x, sy = y;
            // Adds the offsets of the control and its parents, the form included. A click at (3,
            // 3) in a control at (5, 5) on a panel at (10, 20) of a form at (100, 100) pops up at
            // (118, 128).
            for (const Control* c = this; c; c = c->parent_) {
                sx += c->left_;
                sy += c->top_;
            }
            popup_->PopupComponent(this);
            popup_->Popup(sx, sy);
        });
    }
    return true;
}

bool Control::dialogKey(int key, ShiftState s) {
    Form* f = form();
    if (!f) return false;
    if (wantsKey(key, s)) return false;
    // When the form itself got the key, movement starts from its active control.
    Control* from = this == f ? f->ActiveControl() : this;
    switch (key) {
        case vk::Tab:
            // Shift only reverses the direction; with Ctrl or Alt the key goes on to the ordinary
            // handlers.
            if (s & (ssCtrl | ssAlt)) return false;
            f->SelectNext(from, !(s & ssShift));
            return true;
        case vk::Left:
        case vk::Up:
        case vk::Right:
        case vk::Down:
            if (!from || !from->parent_) return false;
            // Arrows move among children of the same parent, Right and Down forwards, Left and Up
            // backwards.
            f->selectNextIn(from->parent_, from, key == vk::Right || key == vk::Down, false);
            return true;
        case vk::Return: {
            if (s) return false;
            // A button that received Enter and can take the focus is clicked itself; otherwise the
            // form's default button is used.
            Button* b = dynamic_cast<Button*>(this);
            if (!b || !b->CanFocus()) b = f->defaultButton();
            if (!b) return false;
            b->Click();
            return true;
        }
        case vk::Escape: {
            if (s) return false;
            Button* b = f->cancelButton();
            if (!b) return false;
            b->Click();
            return true;
        }
        default:
            return false;
    }
}

KeyOutcome Control::userKeyDown(int key, ShiftState s) {
    if (!acceptsInput()) return KeyOutcome::Refused;
    // This value stands when a dialog key was used or a handler's exception was shown, so the
    // toolkit does not act on the key then.
    KeyOutcome out = KeyOutcome::Handled;
    guard([&] {
        Form* f = form();
        if (this != f && !Focused()) takeFocus();
        if (dialogKey(key, s)) return;
        int k = key;
        // The form previews the key, and setting k to 0 there keeps it from the control's handler.
        // When the form is the target this step is skipped, so its handler runs once.
        if (this != f && f->KeyPreview() && f->OnKeyDown) f->OnKeyDown(*f, k, s);
        if (k != 0 && OnKeyDown) OnKeyDown(*this, k, s);
        if (k == 0) {
            out = KeyOutcome::KeyCleared;
            return;
        }
        out = defaultKeyDown(k, s) ? KeyOutcome::KeyCleared : KeyOutcome::Default;
    });
    return out;
}

KeyOutcome Control::userKeyPress(char32_t& ch) {
    if (!acceptsInput()) return KeyOutcome::Refused;
    KeyOutcome out = KeyOutcome::Handled;
    guard([&] {
        Form* f = form();
        char32_t c = ch;
        if (this != f && f->KeyPreview() && f->OnKeyPress) f->OnKeyPress(*f, c);
        if (c != 0 && OnKeyPress) OnKeyPress(*this, c);
        // Copied back only after both handlers finish: a comma turned into a point returns Default
        // with the point, while after an exception ch keeps its old value and the outcome is
        // Handled.
        ch = c;
        out = c ? KeyOutcome::Default : KeyOutcome::Handled;
    });
    return out;
}

KeyOutcome Control::userKeyUp(int key, ShiftState s) {
    if (!acceptsInput()) return KeyOutcome::Refused;
    KeyOutcome out = KeyOutcome::Handled;
    guard([&] {
        Form* f = form();
        int k = key;
        if (this != f && f->KeyPreview() && f->OnKeyUp) f->OnKeyUp(*f, k, s);
        if (k != 0 && OnKeyUp) OnKeyUp(*this, k, s);
        // Only clearing the key matters to the caller; another key code put in by a handler is not
        // passed back.
        out = k ? KeyOutcome::Default : KeyOutcome::Handled;
    });
    return out;
}

}  // namespace ui
