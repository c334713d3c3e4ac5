/*
 * Shows the model's controls as Qt widgets and passes the user's input back to the model. A
 * Renderer keeps a ControlView for a built control and can find it by control or by widget; a form
 * that is still hidden has just an observer until it becomes visible. Model changes go from the
 * observer through changed() to apply() and the widget. Qt events go through eventFilter() to a
 * `user...` member, then to the widget if the model lets them, and resync() writes the model's
 * value back. The syncing_ and settingFocus_ counters mark the program's own writes, so that their
 * echoes are not taken for input. Handlers may destroy the view that called them, hence the
 * QPointer checks after input().
 */
#include "platform/ui_qt/views.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/ui/application.h"
#include "platform/ui_qt/convert.h"
#include "platform/ui_qt/qt_host.h"

namespace uiqt {

// ------------------------------------------------------------------ ControlView

ControlView::ControlView(Renderer& r, ui::Control& c) : r_(r), control_(c), form_(c.form()) {}

// The filters go first, so events sent while the widget is being deleted do not reach a
// half-destroyed view. A widget already deleted with its window, or handed to deleteLater() by
// drop(), reads as null here and is not deleted twice.
ControlView::~ControlView() {
    unwatch();
    delete widget_.data();
}

// Event filtering starts before the first applyAll(), but the state written there runs under the
// syncing guard, so a FocusIn it causes is not reported to the model.
void ControlView::build(QWidget* parent) {
    widget_ = createWidget(parent);
    watch(widget_);
    widget_->setMouseTracking(true);
    applyAll();
}

// For the widget itself and for inner widgets that take input in its place. A part must be a
// descendant of widget_, since toControl() maps its points upwards. Mouse tracking makes moves
// arrive with no button held.
void ControlView::watch(QWidget* part) {
    part->installEventFilter(this);
    part->setMouseTracking(true);
    parts_.emplace_back(part);
}

void ControlView::unwatch() {
    for (const QPointer<QWidget>& p : parts_)
        if (p) p->removeEventFilter(this);
    parts_.clear();
}

// Writes the whole state of the control, for a new widget and for one that changed its parent.
void ControlView::applyAll() {
    if (!widget_) return;
    Syncing s(syncing_);
    for (ui::Prop p : {ui::Prop::Font, ui::Prop::Color, ui::Prop::Caption, ui::Prop::Bounds, ui::Prop::Enabled,
                       ui::Prop::Hint})
        apply(p);
    // Kind-specific properties: every view reads its whole state on these.
    for (ui::Prop p :
         {ui::Prop::Items, ui::Prop::ItemIndex, ui::Prop::Checked, ui::Prop::ReadOnly, ui::Prop::MaxLength,
          ui::Prop::PasswordChar, ui::Prop::Alignment, ui::Prop::Layout, ui::Prop::WordWrap, ui::Prop::ScrollBars,
          ui::Prop::Style, ui::Prop::Columns, ui::Prop::MultiSelect, ui::Prop::Selection, ui::Prop::ItemHeight,
          ui::Prop::Default, ui::Prop::Glyph, ui::Prop::Down, ui::Prop::Flat, ui::Prop::Bevel, ui::Prop::BorderStyle,
          ui::Prop::Transparent, ui::Prop::AutoSize, ui::Prop::BorderIcons, ui::Prop::FormStyle, ui::Prop::ActivePage,
          ui::Prop::TabVisible, ui::Prop::Picture, ui::Prop::Stretch, ui::Prop::DateTime, ui::Prop::Format,
          ui::Prop::Kind, ui::Prop::Position, ui::Prop::Min, ui::Prop::Max, ui::Prop::Progress, ui::Prop::DataSource,
          ui::Prop::Rows, ui::Prop::RowHeight, ui::Prop::Options, ui::Prop::CurrentRow, ui::Prop::TopRow,
          ui::Prop::Active, ui::Prop::WindowState})
        apply(p);
    // Visible comes last, so the widget appears with its size, font and contents already set.
    apply(ui::Prop::Visible);
}

void ControlView::changed(ui::Prop p) {
    if (!widget_) return;
    Syncing s(syncing_);
    apply(p);
}

void ControlView::apply(ui::Prop p) {
    switch (p) {
        case ui::Prop::Bounds: applyGeometry(); break;
        case ui::Prop::Enabled: widget_->setEnabled(control_.Enabled()); break;
        case ui::Prop::Visible:
        case ui::Prop::Showing: applyVisible(); break;
        case ui::Prop::Caption:
            // The accessible name depends on whether the caption is blank, so a new caption also
            // means a new look at the hint.
            applyCaption();
            applyHint();
            break;
        case ui::Prop::Color: applyColor(); break;
        case ui::Prop::Font: applyFont(); break;
        case ui::Prop::Hint: applyHint(); break;
        case ui::Prop::Focus:
            r_.syncFocus(form_);
            widget_->update();
            break;
        case ui::Prop::Repaint: widget_->update(); break;
        // The list of children changed: widgets are created, moved or parked to match it.
        case ui::Prop::Controls: r_.reconcile(*this); break;
        default: break;
    }
}

void ControlView::applyGeometry() {
    widget_->setGeometry(control_.Left(), control_.Top(), control_.Width(), control_.Height());
}

void ControlView::applyVisible() { widget_->setVisible(shownInParent()); }

void ControlView::applyHint() {
    // As the classic hint: shown when the control or a parent asks for hints.
    bool show = false;
    // Climbs until one control says yes: a button with ShowHint off, on a panel with it on, shows
    // its hint. The text is still the button's own.
    for (const ui::Control* c = &control_; c && !show; c = c->Parent()) show = c->ShowHint();
    widget_->setToolTip(show ? qs(control_.Hint()) : QString());
    // A control without a caption (a glyph button, a space bar's blank) is
    // named by its hint for screen readers and tests; a captioned one keeps
    // its caption.
    widget_->setAccessibleName(qs(control_.Caption()).trimmed().isEmpty() ? qs(control_.Hint()) : QString());
}

// Starts from the widget's present palette, as applyFont() does, so neither undoes the colours the
// other has set. Without the auto-fill a child widget would not paint this background by itself.
void ControlView::applyColor() {
    QPalette pal = widget_->palette();
    pal.setColor(QPalette::Window, qcolor(control_.Color()));
    widget_->setPalette(pal);
    widget_->setAutoFillBackground(true);
}

void ControlView::applyFont() {
    const ui::FontData& f = control_.Font().data();
    widget_->setFont(qfont(f));
    QPalette pal = widget_->palette();
    QColor c = qcolor(f.color);
    // Disabled text keeps the style's grey.
    for (auto g : {QPalette::Active, QPalette::Inactive}) {
        // Labels, edit fields and buttons each draw their text with a different one of these
        // roles, so the three are set together.
        pal.setColor(g, QPalette::WindowText, c);
        pal.setColor(g, QPalette::Text, c);
        pal.setColor(g, QPalette::ButtonText, c);
    }
    widget_->setPalette(pal);
}

// An exception in `f` ends in the host's error box, and the rest of `f` is skipped. Callers
// therefore preset their result to refused or false: a handler that throws counts as a refusal.
void ControlView::input(const std::function<void()>& f) { r_.host().run(f); }

// For changes a widget reports by itself. While syncing, the report is an echo of the model's own
// value and is dropped. Afterwards resync() puts back the model's value, which may differ from
// what the user entered if the model refused or altered it.
void ControlView::fromUser(const std::function<void()>& f) {
    if (syncing_) return;
    QPointer<ControlView> self(this);
    input(f);
    if (self) resync();
}

// Turns a point of an inner part into the control's coordinates: with the part at (3, 2) in the
// widget, its point (10, 5) becomes (13, 7).
QPoint ControlView::toControl(QObject* part, QPointF p) const {
    QPoint pt = p.toPoint();
    auto* w = qobject_cast<QWidget*>(part);
    if (w && w != widget_ && widget_) pt = w->mapTo(widget_, pt);
    return pt;
}

// Calls event() directly, which passes by the event filters, so this view does not see the same
// event again. The event is accepted whatever the widget did with it, or Qt would offer it to the
// parent widget and the parent's control would get it too. True tells Qt that the delivery is
// done.
bool ControlView::deliver(QObject* part, QEvent* e) {
    part->event(e);
    e->accept();
    return true;
}

void ControlView::resync() {
    if (widget_) {
        Syncing s(syncing_);
        applyValue();
    }
    r_.syncFocus(form_);
}

// Types one character as a key press made up here. 8, 9, 13 and 27 become their real keys, since
// widgets act on the key code for these; other codes below 32 are dropped, and the rest travel as
// text with an unknown key.
void ControlView::typeChar(QObject* part, char32_t c, Qt::KeyboardModifiers mods) {
    int key = 0;
    switch (c) {
        case 8: key = Qt::Key_Backspace; break;
        case 9: key = Qt::Key_Tab; break;
        case 13: key = Qt::Key_Return; break;
        case 27: key = Qt::Key_Escape; break;
        default:
            if (c < 32) return;
            key = Qt::Key_unknown;
    }
    // Only Shift is kept: with Ctrl or Alt the widget could take the character for a shortcut.
    QKeyEvent ev(QEvent::KeyPress, key, mods & Qt::ShiftModifier, QString::fromUcs4(&c, 1));
    deliver(part, &ev);
}

// A key passes up to three stages: userKeyDown(), then userKeyPress() if it types a character,
// then the widget. Refused or Handled at the first stage, or anything but Default at the second,
// ends it, and resync() restores the widget from the model.
bool ControlView::keyPress(QObject* part, QKeyEvent* e) {
    QPointer<ControlView> self(this);
    int key = virtualKey(*e);
    ui::ShiftState s = shiftState(e->modifiers());
    ui::KeyOutcome down = ui::KeyOutcome::Default;
    if (key) {
        // Stays so if the handler throws, and the key then goes no further.
        down = ui::KeyOutcome::Refused;
        input([&] { down = control_.userKeyDown(key, s); });
    }
    if (!self) return true;
    if (down == ui::KeyOutcome::Refused || down == ui::KeyOutcome::Handled) {
        e->accept();
        resync();
        return true;
    }
    char32_t typed = typedChar(*e);
    if (typed) {
        char32_t c = typed;
        ui::KeyOutcome press = ui::KeyOutcome::Refused;
        input([&] { press = control_.userKeyPress(c); });
        if (!self) return true;
        if (press != ui::KeyOutcome::Default) {
            e->accept();
            resync();
            return true;
        }
        // If a handler turns '.' into ',', c differs from typed: the original event is withheld
        // and ',' is typed in its place.
        if (c != typed || down == ui::KeyOutcome::KeyCleared) {
            // A handler changed the character, or kept the toolkit from
            // acting on the key: type the character alone.
            typeChar(part, c, e->modifiers());
            if (self) resync();
            return true;
        }
    } else if (down == ui::KeyOutcome::KeyCleared) {
        // The key was cleared and types nothing, so there is nothing left for the widget.
        e->accept();
        resync();
        return true;
    }
    deliver(part, e);
    if (self) resync();
    return true;
}

bool ControlView::keyRelease(QObject* part, QKeyEvent* e) {
    // A held key makes Qt send repeated releases; the model hears of the last, real one alone.
    if (e->isAutoRepeat()) return deliver(part, e);
    QPointer<ControlView> self(this);
    int key = virtualKey(*e);
    ui::KeyOutcome up = ui::KeyOutcome::Default;
    if (key) {
        up = ui::KeyOutcome::Refused;
        input([&] { up = control_.userKeyUp(key, shiftState(e->modifiers())); });
    }
    if (!self) return true;
    // Unlike a key press, a release is kept from the widget just when it is refused; a handled one
    // still goes on, so the widget can finish what the press began.
    if (up == ui::KeyOutcome::Refused) {
        e->accept();
        return true;
    }
    deliver(part, e);
    if (self) resync();
    return true;
}

// The view's own mouseInput() has the first say, and true from it ends the matter. Otherwise a
// press and a move go to the model before the widget, but a release goes to the widget first.
bool ControlView::mouseEvent(QObject* part, QMouseEvent* e) {
    QPointer<ControlView> self(this);
    if (mouseInput(part, e)) return true;
    QPoint p = toControl(part, e->position());
    ui::MouseButton b = mouseButton(e->button());
    ui::ShiftState s = shiftState(e->modifiers(), e->buttons());
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            bool dbl = e->type() == QEvent::MouseButtonDblClick;
            bool ok = false;
            input([&] {
                // The model gets a double click as a mouse down with ssDouble, followed by
                // userDblClick() if that press was accepted and the button is the left one.
                ok = control_.userMouseDown(b, dbl ? s | ui::ssDouble : s, p.x(), p.y());
                if (ok && dbl && b == ui::MouseButton::Left) control_.userDblClick();
            });
            if (!self) return true;
            if (!ok) {
                e->accept();
                return true;
            }
            // A double click is no second click of the control.
            pressed_ = !dbl && e->button() == Qt::LeftButton;
            deliver(part, e);
            if (self) resync();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            bool wasPressed = pressed_;
            // Cleared before delivery, because the click may run a handler with its own event
            // loop, which must not find an old press.
            pressed_ = false;
            deliver(part, e);  // a button reports its click from here
            if (!self) return true;
            // For views whose click is made here and not by the widget. The release must fall
            // inside the widget: at a width of 80, x = 79 clicks and x = 80 does not. The click
            // comes before userMouseUp().
            if (clickOnRelease() && wasPressed && e->button() == Qt::LeftButton && widget_ && widget_->rect().contains(p))
                input([&] { control_.userClick(); });
            if (!self) return true;
            input([&] { control_.userMouseUp(b, s, p.x(), p.y()); });
            if (self) resync();
            return true;
        }
        case QEvent::MouseMove:
            input([&] { control_.userMouseMove(s, p.x(), p.y()); });
            if (!self) return true;
            return deliver(part, e);
        default: return false;
    }
}

