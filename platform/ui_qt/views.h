#pragma once
// The renderer's inside: one view per control of the model. A view owns the
// Qt widget that shows its control, applies every property change the
// control reports (so the widget follows the model at once), and turns the
// widget's input into the control's `user...` calls, which decide under the
// model's rules what the input does. The toolkit never changes a value on
// its own: after each user action the view writes the model's value back.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/form.h"

class QKeyEvent;
class QMouseEvent;

namespace uiqt {

class QtHost;
class Renderer;

class ControlView : public QObject {
public:
    ControlView(Renderer& r, ui::Control& c);
    ~ControlView() override;

    // Makes the widget under `parent` (null for a window) and shows the
    // control's whole state on it.
    void build(QWidget* parent);
    ui::Control& control() const { return control_; }
    ui::Form* form() const { return form_; }
    QWidget* widget() const { return widget_; }
    // Where the widgets of child controls go.
    virtual QWidget* container() const { return widget_; }
    // Applies every property.
    void applyAll();
    // Called by the renderer when the control reports a change.
    void changed(ui::Prop p);
    // The view of a child sheet changed its caption or tab (page controls).
    virtual void childChanged(ControlView&) {}
    // Whether the widget should be shown within its parent.
    virtual bool shownInParent() const { return control_.Visible(); }

protected:
    virtual QWidget* createWidget(QWidget* parent) = 0;
    // Kind-specific properties; the base handles geometry, state, colour,
    // font, hint, focus, repaint and children.
    virtual void apply(ui::Prop p);
    virtual void applyGeometry();
    virtual void applyVisible();
    virtual void applyCaption() {}
    virtual void applyColor();
    virtual void applyFont();
    void applyHint();
    // Controls clicked by a press and release inside them (panels, labels,
    // images); buttons report their own clicks.
    virtual bool clickOnRelease() const { return true; }
    // A view that handles mouse input itself (grids, lists) returns true.
    virtual bool mouseInput(QObject* part, QMouseEvent* e) { return false; }
    // Whether the wheel also scrolls the widget (grids scroll through the model).
    virtual bool wheelToWidget() const { return true; }
    // Writes the values the user can change (text, check state, index ...)
    // back from the model, after the user acted on the widget.
    virtual void applyValue() {}

    // Routes the input of a part of the widget (viewport, inner edit) here.
    void watch(QWidget* part);
    // Stops listening to the widget and its parts (before they go).
    void unwatch();
    bool eventFilter(QObject* o, QEvent* e) override;
    // Runs code on behalf of a Qt event; nothing may escape into Qt.
    void input(const std::function<void()>& f);
    // A widget signal that is the user's action: runs f (unless the view
    // itself is writing to the widget), then writes the model's values back.
    void fromUser(const std::function<void()>& f);
    // Types a character into the part as the toolkit does.
    void typeChar(QObject* part, char32_t c, Qt::KeyboardModifiers mods);
    QPoint toControl(QObject* part, QPointF p) const;
    bool keyPress(QObject* part, QKeyEvent* e);
    bool keyRelease(QObject* part, QKeyEvent* e);
    bool mouseEvent(QObject* part, QMouseEvent* e);
    // Hands an event to the part itself (no filters), then stops it, so it
    // never reaches the controls below.
    // never reach the controls below. A view whose widget routes a part's
    // input itself (a scroll area's viewport) delivers it that way.
    virtual bool deliver(QObject* part, QEvent* e);
    // After the user acted on the widget: the model's values and focus back.
    void resync();

    Renderer& r_;
    ui::Control& control_;
    ui::Form* form_;
    QPointer<QWidget> widget_;
    int observer_ = 0;
    std::vector<QPointer<QWidget>> parts_;
    // Above zero while the view writes to its widget (Qt's signals are
    // then no user input).
    int syncing_ = 0;
    bool pressed_ = false;

    friend class Renderer;
};

// Guards a write to the widget: signals it raises are no user input.
class Syncing {
public:
    explicit Syncing(int& n) : n_(n) { ++n_; }
    ~Syncing() { --n_; }
    Syncing(const Syncing&) = delete;
    Syncing& operator=(const Syncing&) = delete;

private:
    int& n_;
};

// The views of all controls, by control.
class Renderer {
public:
    explicit Renderer(QtHost& host);
    ~Renderer();

    QtHost& host() const { return host_; }
    // A window was created. Its views are built when it is first shown (or
    // a widget of it is asked for): every window of the program exists from
    // the start, most are never opened, and building all of them would hold
    // the start-up back.
    void formCreated(ui::Form& f);
    void formDestroyed(ui::Form& f);
    // Builds the views of `f` now, if they are not built yet.
    void materialize(ui::Form& f);
    ControlView* viewOf(const ui::Control* c) const;
    ControlView* viewOfWidget(const QWidget* w) const;
    QWidget* windowOf(const ui::Form* f) const;
    // The window Qt should put a dialog over (the active form's).
    QWidget* dialogParent() const;

    // The children of `parent` changed: views for new ones, reparenting,
    // stacking order.
    void reconcile(ControlView& parent);
    // The control is going away (its own destructor reports it).
    void controlDestroyed(ui::Control& c);
    // Gives the Qt keyboard focus to the model's focused control of `f`.
    void syncFocus(ui::Form* f);
    bool settingFocus() const { return settingFocus_ > 0; }

private:
    ControlView& create(ui::Control& c, QWidget* parent);
    void createTree(ui::Control& c, QWidget* parent);
    void drop(ControlView* v);
    void forget(ControlView* v);
    void park(QWidget* w);

    QtHost& host_;
    std::map<const ui::Control*, std::unique_ptr<ControlView>> views_;
    std::map<const QWidget*, ControlView*> byWidget_;
    std::unique_ptr<QWidget> limbo_;  // hidden home of widgets whose control has no parent
    // Windows created but not yet built: the observer that waits for their
    // showing.
    std::map<ui::Form*, int> unbuilt_;
    int settingFocus_ = 0;
};

// Makes the view for a control of any kind.
std::unique_ptr<ControlView> makeView(Renderer& r, ui::Control& c);
std::unique_ptr<ControlView> makeFormView(Renderer& r, ui::Control& c);
std::unique_ptr<ControlView> makeGridView(Renderer& r, ui::Control& c);

}  // namespace uiqt
