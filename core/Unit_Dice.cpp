/*
 * Animates a die and draws it into pictures owned by other windows. Timer1 advances three shared
 * angles and hands them, with varying signs, to Dice for the pictures now in view, while Timer2
 * changes the speed of each angle. Dice turns a fresh cube by those angles, paints the three faces
 * around its nearest vertex, then places the pips on these faces and gives them the same turn.
 * Nothing accumulates in the geometry: the angles are the only state carried from one tick to the
 * next.
 */
#include "core/Unit_Dice.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "accounts/Unit_Itogi.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Menu.h"

TForm_Dice* Form_Dice = nullptr;

namespace {

// Every RotateDie call adds this tilt, so the angles in kFaceTurn are built around 25 and must
// change with it.
constexpr double kTilt = 25.0;
// Red sits in the lowest byte: 255 is red and 16711680 (0xFF0000) is blue.
constexpr ui::Color kWhite = 16777215, kRed = 255, kYellow = 65535, kGreen = 65280, kBlue = 16711680, kBlack = 0;

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// The pips of each face by position, and where a position lies on the face
// z = 1 (x from, x to, y from, y to).
const std::array<std::vector<int>, 6> kPips = {{{7}, {3, 4}, {1, 7, 6}, {1, 3, 4, 6}, {1, 3, 4, 6, 7}, {1, 2, 3, 4, 5, 6}}};
// The three bounds give square pips of one size: 2/3 - 1/2 = 1/6 at the sides and 2 * 1/12 = 1/6
// in the middle.
constexpr double kA = 2.0 / 3.0, kB = 1.0 / 2.0, kC = 1.0 / 12.0;
constexpr std::array<std::array<double, 4>, 7> kPipPlace = {{
    {-kA, -kB, kB, kA},
    {-kA, -kB, -kC, kC},
    {-kA, -kB, -kA, -kB},
    {kB, kA, kB, kA},
    {kB, kA, -kC, kC},
    {kB, kA, -kA, -kB},
    {-kC, kC, -kC, kC},
}};
// The turns that bring the face z = 1 onto each face (the tilt included).
constexpr std::array<std::array<double, 3>, 6> kFaceTurn = {{
    {0, 0, 0}, {0, -65, 0}, {335, 0, 90}, {-335, 0, 270}, {0, -245, 0}, {0, -155, 0},
}};

// A window that is missing or hidden, or a picture without width, is skipped, so no drawing work
// is spent on it.
bool ImageShowing(ui::Form* form, ui::Image& image) { return form && form->Showing() && image.Width() > 0; }

}  // namespace

// Vertex n lies at index n - 1. DieFace refers to these numbers, so the order here and the table
// there have to change together.
DiePoints DieCube() {
    return {{{1, 1, 1}, {1, -1, 1}, {-1, -1, 1}, {-1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}}};
}

const std::array<int, 4>& DieFace(int face) {
    static const std::array<std::array<int, 4>, 6> faces = {{
        {1, 2, 3, 4},  // 1: z = 1
        {1, 4, 8, 5},  // 2: y = 1
        {1, 2, 6, 5},  // 3: x = 1
        {3, 4, 8, 7},  // 4: x = -1
        {2, 3, 7, 6},  // 5: y = -1
        {5, 6, 7, 8},  // 6: z = -1
    }};
    // A face outside 1..6 throws std::out_of_range: 0 becomes a huge index after the cast. The
    // table is static, so the returned reference stays valid.
    return faces.at(static_cast<std::size_t>(face - 1));
}

