#pragma once
// The few questions the Qt host asks the X display itself: who has the
// keyboard focus, the window tree above a window, and where a window
// stands on the screen.

#include <QRect>

#include <xcb/xcb.h>

#include <optional>

namespace uiqt::x11 {

// The application's connection to the X display; null off X11.
xcb_connection_t* Connection();
// The window with the keyboard focus (XCB_NONE, or the pointer root, when
// none has it); empty when the display does not answer.
std::optional<xcb_window_t> InputFocus(xcb_connection_t* c);
// The window `w` lies in, XCB_NONE for a top window or one that is gone.
xcb_window_t ParentOf(xcb_connection_t* c, xcb_window_t w);
xcb_atom_t Atom(xcb_connection_t* c, const char* name, bool onlyIfExists = false);

// A top window as the user sees it, in the screen's pixels: the frame the
// window manager put it in (the window itself while it has none) and its
// own area. Read from the X server, not from Qt's note of the frame, which
// is learnt later and, after a window is shown again at the place it had,
// now and then not at all. Empty when the window is gone or off X11.
struct Placement {
    QRect frame, client;
    bool framed() const { return frame != client; }
};
std::optional<Placement> PlacementOf(xcb_connection_t* c, xcb_window_t w);

}  // namespace uiqt::x11
