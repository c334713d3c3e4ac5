/*
 * Asks the X server about focus, window positions and atoms through Qt's own xcb connection. Each
 * query waits for its reply, and a failed one shows up as a null reply, which becomes an empty
 * optional or a none value. Replies are allocated by xcb and freed here once their fields are
 * copied.
 */
#include "platform/ui_qt/x11.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace uiqt::x11 {

xcb_connection_t* Connection() {
    // Null without an application object or when Qt is not running on X11.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

std::optional<xcb_window_t> InputFocus(xcb_connection_t* c) {
    auto* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!focus) return std::nullopt;
    const xcb_window_t w = focus->focus;
    std::free(focus);
    return w;
}

xcb_window_t ParentOf(xcb_connection_t* c, xcb_window_t w) {
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (!tree) return XCB_NONE;
    // A child of the root and a failed query both give XCB_NONE, so callers can't tell them apart.
    const xcb_window_t parent = tree->parent == tree->root ? XCB_NONE : tree->parent;
    std::free(tree);
    return parent;
}

namespace {

std::optional<QRect> RootGeometry(xcb_connection_t* c, xcb_window_t w, xcb_window_t root) {
    auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    if (!g) return std::nullopt;
    const int border = g->border_width;
    const QSize size(g->width + 2 * border, g->height + 2 * border);
    std::free(g);
    // The geometry reply's position is relative to the parent, so the root position needs a second
    // query. It yields the corner inside the border: with border 2, an inner corner at (12, 22)
    // and size 100x50 become (10, 20) and 104x54.
    auto* at = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
    if (!at) return std::nullopt;
    const QPoint origin(at->dst_x - border, at->dst_y - border);
    std::free(at);
    return QRect(origin, size);
}

}  // namespace

std::optional<Placement> PlacementOf(xcb_connection_t* c, xcb_window_t w) {
    if (!c || w == XCB_NONE) return std::nullopt;
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (!tree) return std::nullopt;
    const xcb_window_t root = tree->root;
    xcb_window_t top = w, parent = tree->parent;
    std::free(tree);
    // The frame is the window's ancestor that is a child of the screen's root.
    for (int depth = 0; depth < 8 && parent != root && parent != XCB_NONE; ++depth) {
        top = parent;
        parent = ParentOf(c, top);
        // No further parent means top is the outermost window found, and setting root ends the
        // loop.
        if (parent == XCB_NONE) parent = root;
    }
    const auto client = RootGeometry(c, w, root);
    // A window directly under the root is its own frame.
    const auto frame = top == w ? client : RootGeometry(c, top, root);
    if (!client || !frame) return std::nullopt;
    return Placement{*frame, *client};
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name, bool onlyIfExists) {
    auto* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, onlyIfExists ? 1 : 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    // With onlyIfExists set, a name the server doesn't know gives none; otherwise the server
    // creates the atom.
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

}  // namespace uiqt::x11