// True keeps the event from Qt's normal delivery; the key and mouse paths have by then passed it
// on through deliver() where it was allowed.
bool ControlView::eventFilter(QObject* o, QEvent* e) {
    if (!widget_) return false;
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: return mouseEvent(o, static_cast<QMouseEvent*>(e));
        case QEvent::Wheel: {
            auto* w = static_cast<QWheelEvent*>(e);
            QPoint p = toControl(o, w->position());
            QPointer<ControlView> self(this);
            bool ok = false;
            input([&] {
                // The delta is passed on in Qt's units, 120 for one notch of a common wheel,
                // positive when turned away from the user.
                ok = control_.userMouseWheel(w->angleDelta().y(), shiftState(w->modifiers(), w->buttons()), p.x(), p.y());
            });
            if (!self) return true;
            // Accepted even when unused, so that a parent does not scroll instead.
            if (!ok || !wheelToWidget()) {
                e->accept();
                if (self) resync();
                return true;
            }
            return deliver(o, e);
        }
        case QEvent::ContextMenu: {
            // Without a menu of the control, the event takes Qt's usual course. With one, nothing
            // of this view is touched after the call, as a menu handler may have destroyed it.
            if (!control_.PopupMenu()) return false;
            auto* c = static_cast<QContextMenuEvent*>(e);
            QPoint p = toControl(o, c->pos());
            input([&] { control_.userContextMenu(p.x(), p.y()); });
            e->accept();
            return true;
        }
        case QEvent::KeyPress: return keyPress(o, static_cast<QKeyEvent*>(e));
        case QEvent::KeyRelease: return keyRelease(o, static_cast<QKeyEvent*>(e));
        case QEvent::FocusIn:
            // Focus the user moved by a click or Tab is reported to the model; syncFocus() then
            // moves it back if the model kept another active control. The widget still gets the
            // event.
            if (!r_.settingFocus() && syncing_ == 0) {
                QPointer<ControlView> self(this);
                input([&] { control_.userFocus(); });
                if (self) r_.syncFocus(form_);
            }
            return false;
        default: return false;
    }
}

