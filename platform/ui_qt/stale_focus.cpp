#include "platform/ui_qt/stale_focus.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>

#include <optional>
#include <set>

#include "platform/ui_qt/x11.h"

namespace uiqt {

namespace {

// Whether the window was made by this program (the X server hands each
// client a range of its own for the ids of what it makes).
bool Ours(xcb_connection_t* c, xcb_window_t w) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    return w != XCB_NONE && (w & ~setup->resource_id_mask) == setup->resource_id_base;
}

// Whether the keyboard focus of the display is now in a window of another
// program (not one of ours, nor none at all).
bool FocusElsewhere(xcb_connection_t* c) {
    const std::optional<xcb_window_t> focus = x11::InputFocus(c);
    if (!focus || *focus == XCB_NONE || *focus == XCB_INPUT_FOCUS_POINTER_ROOT) return false;
    xcb_window_t now = *focus;
    for (int depth = 0; depth < 16 && now != XCB_NONE; ++depth) {
        if (Ours(c, now)) return false;
        now = x11::ParentOf(c, now);
    }
    return true;
}

// A drop-down list, a menu or a calendar of the program is open: it holds
// the keyboard and the pointer, and the focus changes of its grab are its.
bool PopupOpen(xcb_window_t w) {
    if (QApplication::activePopupWidget()) return true;
    for (QWindow* window : QGuiApplication::allWindows())
        if (window->handle() && window->winId() == w) return window->type() == Qt::Popup;
    return false;
}

// Qt acts on each FocusIn, FocusOut, WM_TAKE_FOCUS and _NET_ACTIVE_WINDOW
// (its own request for a window's activation, which it reads back) it
// reads: a window blocked by a modal one that gets or loses the focus, or
// is asked to take it, hands it to the modal window, and one the window
// manager asks to take the focus takes it. Read late (the program was busy
// making a report), after the focus went on to another program, that
// takes it back from there. So these are dropped while the focus is in
// another program's window, and with a FocusIn the FocusOut that ends it
// (the X server sends them in turn for each window): Qt sees none of that
// visit. While the focus is in one of the program's own windows, Qt takes
// it from nobody, and everything goes through: the focus moving between
// its windows, and a drop-down list or menu that grabs the keyboard and
// the pointer, whose focus changes Qt needs to keep it open.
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
            return !PopupOpen(m->window) && FocusElsewhere(c);
        }
        // Both have the same layout.
        auto* f = reinterpret_cast<xcb_focus_in_event_t*>(e);
        // Focus to the pointer's window is none of Qt's business anyway.
        if (f->detail == XCB_NOTIFY_DETAIL_POINTER || f->detail == XCB_NOTIFY_DETAIL_POINTER_ROOT ||
            f->detail == XCB_NOTIFY_DETAIL_NONE)
            return false;
        if (kind == XCB_FOCUS_OUT) return dropped_.erase(f->event) > 0;
        if (f->mode != XCB_NOTIFY_MODE_NORMAL || PopupOpen(f->event) || !FocusElsewhere(c)) return false;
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
