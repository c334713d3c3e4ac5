#include "platform/ui_qt/stale_focus.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

namespace uiqt {

namespace {

// Whether `w` is `top` or lies inside it.
bool Within(xcb_connection_t* c, xcb_window_t w, xcb_window_t top) {
    for (int depth = 0; depth < 16 && w != XCB_NONE; ++depth) {
        if (w == top) return true;
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!tree) return false;
        const xcb_window_t parent = tree->parent == tree->root ? XCB_NONE : tree->parent;
        std::free(tree);
        w = parent;
    }
    return false;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    std::free(r);
    return a;
}

// Whether the keyboard focus of the display is now in `w`.
bool HasFocus(xcb_connection_t* c, xcb_window_t w) {
    auto* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!focus) return true;
    const xcb_window_t now = focus->focus;
    std::free(focus);
    return Within(c, now, w);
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
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* c = x11 ? x11->connection() : nullptr;
        if (!c) return false;
        if (kind == XCB_CLIENT_MESSAGE) {
            auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
            if (protocols_ == XCB_ATOM_NONE) {
                protocols_ = Atom(c, "WM_PROTOCOLS");
                takeFocus_ = Atom(c, "WM_TAKE_FOCUS");
                activeWindow_ = Atom(c, "_NET_ACTIVE_WINDOW");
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