// ------------------------------------------------------------------ Renderer

Renderer::Renderer(QtHost& host) : host_(host), limbo_(std::make_unique<QWidget>()) {
    limbo_->hide();
}

Renderer::~Renderer() {
    // These observers call into this object, so they must be gone before it is.
    for (auto& [f, observer] : unbuilt_) f->unobserve(observer);
    unbuilt_.clear();
    // The forms are listed first because formDestroyed() erases from views_, which must not happen
    // while looping over it.
    std::vector<ui::Form*> forms;
    for (auto& [c, v] : views_)
        if (c == v->form()) forms.push_back(v->form());
    for (ui::Form* f : forms) formDestroyed(*f);
    views_.clear();
}

ControlView* Renderer::viewOf(const ui::Control* c) const {
    auto it = views_.find(c);
    return it == views_.end() ? nullptr : it->second.get();
}

ControlView* Renderer::viewOfWidget(const QWidget* w) const {
    auto it = byWidget_.find(w);
    return it == byWidget_.end() ? nullptr : it->second;
}

// Null for a null form and for one not built yet, so dialogParent() can pass on what the
// application returns unchecked.
QWidget* Renderer::windowOf(const ui::Form* f) const {
    ControlView* v = viewOf(f);
    return v ? v->widget() : nullptr;
}

