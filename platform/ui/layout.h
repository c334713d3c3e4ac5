#pragma once
// Placement helpers for window constructors: they compute Left/Top/Width/
// Height once, so both hosts show the same geometry and a window's layout
// reads as rows, columns and grids instead of hand-typed coordinates.
// Together with Align (top/bottom/left/right/client panels) they are the
// whole layout facility; nothing here runs after construction except
// through Align.

#include <initializer_list>
#include <vector>

#include "platform/ui/control.h"

namespace ui::layout {

// Common measures, in design pixels (the form prologue scales them).
inline constexpr int Margin = 8;        // from a window's or panel's edge
inline constexpr int Gap = 8;           // between neighbours
inline constexpr int FieldHeight = 24;  // an edit, a combo box, a check box
inline constexpr int LabelHeight = 18;
inline constexpr int ButtonWidth = 110;
inline constexpr int ButtonHeight = 36;
inline constexpr int TouchSize = 64;    // keypad keys, order-window buttons

// Places the controls left to right from (x, y), each w by h, gap apart;
// a null entry leaves its slot empty. Returns the x just after the last.
int Row(std::initializer_list<Control*> controls, int x, int y, int w, int h, int gap = Gap);
// The same top to bottom; returns the y just below the last.
int Column(std::initializer_list<Control*> controls, int x, int y, int w, int h, int gap = Gap);
// One control of a row of mixed widths; a null control leaves its slot empty.
struct Cell {
    Control* control;
    int width;
};
// Places the cells left to right from (x, y), each its own width, all h
// high, gap apart. Returns the x just after the last.
int Cells(std::initializer_list<Cell> cells, int x, int y, int h, int gap = Gap);
// Fills `area` with a grid of `cols` columns of equal cells, row by row
// (keypads, panels of buttons); a null entry leaves its cell empty.
void Grid(const std::vector<Control*>& cells, int cols, Rect area, int gap = Gap);

// Buttons in one row at the bottom right of the parent's client area, in
// the order given (OK then Cancel). Returns the top of the row.
int ButtonsBottomRight(Control& parent, std::initializer_list<Control*> buttons, int w = ButtonWidth,
                       int h = ButtonHeight, int margin = Margin, int gap = Gap);

// One "label: field" line: the label vertically centred on the field.
struct FieldRow {
    Control* label;  // may be null (a check box alone, say)
    Control* field;
    int fieldWidth = 0;  // 0 fills to the parent's right margin
    int height = FieldHeight;
};
// Lines of labels and fields from (x, y), labels `labelWidth` wide; returns
// the y below the last line.
int Fields(Control& parent, std::initializer_list<FieldRow> rows, int x, int y, int labelWidth,
           int gap = Gap);

// Gives the control the whole client area of its parent less a margin on
// each side and `bottomReserve` below (for a row of buttons).
void Fill(Control& c, int margin = Margin, int bottomReserve = 0);

}  // namespace ui::layout
