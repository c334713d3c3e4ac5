#pragma once
// The one line writer of direct printing, on the program's printer canvas:
// page geometry and font from the direct-printing window (TForm_PrintParam).
// It stands where that window's own PrintLine will be, with its arguments,
// until the printing subsystem provides it.
//
// x is in whole millimetres from the left margin; `line` is the caller's
// line counter (1-based on the page): a page break sets it to 1 (2 while the
// menu window shows, after its table caption). The text is printed with its
// top on that line, in a font whose letter Q is at most `size` millimetres
// high at the vertical scale; `rule` draws a 2-dot rule under the line. The
// caller starts and ends the print job, advances the counter and sets the
// canvas font style.

#include <string>

namespace direct_print {

void PrintLine(int x, int& line, bool rule, const std::string& text, int size);

// The page geometry of the direct-printing window, each a whole number
// (a field that does not hold one gives its design value).
int LeftMargin();    // mm
int TopMargin();     // mm
int WidthScale();    // percent
int HeightScale();   // percent
int LinePitch();     // mm

}  // namespace direct_print