// Picks the topmost window so that a dialog does not open behind it: Qt's active modal widget,
// then the last modal form, then the active and the main form if they are visible.
QWidget* Renderer::dialogParent() const {
    ui::Application* a = ui::Application::current();
    if (!a) return nullptr;
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    auto modal = a->modalForms();
    if (!modal.empty())
        if (QWidget* w = windowOf(modal.back())) return w;
    if (QWidget* w = windowOf(a->ActiveForm()); w && w->isVisible()) return w;
    if (QWidget* w = windowOf(a->MainForm()); w && w->isVisible()) return w;
    return nullptr;
}

ControlView& Renderer::create(ui::Control& c, QWidget* parent) {
    auto v = makeView(*this, c);
    ControlView& ref = *v;
    views_[&c] = std::move(v);
    // The view is looked up anew at each change and not captured, so a change that arrives after
    // its view is gone does nothing.
    ref.observer_ = c.observe([this, &c](ui::Object&, ui::Prop p) {
        if (p == ui::Prop::Destroyed) {
            controlDestroyed(c);
            return;
        }
        if (ControlView* view = viewOf(&c)) view->changed(p);
    });
    ref.build(parent);
    // Only possible after build(), which makes the widget.
    byWidget_[ref.widget()] = &ref;
    return ref;
}

