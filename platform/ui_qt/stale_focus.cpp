#include "platform/ui_qt/stale_focus.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>

#include <optional>
#include <set>

#include "platform/ui_qt/x11.h"

namespace uiqt {

namespace {

// Whether the keyboard focus of the display is now in `w` (or inside it).
bool HasFocus(xcb_connection_t* c, xcb_window_t w) {
    const std::optional<xcb_window_t> focus = x11::InputFocus(c);
    if (!focus) return true;
    xcb_window_t now = *focus;
    for (int depth = 0; depth < 16 && now != XCB_NONE; ++depth) {
        if (now == w) return true;
        now = x11::ParentOf(c, now);
    }
    return false;
}

// Qt acts on each FocusIn, FocusOut, WM_TAKE_FOCUS and _NET_ACTIVE_WINDOW
// (its own request for a window's activation, which it reads back) it
// reads: a window blocked by a modal one that gets or loses the focus, or
// is asked to take it, hands it to the modal window, and one the window
// manager asks to take the focus takes it. Read late, after the focus went
// on to another program, that takes it back from there. So these of a
// window that no longer has the focus are dropped, and with a FocusIn the
// FocusOut that ends it (the X server sends them in turn for each window):
// Qt sees none of that visit.
class StaleFocusFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* e = static_cast<xcb_generic_event_t*>(message);
        const int kind = e->response_type & ~0x80;
        if (kind != XCB_FOCUS_IN && kind != XCB_FOCUS_OUT && kind != XCB_CLIENT_MESSAGE) return false;
        xcb_connection_t* c = x11::Connection();
        if (!c) return false;
        if (kind == XCB_CLIENT_MESSAGE) {
            auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
            if (protocols_ == XCB_ATOM_NONE) {
                protocols_ = x11::Atom(c, "WM_PROTOCOLS");
                takeFocus_ = x11::Atom(c, "WM_TAKE_FOCUS");
                activeWindow_ = x11::Atom(c, "_NET_ACTIVE_WINDOW");
            }
            const bool takeFocus = m->type == protocols_ && m->data.data32[0] == takeFocus_;
            if (m->format != 32 || (!takeFocus && m->type != activeWindow_)) return false;
            return !HasFocus(c, m->window);
        }
        // Both have the same layout.
        auto* f = reinterpret_cast<xcb_focus_in_event_t*>(e);
        // Focus to the pointer's window is none of Qt's business anyway.
        if (f->detail == XCB_NOTIFY_DETAIL_POINTER || f->detail == XCB_NOTIFY_DETAIL_POINTER_ROOT ||
            f->detail == XCB_NOTIFY_DETAIL_NONE)
            return false;
        if (kind == XCB_FOCUS_OUT) return dropped_.erase(f->event) > 0;
        if (HasFocus(c, f->event)) return false;
        dropped_.insert(f->event);
        return true;
    }

private:
    std::set<xcb_window_t> dropped_;
    xcb_atom_t protocols_ = XCB_ATOM_NONE, takeFocus_ = XCB_ATOM_NONE, activeWindow_ = XCB_ATOM_NONE;
};

}  // namespace

std::unique_ptr<QAbstractNativeEventFilter> makeStaleFocusFilter() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    return std::make_unique<StaleFocusFilter>();
}

}  // namespace uiqt
