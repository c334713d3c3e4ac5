/*
 * Converts between point sizes and pixel heights, and routes every property setter through set(),
 * which drops changes without effect.
 */
#include "platform/ui/font.h"

namespace ui {

int fontSizeFromHeight(int height) { return height < 0 ? MulDiv(-height, 72, 96) : height; }
// 8 points give 8 * 96 / 72 = 10.67, rounded to 11, hence height -11.
int fontHeightFromSize(int size) { return -MulDiv(size, 96, 72); }

void Font::set(const FontData& d) {
    if (d == d_) return;
    d_ = d;
    if (onChange_) onChange_();
}

void Font::Name(const std::string& v) {
    FontData d = d_;
    d.name = v;
    set(d);
}

void Font::Size(int points) { Height(fontHeightFromSize(points)); }

void Font::Height(int h) {
    FontData d = d_;
    d.height = h;
    set(d);
}

void Font::Style(FontStyles s) {
    FontData d = d_;
    d.style = s;
    set(d);
}

void Font::Color(ui::Color c) {
    FontData d = d_;
    d.color = c;
    set(d);
}

}  // namespace ui