// Builds a parent before its children, since they need its container() as their Qt parent.
void Renderer::createTree(ui::Control& c, QWidget* parent) {
    ControlView& v = create(c, parent);
    for (ui::Control* k : c.Controls()) {
        ControlView* kv = viewOf(k);
        if (!kv) {
            createTree(*k, v.container());
        } else if (kv->widget() && kv->widget()->parentWidget() != v.container()) {
            // A control moved here from a built window while this one was
            // not built yet.
            kv->widget()->setParent(v.container());
            // setParent() hides a widget, so applyAll() is needed to show it again; the form is
            // set first because focus is synchronised through it.
            kv->form_ = k->form();
            kv->applyAll();
        }
    }
    // Later siblings lie above earlier ones, as the model orders them.
    for (ui::Control* k : c.Controls())
        if (ControlView* kv = viewOf(k); kv && kv->widget()) kv->widget()->raise();
}

// A visible form is built at once, a hidden one when it is first shown. A second call for the same
// form does nothing.
void Renderer::formCreated(ui::Form& f) {
    if (viewOf(&f) || unbuilt_.count(&f)) return;
    if (f.Visible()) {
        createTree(f, nullptr);
        return;
    }
    unbuilt_[&f] = f.observe([this, &f](ui::Object&, ui::Prop p) {
        // These properties change on hiding as well, hence the look at Visible().
        if ((p == ui::Prop::Visible || p == ui::Prop::Showing) && f.Visible()) materialize(f);
    });
}

void Renderer::materialize(ui::Form& f) {
    auto it = unbuilt_.find(&f);
    if (it == unbuilt_.end()) return;
    // The waiting observer is removed before createTree() gives the form its regular one.
    f.unobserve(it->second);
    unbuilt_.erase(it);
    createTree(f, nullptr);
}

