#pragma once
// The spinning die: a hidden window, never shown, that owns the animation
// state and two timers and draws dice into the pictures of the splash sheet,
// the pre-order sheet, the menu window and the shift-totals window.
//
// The die is a cube of edge 2 about the origin, turned about z, x and y and
// tilted towards the viewer, drawn in parallel projection: the three faces
// around the vertex nearest to the viewer, with their pips.

#include <array>

#include "platform/ui/ui.h"

struct DieVertex {
    double x = 0, y = 0, z = 0;
};
using DiePoints = std::array<DieVertex, 8>;

// Turns the points by the angles in degrees: about z by a, about x by b,
// about y by c, then the fixed tilt of 25 degrees about x.
void RotateDie(DiePoints& points, double a, double b, double c);
// Draws the three faces around the vertex nearest to the viewer in the
// brush and pen of the image's canvas; returns that vertex's number (1..8).
int DrawDieFaces(const DiePoints& points, ui::Image& image);
// The four corners (points 1 to 4) of the pip at `position` (1..7) on `face`
// (1..6), turned onto that face.
DiePoints DiePipVertices(int position, int face);
// Projects points 1 to 4 and draws them as a filled quadrilateral.
void DrawPip(const DiePoints& points, ui::Image& image);
// Where a point of the die lands in the image.
ui::Point DieProjection(const DieVertex& v, const ui::Image& image);

// The die's eight vertices in their fixed order.
DiePoints DieCube();
// The vertices of each face (1..6), in order around it.
const std::array<int, 4>& DieFace(int face);

class TForm_Dice : public ui::Form {
public:
    TForm_Dice();

    ui::Image Image1{this, "Image1"};  // the window's own die, should it ever be shown
    ui::Timer Timer1{this, "Timer1"};  // 40 ms: one animation tick
    ui::Timer Timer2{this, "Timer2"};  // 3200 ms: new steps

    // The three angles in whole degrees and their steps per tick.
    std::array<int, 3> Angles{0, 0, 0};
    std::array<int, 3> Steps{10, 10, 10};

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void Timer1Timer(ui::Object& Sender);
    void Timer2Timer(ui::Object& Sender);
    // Draws one die into `image` turned by a, b and c; the edge colour draws
    // the outlines and the pips.
    void Dice(ui::Image& image, int a, ui::Color edge, ui::Color face, int c, int b);
};

extern TForm_Dice* Form_Dice;
