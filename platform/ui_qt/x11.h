#pragma once
// The few questions the Qt host asks the X display itself: who has the
// keyboard focus, and the window tree above a window.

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

}  // namespace uiqt::x11
