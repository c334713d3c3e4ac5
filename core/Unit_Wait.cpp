/*
 * Builds a small stay-on-top window and draws its hourglass once, from shapes scaled to the image,
 * so no picture file is needed.
 */
#include "core/Unit_Wait.h"

TForm_Wait* Form_Wait = nullptr;

TForm_Wait::TForm_Wait() : ui::Form("Form_Wait") {
    Caption("Думаю!");
    BorderStyle(ui::BorderStyle::Dialog);
    FormStyle(ui::FormStyle::StayOnTop);
    SetBounds(0, 0, 240, 160);
    Image1.Align(ui::Align::Client);
    Image1.Stretch(true);
    // Comes after the bounds and alignment, because the drawing takes its proportions from the
    // image's current size.
    DrawHourglass();
}

// The picture: an hourglass with its sand running.
void TForm_Wait::DrawHourglass() {
    ui::Canvas& c = Image1.Canvas();
    const int w = Image1.Width(), h = Image1.Height();
    c.Pen().Color = ui::clBtnFace;
    c.Brush().Color = ui::clBtnFace;
    c.FillRect({0, 0, w, h});
    // An image of 240 by 160 gives cx 120, top 20, bottom 140, half 40 and waist 80.
    const int cx = w / 2, top = h / 8, bottom = h - h / 8, half = h / 4, waist = h / 2;
    c.Pen().Color = ui::clBlack;
    c.Pen().Width = 2;
    c.Brush().Color = ui::clWhite;
    c.Polygon({{cx - half, top}, {cx + half, top}, {cx + 4, waist}, {cx + half, bottom}, {cx - half, bottom}, {cx - 4, waist}});
    constexpr ui::Color kSand = 0x0040A0E0;  // 0x00BBGGRR: a sandy yellow
    c.Pen().Width = 1;
    c.Pen().Color = kSand;
    c.Brush().Color = kSand;
    // In that example the sand surface lies at y 50 and reaches 20 to each side, just inside the
    // glass, which is 22 wide there on each side.
    c.Polygon({{cx - half / 2, top + (waist - top) / 2}, {cx + half / 2, top + (waist - top) / 2}, {cx, waist}});
    c.Polygon({{cx, waist + (bottom - waist) / 3}, {cx + half - 6, bottom - 3}, {cx - half + 6, bottom - 3}});
    c.Pen().Color = ui::clBlack;
    c.Brush().Color = ui::clBlack;
    c.FillRect({cx - half - 8, top - 6, cx + half + 8, top});
    c.FillRect({cx - half - 8, bottom, cx + half + 8, bottom + 6});
}
