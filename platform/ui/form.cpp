/*
 * Runs a top-level window: showing, activation, modal loops, closing, keyboard focus and
 * placement. Show() makes the window visible and activates it if it takes input; the Application
 * keeps track of the active form and the modal ones. ShowModal() brackets the host's loop with
 * pushModal and popModal, and tryCloseModal() decides whether a modal result may end it. Focus is
 * a pair of pointers: activeControl_ is the wanted control, focusedControl_ the one last switched
 * to, and syncFocus() brings them together while the form is active.
 */
#include "platform/ui/form.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"

namespace ui {

namespace {

// Classic Round: halves to even.
int roundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Depth-first, siblings in tab order.
void tabList(const Control& c, bool checkTabStop, std::vector<Control*>& out) {
    std::vector<Control*> kids = c.Controls();
    // The stable sort keeps controls with equal TabOrder in the order Controls() gives them.
    std::stable_sort(kids.begin(), kids.end(), [](Control* a, Control* b) { return a->TabOrder() < b->TabOrder(); });
    for (Control* k : kids) {
        if (k->CanFocus() && (!checkTabStop || k->TabStop())) out.push_back(k);
        // Descends even when k itself was left out, so the children of a panel that takes no focus
        // are still reached.
        tabList(*k, checkTabStop, out);
    }
}

// Searches depth-first in the order of Controls(), not in tab order. A matching button that cannot
// take the focus is passed over and the search goes on, so a later match can win.
template <class Pred>
Button* findButton(const Control& c, Pred pred) {
    for (Control* k : c.Controls()) {
        if (auto* b = dynamic_cast<Button*>(k); b && pred(*b) && b->CanFocus()) return b;
        if (Button* b = findButton(*k, pred)) return b;
    }
    return nullptr;
}

}  // namespace

Form::Form(std::string name) : Control(nullptr, std::move(name)) {
    visible_ = false;
    initColor(clBtnFace);
    parentFont_ = false;
    setBoundsQuiet(0, 0, 320, 240);
    // A form may be built with no application running, so the pointer is tested here and in the
    // other methods that use it.
    if (Application* a = Application::current()) a->registerForm(this);
}

Form::~Form() {
    if (Application* a = Application::current()) a->unregisterForm(this);
}

std::string Form::className() const { return Object::className(); }

void Form::runDestroy() {
    if (OnDestroy) {
        try {
            OnDestroy(*this);
        } catch (const ScriptFailure&) {
            throw;
        } catch (...) {
            // A failing destroy handler must not keep the window alive.
        }
    }
    if (Application* a = Application::current()) a->host().formDestroyed(*this);
}

// ------------------------------------------------------------------ properties

void Form::BorderIcons(ui::BorderIcons v) { assign(borderIcons_, v, Prop::BorderIcons); }

void Form::BorderStyle(ui::BorderStyle v) { assign(borderStyle_, v, Prop::BorderStyle); }

void Form::FormStyle(ui::FormStyle v) { assign(formStyle_, v, Prop::FormStyle); }

void Form::WindowState(ui::WindowState v) { assign(windowState_, v, Prop::WindowState); }

void Form::KeyPreview(bool v) { assign(keyPreview_, v, Prop::KeyPreview); }

void Form::AutoSize(bool v) {
    if (!assign(autoSize_, v, Prop::AutoSize)) return;
    if (v) fitToContents();
}

// The size reaches from the origin to the furthest right and bottom edges of the visible children.
// Children at 10 and 50, each 30 wide, give a width of 80; with no visible child both sizes become
// 0.
void Form::fitToContents() {
    int w = 0, h = 0;
    for (Control* c : Controls()) {
        if (!c->Visible()) continue;
        w = std::max(w, c->Left() + c->Width());
        h = std::max(h, c->Top() + c->Height());
    }
    setBoundsQuiet(Left(), Top(), w, h);
}

// ------------------------------------------------------------------ showing

void Form::Show() {
    Visible(true);
    // visibilityChanged() may already have activated the form, hence the test for Active().
    if (!Active() && acceptsUserInput()) activate();
}

void Form::showingChanged() {
    if (Showing()) {
        if (autoSize_) fitToContents();
        runHandler(OnShow);
    } else {
        runHandler(OnHide);
    }
}

void Form::visibilityChanged() {
    Application* a = Application::current();
    if (!a) return;
    if (Visible()) {
        if (acceptsUserInput()) activate();
    } else {
        a->formHidden(this);
    }
}

bool Form::Active() const {
    Application* a = Application::current();
    return a && a->ActiveForm() == this;
}

void Form::activate() {
    Application* a = Application::current();
    if (!a || a->ActiveForm() == this) return;
    a->setActive(this);
}

void Form::deactivate() {
    changed(Prop::Active);
    runHandler(OnDeactivate);
}

int Form::ShowModal() {
    if (!created_) throw InvalidOperation("окно '" + className() + "' создано не через приложение");
    if (Visible() || !Enabled() || modal_) throw InvalidOperation("Нельзя сделать видимое окно модальным");
    Application& app = Application::instance();
    Form* before = app.ActiveForm();
    modal_ = true;
    modalDone_ = false;
    // The form is registered as modal before Show(), so its OnShow handler already runs with
    // modal() true.
    app.pushModal(this);
    auto finish = [&] {
        modal_ = false;
        // The order matters: acceptsUserInput() asks the application whether a modal window blocks
        // `before`, so this form must be popped first.
        app.popModal(this);
        if (before && before != this && before->Visible() && before->acceptsUserInput()) before->activate();
    };
    try {
        Show();
        // Cleared after Show(), so a result left from the last run, or set while showing, does not
        // end the loop at once.
        ModalResult(mrNone);
        app.host().runModal(*this);
    } catch (...) {
        try {
            Hide();
        } catch (...) {
        }
        finish();
        throw;
    }
    // Read before Hide(), because an OnHide handler could still change modalResult_.
    int result = modalResult_;
    try {
        Hide();
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return result;
}

void Form::ModalResult(int v) { assign(modalResult_, v, Prop::ModalResult); }

bool Form::tryCloseModal() {
    // Once closing is agreed, further calls return true without running the close handlers a
    // second time.
    if (modalDone_) return true;
    if (!modal_ || modalResult_ == mrNone) return false;
    // Starting from None makes a refused CloseQuery take the same path as an OnClose that answers
    // None: the result is reset and the loop continues.
    CloseAction action = CloseAction::None;
    Application* app = Application::current();
    try {
        if (CloseQuery()) {
            action = CloseAction::Hide;
            if (OnClose) OnClose(*this, action);
        }
    } catch (const ScriptFailure&) {
        throw;
    } catch (const std::exception& e) {
        action = CloseAction::None;
        // A handler that throws counts as a refusal: the form stays open and the error is shown.
        ModalResult(mrNone);
        if (app) app->ShowException(e);
        return false;
    }
    if (action == CloseAction::None) {
        ModalResult(mrNone);
        return false;
    }
    // Any action other than None ends the loop; the hiding itself is left to ShowModal().
    modalDone_ = true;
    return true;
}

bool Form::CloseQuery() {
    bool can = true;
    if (OnCloseQuery) OnCloseQuery(*this, can);
    return can;
}

void Form::Close() {
    // Only the result is set here. The close handlers run later, in tryCloseModal(), so calling
    // them here too would ask the user twice.
    if (modal_) {
        ModalResult(mrCancel);
        return;
    }
    if (!CloseQuery()) return;
    CloseAction action = CloseAction::Hide;
    if (OnClose) OnClose(*this, action);
    if (action == CloseAction::None) return;
    Application* app = Application::current();
    if (app && app->MainForm() == this)
        app->Terminate();
    else if (action == CloseAction::Minimize)
        WindowState(ui::WindowState::Minimized);
    else
        Hide();  // windows live for the whole run: a freed one is hidden
}

// ------------------------------------------------------------------ focus

void Form::ActiveControl(Control* c) {
    // Null is accepted and clears the focus.
    if (c && (c->form() != this || !c->CanFocus()))
        throw InvalidOperation("Нельзя передать фокус недоступному или невидимому окну");
    if (!assign(activeControl_, c, Prop::ActiveControl)) return;
    syncFocus();
}

// On an inactive form the loop does not run: activeControl_ is remembered while focusedControl_
// stays as it was.
void Form::syncFocus() {
    // OnExit or OnEnter may move the focus again; follow a few such moves.
    for (int guard = 0; guard < 8 && Active() && focusedControl_ != activeControl_; ++guard) {
        Control* old = focusedControl_;
        focusedControl_ = activeControl_;
        if (old) {
            old->changed(Prop::Focus);
            old->exit();
        }
        // The exit handler may have changed or removed the control, so both pointers are compared
        // again before entering.
        if (focusedControl_ && focusedControl_ == activeControl_) {
            focusedControl_->changed(Prop::Focus);
            focusedControl_->enter();
        }
    }
}

// Clears both pointers without calling exit(), so that syncFocus() does not follow a pointer to a
// control that has gone.
void Form::controlGone(Control* c) {
    if (activeControl_ == c) activeControl_ = nullptr;
    if (focusedControl_ == c) focusedControl_ = nullptr;
}

Control* Form::firstInTabOrder() const {
    std::vector<Control*> list;
    tabList(*this, true, list);
    return list.empty() ? nullptr : list.front();
}

void Form::SelectNext(Control* from, bool forward) { selectNextIn(this, from, forward, true); }

void Form::selectNextIn(Control* container, Control* from, bool forward, bool checkTabStop) {
    std::vector<Control*> list;
    tabList(*container, checkTabStop, list);
    if (list.empty()) return;
    auto it = std::find(list.begin(), list.end(), from);
    // The index wraps at both ends. With three controls, going back from index 0 gives (0 + 3 - 1)
    // % 3 = 2; adding n first keeps the unsigned value from underflowing. If `from` is not in the
    // list, the walk starts at the first or last entry.
    std::size_t n = list.size(), i;
    if (it == list.end())
        i = forward ? 0 : n - 1;
    else
        i = forward ? (static_cast<std::size_t>(it - list.begin()) + 1) % n
                    : (static_cast<std::size_t>(it - list.begin()) + n - 1) % n;
    ActiveControl(list[i]);
}

Button* Form::defaultButton() const {
    return findButton(*this, [](const Button& b) { return b.Default(); });
}

Button* Form::cancelButton() const {
    return findButton(*this, [](const Button& b) { return b.Cancel(); });
}

// ------------------------------------------------------------------ placement

void Form::CenterOver(const Form& other) {
    // Widths 105 and 100 give an offset of 2.5, rounded to 2; widths 107 and 100 give 3.5, rounded
    // to 4.
    int l = other.Left() + roundHalfEven((other.Width() - Width()) / 2.0);
    int t = other.Top() + roundHalfEven((other.Height() - Height()) / 2.0);
    SetBounds(l, t, Width(), Height());
}

void Form::changeScale(int m, int d) {
    // A window keeps its position; its contents, size and font scale.
    std::vector<Control*> kids = Controls();
    for (Control* c : kids) c->changeScale(m, d);
    setBoundsQuiet(Left(), Top(), MulDiv(Width(), m, d), MulDiv(Height(), m, d));
    if (!ParentFont()) {
        // Only a font of the form's own is scaled here; the flag is raised just around that one
        // change.
        fontQuiet_ = true;
        Font().Size(MulDiv(Font().Size(), m, d));
        fontQuiet_ = false;
    }
    // Comes last, so the fit is measured on children that are already scaled.
    if (autoSize_) fitToContents();
}

// ------------------------------------------------------------------ host side

bool Form::acceptsUserInput() const {
    Application* a = Application::current();
    return Visible() && Enabled() && !(a && a->blocked(this));
}

// True means the click was accepted, not that the window closed: the close handlers may still
// refuse.
bool Form::userClose() {
    if (!acceptsUserInput() || !(borderIcons_ & biSystemMenu)) return false;
    guard([this] { Close(); });
    return true;
}

bool Form::userActivate() {
    if (!acceptsUserInput()) return false;
    guard([this] { activate(); });
    return true;
}

void Form::userMoved(int left, int top, int width, int height) { SetBounds(left, top, width, height); }

}  // namespace ui