// Works in three steps: the form's views are cut off from model and events, the window is deleted
// with its child widgets, and then the views are erased. By that time their widget pointers are
// null, so their destructors delete nothing twice.
void Renderer::formDestroyed(ui::Form& f) {
    if (auto it = unbuilt_.find(&f); it != unbuilt_.end()) {
        f.unobserve(it->second);
        unbuilt_.erase(it);
    }
    ControlView* fv = viewOf(&f);
    if (!fv) return;
    std::vector<const ui::Control*> gone;
    for (auto& [c, v] : views_)
        if (v->form() == &f || c == &f) gone.push_back(c);
    for (const ui::Control* c : gone) {
        ControlView* v = viewOf(c);
        const_cast<ui::Control*>(c)->unobserve(v->observer_);
        v->unwatch();
        forget(v);
    }
    // The window takes its child widgets with it.
    if (QWidget* w = fv->widget()) {
        w->hide();
        delete w;
    }
    for (const ui::Control* c : gone) views_.erase(c);
}

// Keeps the widget of a control without a parent alive and out of sight. With no Qt parent at all
// it would count as a window; createTree() or reconcile() takes it back when the control gets a
// new place.
void Renderer::park(QWidget* w) {
    w->hide();
    w->setParent(limbo_.get());
}

// Brings the child widgets in line with the model's list: missing ones are built, those under
// another parent are moved here, and then they are raised in list order, so the last child lies on
// top.
void Renderer::reconcile(ControlView& parent) {
    QWidget* cont = parent.container();
    if (!cont) return;
    const auto& kids = parent.control().Controls();
    for (ui::Control* k : kids) {
        ControlView* v = viewOf(k);
        if (!v) {
            createTree(*k, cont);
        } else if (v->widget() && v->widget()->parentWidget() != cont) {
            v->widget()->setParent(cont);
            v->form_ = k->form();
            Syncing s(v->syncing_);
            // Also makes the widget visible again, as setParent() has hidden it.
            v->applyAll();
        }
    }
    for (ui::Control* k : kids)
        if (ControlView* v = viewOf(k); v && v->widget()) v->widget()->raise();
    // Children that left without a new parent go out of sight.
    for (QObject* o : cont->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        ControlView* v = w ? viewOfWidget(w) : nullptr;
        if (v && v != &parent && !v->control().Parent()) park(w);
    }
}

// Runs from the observer while the control still lists its children. They are parked before
// drop(), because deleting the container would delete their widgets too.
void Renderer::controlDestroyed(ui::Control& c) {
    ControlView* v = viewOf(&c);
    if (!v) return;
    // Children that live on (not owned by this control) keep their widgets.
    if (QWidget* cont = v->container())
        for (ui::Control* k : c.Controls())
            if (ControlView* kv = viewOf(k); kv && kv->widget() && kv->widget()->parentWidget() == cont)
                park(kv->widget());
    c.unobserve(v->observer_);
    drop(v);
}

void Renderer::forget(ControlView* v) {
    // The widget is the key, so this must run while the view still holds it.
    if (v->widget()) byWidget_.erase(v->widget());
}

void Renderer::drop(ControlView* v) {
    // Taken now, because the erase at the end destroys the view.
    const ui::Control* key = &v->control();
    forget(v);
    v->unwatch();
    if (QWidget* w = v->widget()) {
        w->hide();
        // The widget may be delivering the event that destroyed its control.
        w->deleteLater();
        // Cleared so that the view's destructor, run by the erase below, does not delete at once
        // what deleteLater() has put off.
        v->widget_ = nullptr;
    }
    views_.erase(key);
}

// Moves Qt's focus to the model's active control, but only within an active form and to a visible
// widget, so it does not pull the focus out of another form.
void Renderer::syncFocus(ui::Form* f) {
    if (!f || !f->Active()) return;
    ui::Control* c = f->ActiveControl();
    ControlView* v = c ? viewOf(c) : nullptr;
    QWidget* w = v ? v->widget() : nullptr;
    if (!w || !w->isVisible()) return;
    QWidget* focus = QApplication::focusWidget();
    // Focus in an inner part, such as the editor of a compound control, counts as focus in the
    // control; moving it would disturb the typing.
    if (focus && (focus == w || w->isAncestorOf(focus))) return;
    // Makes eventFilter() ignore the FocusIn that setFocus() causes, which would otherwise go back
    // to the model as the user's.
    ++settingFocus_;
    w->setFocus(Qt::OtherFocusReason);
    --settingFocus_;
}

}  // namespace uiqt