// The turns do not commute, so their order is part of the result. All eight points are turned,
// even when a pip uses just the first four.
void RotateDie(DiePoints& points, double a, double b, double c) {
    const double ca = std::cos(Radians(a)), sa = std::sin(Radians(a));
    const double cb = std::cos(Radians(b)), sb = std::sin(Radians(b));
    const double cc = std::cos(Radians(c)), sc = std::sin(Radians(c));
    const double ct = std::cos(Radians(kTilt)), st = std::sin(Radians(kTilt));
    for (DieVertex& p : points) {
        double x = p.x * ca + p.y * sa, y = -p.x * sa + p.y * ca, z = p.z;
        // Both new values need the old y and z, hence the temporaries; assigning y first would
        // spoil z1.
        const double y1 = y * cb - z * sb, z1 = y * sb + z * cb;
        y = y1;
        z = z1;
        const double x2 = x * cc + z * sc, z2 = -x * sc + z * cc;
        x = x2;
        z = z2;
        p = {x, y * ct + z * st, -y * st + z * ct};
    }
}

ui::Point DieProjection(const DieVertex& v, const ui::Image& image) {
    // A quarter of the shorter side keeps the die inside at any turn. In a 160 by 160 image h is
    // 40 and the centre 80; a vertex is at most 1.73 from the origin, about 69 pixels.
    const double h = std::round(std::min(image.Width(), image.Height()) / 4.0);
    const double cx = std::round(image.Width() / 2.0), cy = std::round(image.Height() / 2.0);
    return {static_cast<int>(std::round(v.x * h + cx)), static_cast<int>(std::round(v.y * h + cy))};
}

namespace {

int NearestVertex(const DiePoints& points) {
    int best = 0;
    // Depths are compared in millionths, so rounding noise cannot decide between equal vertices;
    // the strict comparison below then keeps the lowest number. With all angles 0, vertices 2 and
    // 3 tie and 2 wins.
    long long bestZ = std::llround(points[0].z * 1e6);
    for (int i = 1; i < 8; ++i) {
        const long long z = std::llround(points[static_cast<std::size_t>(i)].z * 1e6);
        if (z > bestZ) {
            best = i;
            bestZ = z;
        }
    }
    return best + 1;
}

// The three faces around a vertex, in face order.
std::array<int, 3> FacesAround(int vertex) {
    // Each cube vertex belongs to exactly three faces, so the array is filled for any number from
    // 1 to 8; vertex 1 gives 1, 2 and 3.
    std::array<int, 3> out{};
    std::size_t n = 0;
    for (int face = 1; face <= 6 && n < 3; ++face)
        for (int v : DieFace(face))
            if (v == vertex) out[n++] = face;
    return out;
}

}  // namespace

int DrawDieFaces(const DiePoints& points, ui::Image& image) {
    const int nearest = NearestVertex(points);
    // On a cube these three faces do not cover one another in the projection, so they need no
    // sorting by depth.
    for (int face : FacesAround(nearest)) {
        std::vector<ui::Point> quad;
        for (int v : DieFace(face)) quad.push_back(DieProjection(points[static_cast<std::size_t>(v - 1)], image));
        image.Canvas().Polygon(quad);
    }
    return nearest;
}

DiePoints DiePipVertices(int position, int face) {
    const auto& [x1, x2, y1, y2] = kPipPlace.at(static_cast<std::size_t>(position - 1));
    DiePoints p{};
    p[0] = {x1, y1, 1};
    p[1] = {x2, y1, 1};
    p[2] = {x2, y2, 1};
    p[3] = {x1, y2, 1};
    // Face 1 must skip the turn: even with zero angles RotateDie would add the tilt. For the other
    // faces the table cancels it, as for face 2, where -65 about x and the tilt make a quarter
    // turn that takes z = 1 to y = 1.
    if (face != 1) {
        const auto& [a, b, c] = kFaceTurn.at(static_cast<std::size_t>(face - 1));
        RotateDie(p, a, b, c);
    }
    return p;
}

void DrawPip(const DiePoints& points, ui::Image& image) {
    std::vector<ui::Point> quad;
    for (std::size_t i = 0; i < 4; ++i) quad.push_back(DieProjection(points[i], image));
    image.Canvas().Polygon(quad);
}

