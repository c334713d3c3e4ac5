// A form as a top-level window. Its Left/Top place the window (frame
// included, as the classic window position), Width/Height are the client
// area the controls are laid out in.

#include <QCloseEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <unistd.h>

#include "platform/ui/application.h"
#include "platform/ui_qt/convert.h"
#include "platform/ui_qt/qt_host.h"
#include "platform/ui_qt/views.h"
#include "platform/ui_qt/x11.h"

namespace uiqt {

namespace {

// The offscreen platform has no stacking of windows (and says so on each raise).
void raiseWindow(QWidget* w) {
    static const bool stacked = QGuiApplication::platformName() != QLatin1String("offscreen");
    if (stacked) w->raise();
}

// Whether the keyboard focus of the X display is in a window of another
// program (a report the user went on to in the office): a window the
// program activates by itself must not take it from there. The process a
// window belongs to is its _NET_WM_PID, looked for up to the top window.
bool focusInAnotherProgram() {
    xcb_connection_t* c = x11::Connection();
    if (!c) return false;
    xcb_window_t w = x11::InputFocus(c).value_or(XCB_NONE);
    const xcb_atom_t pidAtom = x11::Atom(c, "_NET_WM_PID", true);
    if (pidAtom == XCB_ATOM_NONE) return false;
    for (int depth = 0; depth < 8 && w != XCB_NONE && w != XCB_INPUT_FOCUS_POINTER_ROOT; ++depth) {
        auto* prop = xcb_get_property_reply(c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        if (prop && xcb_get_property_value_length(prop) == 4) {
            std::uint32_t pid = 0;
            std::memcpy(&pid, xcb_get_property_value(prop), 4);
            std::free(prop);
            return pid != static_cast<std::uint32_t>(::getpid());
        }
        std::free(prop);
        w = x11::ParentOf(c, w);
    }
    return false;
}

class FormView : public ControlView {
public:
    using ControlView::ControlView;

protected:
    ui::Form& model() const { return static_cast<ui::Form&>(control_); }

    QWidget* createWidget(QWidget*) override {
        auto* w = new QWidget(nullptr, Qt::Window);
        w->setFocusPolicy(Qt::NoFocus);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        return w;
    }

    void apply(ui::Prop p) override {
        switch (p) {
            case ui::Prop::BorderStyle:
            case ui::Prop::BorderIcons:
            case ui::Prop::FormStyle: applyFlags(); break;
            case ui::Prop::WindowState:
                if (widget_->isVisible()) widget_->setWindowState(qtState());
                break;
            case ui::Prop::Active:
                // A window the program activates by itself (the owner of a
                // dialog that closed) does not climb over the window of
                // another program the user went on to, such as a report the
                // dialog opened in the office.
                if (model().Active() && widget_->isVisible() && !focusInAnotherProgram()) {
                    raiseWindow(widget_);
                    widget_->activateWindow();
                }
                break;
            default: ControlView::apply(p);
        }
    }

    Qt::WindowStates qtState() const {
        switch (model().WindowState()) {
            case ui::WindowState::Maximized: return Qt::WindowMaximized;
            case ui::WindowState::Minimized: return Qt::WindowMinimized;
            default: return Qt::WindowNoState;
        }
    }

    bool fixedSize() const {
        ui::BorderStyle b = model().BorderStyle();
        return b != ui::BorderStyle::Sizeable && b != ui::BorderStyle::SizeToolWin;
    }

    void applyFlags() {
        ui::Form& f = model();
        Qt::WindowFlags flags = Qt::Window;
        ui::BorderStyle b = f.BorderStyle();
        if (b == ui::BorderStyle::ToolWindow || b == ui::BorderStyle::SizeToolWin) flags = Qt::Tool;
        if (b == ui::BorderStyle::None) {
            flags |= Qt::FramelessWindowHint;
        } else {
            flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
            ui::BorderIcons icons = f.BorderIcons();
            if (icons & ui::biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            // A dialog frame has no minimise or maximise button.
            if (b != ui::BorderStyle::Dialog && (icons & ui::biSystemMenu)) {
                if (icons & ui::biMinimize) flags |= Qt::WindowMinimizeButtonHint;
                if (icons & ui::biMaximize) flags |= Qt::WindowMaximizeButtonHint;
            }
        }
        if (f.FormStyle() == ui::FormStyle::StayOnTop) flags |= Qt::WindowStaysOnTopHint;
        if (widget_->windowFlags() == flags) return;
        bool shown = widget_->isVisible();
        widget_->setWindowFlags(flags);  // hides the window
        applyGeometry();
        if (shown) widget_->show();
    }

    void applyGeometry() override {
        ui::Form& f = model();
        QSize size(f.Width(), f.Height());
        if (fixedSize()) {
            widget_->setFixedSize(size);
        } else {
            widget_->setMinimumSize(0, 0);
            widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        // Always set, even when equal to Qt's defaults: a window never
        // resized or moved explicitly is fitted to its children and placed
        // by Qt when it is shown.
        widget_->resize(size);
        widget_->move(f.Left(), f.Top());
        if (widget_->isVisible()) placeFrame();
    }

    // A native window made before its first show (a dialog gets one early,
    // to be transient for its owner) has no frame yet when it is shown:
    // Qt would put its client area at the position, the title bar above the
    // screen's edge, and the frame there only from the next show on. So on
    // every show, and on every move while shown, the position is the
    // frame's. (A hidden window is only moved: its native window takes the
    // widget's geometry when it shows.)
    // A window moved by its show handler is asked for its place while the
    // window manager is still framing it, which may leave it where it was
    // mapped: the place is asked for once more when the window manager
    // first moves it. That move may come before the window manager has
    // framed it, so the frame (as the X server has it, see seen()) is also
    // looked at for a short while after the show: while it stands
    // elsewhere than the form's place, the place is asked for again, once
    // the window manager has had a moment for the last request (a request
    // made just as the frame became known was left unanswered now and
    // then, the title bar above the screen); once it has stood at the place
    // for a moment, a later move is the user's.
    void placeFrame() {
        ui::Form& f = model();
        if (QWindow* h = widget_->windowHandle()) h->setFramePosition(QPoint(f.Left(), f.Top()));
        placing_ = true;
        framedChecks_ = kFramedChecks;
        framedSteady_ = 0;
        framedWait_ = 0;
        framedAsked_.reset();
        if (!framedCheck_) {
            framedCheck_ = new QTimer(this);
            framedCheck_->setInterval(20);
            connect(framedCheck_, &QTimer::timeout, this, [this] { checkFramed(); });
        }
        framedCheck_->start();
    }
    void checkFramed() {
        if (--framedChecks_ <= 0) framedCheck_->stop();
        if (!widget_->isVisible()) return;
        const x11::Placement now = seen();
        if (!now.framed()) return;  // not framed yet, or never (no window manager)
        const QRect frame = now.frame;
        if (widget_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) {
            framedCheck_->stop();
            return;
        }
        ui::Form& f = model();
        const QPoint place(f.Left(), f.Top());
        if (frame.topLeft() == place) {
            if (++framedSteady_ >= kFramedSteady) framedCheck_->stop();
            return;
        }
        framedSteady_ = 0;
        if (framedWait_ > 0) {
            --framedWait_;
            return;
        }
        // A request that left the frame where it stood is not answered when
        // made again as it was (openbox kept the dish choice's client area
        // at the place, its title bar above the screen, through 25 of them):
        // the window is asked a pixel lower first, then at its place. One
        // that moved the frame, but not to the place, was read with the
        // frame counted otherwise (the frame put where the client area was
        // asked for, 1 show of about 200): it is asked again that far the
        // other way.
        QPoint ask = place;
        if (framedAsked_) {
            if (framedAsked_->frame == frame.topLeft())
                ask = framedAsked_->asked == place ? place + QPoint(0, 1) : place;
            else
                ask = framedAsked_->asked - (frame.topLeft() - place);
        }
        framedAsked_ = Asked{frame.topLeft(), ask};
        if (QWindow* h = widget_->windowHandle()) h->setFramePosition(ask);
        framedWait_ = kFramedWait;
    }
    // The last request: where the frame stood then, and the place asked.
    struct Asked {
        QPoint frame, asked;
    };
    std::optional<Asked> framedAsked_;
    // Where the window stands as the user sees it: as the X server has it,
    // else (off X11) as Qt has it. Qt's note of the frame is not enough: it
    // learns the frame only from a move or resize the window manager
    // reports, and a window shown again at the place it had may get none
    // (the dish choice's second show, about 1 in 100 on a busy machine),
    // which left the frame unknown to it for good.
    x11::Placement seen() const {
        if (xcb_connection_t* c = x11::Connection(); c && widget_->internalWinId()) {
            if (auto p = x11::PlacementOf(c, static_cast<xcb_window_t>(widget_->internalWinId()))) {
                // The X server counts device pixels.
                const qreal ratio = widget_->devicePixelRatioF();
                if (ratio != 1.0) {
                    auto logical = [ratio](const QRect& r) {
                        return QRect(QPoint(qRound(r.x() / ratio), qRound(r.y() / ratio)),
                                     QSize(qRound(r.width() / ratio), qRound(r.height() / ratio)));
                    };
                    return {logical(p->frame), logical(p->client)};
                }
                return *p;
            }
        }
        return {widget_->frameGeometry(), widget_->geometry()};
    }
    // The window manager has framed the window (never, without one).
    bool frameKnown() const { return seen().framed(); }
    // The frame's place as the user sees it; the client area's while unframed.
    QPoint framePos() const { return seen().frame.topLeft(); }
    bool placing_ = false;
    static constexpr int kFramedChecks = 150;  // 3 s
    static constexpr int kFramedSteady = 5;    // 0.1 s at the place
    static constexpr int kFramedWait = 5;      // 0.1 s for a request
    int framedChecks_ = 0, framedSteady_ = 0, framedWait_ = 0;
    QTimer* framedCheck_ = nullptr;

    void applyCaption() override { widget_->setWindowTitle(qs(control_.Caption())); }

    void applyVisible() override {
        ui::Form& f = model();
        bool want = f.Visible();
        if (want == widget_->isVisible()) return;
        if (!want) {
            widget_->hide();
            widget_->setWindowModality(Qt::NonModal);
            return;
        }
        if (f.modal()) {
            // Qt blocks the other windows as the model does; the dialog
            // stays above the window it was opened from.
            QWidget* owner = r_.dialogParent();
            widget_->setWindowModality(Qt::ApplicationModal);
            if (owner && owner != widget_) {
                widget_->winId();
                if (QWindow* h = widget_->windowHandle(); h && owner->windowHandle())
                    h->setTransientParent(owner->windowHandle());
            }
        } else {
            keepOutOfModalBlock(f);
        }
        applyGeometry();
        placeFrame();
        widget_->setWindowState(qtState());
        widget_->show();
        raiseWindow(widget_);
        if (f.Active()) widget_->activateWindow();
        r_.syncFocus(&f);
    }

    // A modal window blocks the windows shown when it opened, not one shown
    // after it (the login's hint, shown from the login): the model takes
    // that one's input, and so must Qt, which blocks every window but the
    // modal window's own. So such a window is shown as the modal window's
    // own (transient for it; never when the modal window is its own), and
    // as nobody's once no modal window is open.
    void keepOutOfModalBlock(ui::Form& f) {
        QWindow* modal = QGuiApplication::modalWindow();
        QWindow* own = modal && f.acceptsUserInput() ? modal : nullptr;
        if (!own && !ownedByModal_) return;
        widget_->winId();
        QWindow* h = widget_->windowHandle();
        if (!h || h == own || (own && h->isAncestorOf(own, QWindow::IncludeTransients))) return;
        h->setTransientParent(own);
        ownedByModal_ = own != nullptr;
    }
    bool ownedByModal_ = false;

    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == widget_) {
            switch (e->type()) {
                case QEvent::Close:
                    // The model decides: it hides the window, or keeps it.
                    e->ignore();
                    input([this] { model().userClose(); });
                    return true;
                case QEvent::WindowActivate: {
                    QPointer<ControlView> self(this);
                    if (!model().Active()) input([this] { model().userActivate(); });
                    if (self) r_.syncFocus(&model());
                    return false;
                }
                case QEvent::WindowStateChange:
                    if (syncing_ == 0 && widget_->isVisible()) {
                        Qt::WindowStates st = widget_->windowState();
                        ui::WindowState s = st & Qt::WindowMinimized   ? ui::WindowState::Minimized
                                            : st & Qt::WindowMaximized ? ui::WindowState::Maximized
                                                                       : ui::WindowState::Normal;
                        if (s != model().WindowState()) input([&] { model().WindowState(s); });
                    }
                    return false;
                case QEvent::Move:
                case QEvent::Resize:
                    if (e->type() == QEvent::Move && e->spontaneous() && placing_) {
                        placing_ = false;
                        ui::Form& f = model();
                        if (framePos() != QPoint(f.Left(), f.Top())) {
                            if (QWindow* h = widget_->windowHandle()) h->setFramePosition(QPoint(f.Left(), f.Top()));
                            return false;
                        }
                    }
                    if (e->spontaneous() && syncing_ == 0 && widget_->isVisible()) {
                        QPoint p = framePos();
                        QSize s = widget_->size();
                        ui::Form& f = model();
                        // Where the framed window stands while it is being
                        // put at the form's place is the window manager's
                        // doing (or the place's request a pixel off), not
                        // the user's.
                        if (framedCheck_ && framedCheck_->isActive() && frameKnown()) p = QPoint(f.Left(), f.Top());
                        if (p != QPoint(f.Left(), f.Top()) || s != QSize(f.Width(), f.Height()))
                            input([&] { f.userMoved(p.x(), p.y(), s.width(), s.height()); });
                    }
                    return false;
                default: break;
            }
        }
        return ControlView::eventFilter(o, e);
    }
};

}  // namespace

std::unique_ptr<ControlView> makeFormView(Renderer& r, ui::Control& c) { return std::make_unique<FormView>(r, c); }

}  // namespace uiqt
