/*
 * Turns a start point, sizes and a gap into bounds and hands them to each control through
 * SetBounds. Row, Column, Cells and Fields move a cursor past null entries too, so a missing
 * control keeps its slot. ButtonsBottomRight only works out where its row starts and leaves the
 * placing to Row. Nothing is remembered between calls.
 */
#include "platform/ui/layout.h"

#include <algorithm>

namespace ui::layout {

int Row(std::initializer_list<Control*> controls, int x, int y, int w, int h, int gap) {
    for (Control* c : controls) {
        if (c) c->SetBounds(x, y, w, h);
        x += w + gap;
    }
    // The loop adds a gap after the last slot too, so it is taken off here: from x = 10, three
    // controls 50 wide with gap 8 end at 176.
    return x - gap;
}

int Column(std::initializer_list<Control*> controls, int x, int y, int w, int h, int gap) {
    for (Control* c : controls) {
        if (c) c->SetBounds(x, y, w, h);
        y += h + gap;
    }
    return y - gap;
}

int Cells(std::initializer_list<Cell> cells, int x, int y, int h, int gap) {
    for (const Cell& c : cells) {
        if (c.control) c.control->SetBounds(x, y, c.width, h);
        x += c.width + gap;
    }
    return x - gap;
}

void Grid(const std::vector<Control*>& cells, int cols, Rect area, int gap) {
    if (cols <= 0 || cells.empty()) return;
    // Rounds up so that a partly filled last row counts: 10 cells in 4 columns make 3 rows.
    const int rows = static_cast<int>((cells.size() + cols - 1) / cols);
    // Division drops the remainder: 300 wide, 3 columns, gap 8 gives 94 per cell and leaves 2
    // pixels free at the right.
    const int w = std::max(1, (area.width() - gap * (cols - 1)) / cols);
    const int h = std::max(1, (area.height() - gap * (rows - 1)) / rows);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i]) continue;
        const int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
        cells[i]->SetBounds(area.left + col * (w + gap), area.top + row * (h + gap), w, h);
    }
}

int ButtonsBottomRight(Control& parent, std::initializer_list<Control*> buttons, int w, int h, int margin,
                       int gap) {
    const Rect r = parent.clientRect();
    const int n = static_cast<int>(buttons.size());
    const int top = r.bottom - margin - h;
    // The last button ends `margin` short of the right edge: right 400, margin 8, two buttons of
    // 110 and gap 8 start at 164.
    Row(buttons, r.right - margin - n * w - (n - 1) * gap, top, w, h, gap);
    return top;
}

int Fields(Control& parent, std::initializer_list<FieldRow> rows, int x, int y, int labelWidth, int gap) {
    const Rect r = parent.clientRect();
    // Without a label column its gap goes too, so fields start at x itself.
    const int fx = x + (labelWidth > 0 ? labelWidth + gap : 0);
    for (const FieldRow& row : rows) {
        if (row.label) row.label->SetBounds(x, y + (row.height - LabelHeight) / 2, labelWidth, LabelHeight);
        const int fw = row.fieldWidth > 0 ? row.fieldWidth : std::max(1, r.right - Margin - fx);
        if (row.field) row.field->SetBounds(fx, y, fw, row.height);
        y += row.height + gap;
    }
    return y - gap;
}

void Fill(Control& c, int margin, int bottomReserve) {
    const Control* p = c.Parent();
    if (!p) return;
    const Rect r = p->clientRect();
    c.SetBounds(r.left + margin, r.top + margin, std::max(1, r.width() - 2 * margin),
                std::max(1, r.height() - 2 * margin - bottomReserve));
}

}  // namespace ui::layout