TForm_Dice::TForm_Dice() : ui::Form("Form_Dice") {
    Visible(false);
    Caption("Кубик");
    SetBounds(0, 0, 160, 160);
    Image1.Align(ui::Align::Client);
    Timer1.Enabled(false);
    Timer1.Interval(40);
    Timer2.Enabled(false);
    Timer2.Interval(3200);
    OnCreate = ui::method(this, &TForm_Dice::FormCreate);
    OnShow = ui::method(this, &TForm_Dice::FormShow);
    Timer1.OnTimer = ui::method(this, &TForm_Dice::Timer1Timer);
    Timer2.OnTimer = ui::method(this, &TForm_Dice::Timer2Timer);
}

// The timers start here, not in FormShow, because the window works while hidden.
void TForm_Dice::FormCreate(ui::Object&) {
    Angles = {0, 0, 0};
    Steps = {10, 10, 10};
    Timer1.Enabled(true);
    Timer2.Enabled(true);
}

void TForm_Dice::FormShow(ui::Object&) { Dice(Image1, Angles[0], kWhite, kRed, Angles[2], -Angles[1]); }

// Mind the parameter order: c comes before b, while RotateDie takes a, b, c.
void TForm_Dice::Dice(ui::Image& image, int a, ui::Color edge, ui::Color face, int c, int b) {
    ui::Canvas& canvas = image.Canvas();
    canvas.Pen().Width = 1;
    canvas.Pen().Color = ui::clBtnFace;
    canvas.Brush().Color = ui::clBtnFace;
    canvas.FillRect({0, 0, image.Width(), image.Height()});
    canvas.Brush().Color = face;
    canvas.Pen().Color = edge;

    DiePoints cube = DieCube();
    RotateDie(cube, a, b, c);
    const int nearest = DrawDieFaces(cube, image);

    canvas.Brush().Color = edge;
    for (int f : FacesAround(nearest)) {
        for (int position : kPips[static_cast<std::size_t>(f - 1)]) {
            DiePoints pip = DiePipVertices(position, f);
            // The pip sits on the unturned cube until now; it needs exactly the cube's angles to
            // stay on its face.
            RotateDie(pip, a, b, c);
            DrawPip(pip, image);
        }
    }
}

void TForm_Dice::Timer1Timer(ui::Object&) {
    for (std::size_t i = 0; i < 3; ++i) {
        Angles[i] += Steps[i];
        // Keeps growing angles small: 355 + 10 becomes 5. Negative steps may take an angle below
        // zero, which sine and cosine accept.
        if (Angles[i] > 360) Angles[i] -= 360;
    }
    const auto [a1, a2, a3] = Angles;
    // Only the active sheet's pictures are redrawn. The differing signs make the four splash dice
    // spin in different ways from one set of angles.
    if (Form_Main) {
        ui::TabSheet* page = Form_Main->PageControl1.ActivePage();
        if (page == &Form_Main->Sheet_Hello) {
            Dice(Form_Main->Image2, a1, kWhite, kRed, a3, -a2);
            Dice(Form_Main->Image3, -a1, kBlack, kYellow, a3, a2);
            Dice(Form_Main->Image4, a1, kBlack, kGreen, a3, a2);
            Dice(Form_Main->Image5, -a1, kWhite, kBlack, a3, -a2);
        } else if (page == &Form_Main->Sheet_Zakaz) {
            Dice(Form_Main->Image8, a1, kYellow, kBlue, a3, -a2);
        }
    }
    if (Form_Menu && ImageShowing(Form_Menu, Form_Menu->Image1)) Dice(Form_Menu->Image1, a1, kYellow, kBlue, a3, -a2);
    if (Form_Itogi && ImageShowing(Form_Itogi, Form_Itogi->Image1))
        Dice(Form_Itogi->Image1, a1, kYellow, kBlue, a3, -a2);
}

// The numbers come from std::rand, which the main window seeds from the clock in its FormCreate.
void TForm_Dice::Timer2Timer(ui::Object&) {
    // From -10 to 12 degrees a tick; 0 stops that axis for a while.
    for (int& s : Steps) s = 12 - std::rand() % 23;
}
