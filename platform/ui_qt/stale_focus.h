#pragma once
// Keeps Qt from acting on a focus change the X server reported while the
// program was busy (a report built in the office) and that is over by the
// time Qt reads it: such a FocusIn would make Qt hand the focus to the
// modal window of the program, over a window another program showed since.

#include <memory>

class QAbstractNativeEventFilter;

namespace uiqt {

// A filter to install on the application; does nothing off X11.
std::unique_ptr<QAbstractNativeEventFilter> makeStaleFocusFilter();

}  // namespace uiqt
