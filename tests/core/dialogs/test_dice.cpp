// The spinning die: its geometry as numbers, and what a tick draws where.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Unit_Dice.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Menu.h"
#include "tests/support/program_test.h"

namespace {

// Follows the die from its vertices through rotation and projection to the polygons a timer tick
// leaves on the images. Drawing is checked by reading back the operations each canvas recorded,
// which pile up until the canvas is cleared. The die's window holds the shared state: a Timer1
// tick adds Steps to Angles, and Timer2 changes Steps, so tests that need exact angles stop Timer2
// first.
struct DiceTest : test::ProgramTest {};

// The pointers refer to the canvas's own list, so use them before that canvas is cleared or drawn
// on again.
std::vector<const ui::CanvasOp*> Polygons(ui::Image& image) {
    std::vector<const ui::CanvasOp*> out;
    for (const ui::CanvasOp& op : image.Canvas().ops())
        if (op.kind == ui::CanvasOp::Kind::Polygon) out.push_back(&op);
    return out;
}

TEST_F(DiceTest, AtRestVertexTwoIsNearestAndFacesOneThreeFiveShow) {
    ui::Image& image = Form_Main->Image2;
    DiePoints cube = DieCube();
    RotateDie(cube, 0, 0, 0);
    // The tilt leaves vertices 2 and 3 equally near; the first one wins.
    EXPECT_DOUBLE_EQ(cube[1].z, cube[2].z);
    image.Canvas().Clear();
    // The result is a vertex number counted from one: 2 stands for cube[1].
    EXPECT_EQ(DrawDieFaces(cube, image), 2);
    const auto faces = Polygons(image);
    ASSERT_EQ(faces.size(), 3u);
    int f = 0;
    for (int face : {1, 3, 5}) {
        std::vector<ui::Point> expected;
        // DieFace also gives vertex numbers from one, hence the v - 1. The faces are compared in
        // drawing order, and so are the points of each.
        for (int v : DieFace(face)) expected.push_back(DieProjection(cube[static_cast<std::size_t>(v - 1)], image));
        EXPECT_EQ(faces[static_cast<std::size_t>(f++)]->points, expected) << "face " << face;
    }
    // One die: the background, three faces and their 1 + 3 + 5 pips.
    image.Canvas().Clear();
    Form_Dice->Dice(image, 0, ui::clWhite, ui::clRed, 0, 0);
    const auto& ops = image.Canvas().ops();
    // 1 + 3 + 9 operations make 13. The first colour passed, white, is used for the edges and the
    // pips, the second, red, for the faces.
    ASSERT_EQ(ops.size(), 13u);
    EXPECT_EQ(ops[0].kind, ui::CanvasOp::Kind::FillRect);
    EXPECT_EQ(ops[0].brush.Color, ui::clBtnFace);
    EXPECT_EQ(ops[1].brush.Color, ui::clRed);
    EXPECT_EQ(ops[1].pen.Color, ui::clWhite);
    EXPECT_EQ(ops[12].brush.Color, ui::clWhite);
}

TEST_F(DiceTest, PipsLieOnTheirFaces) {
    // The axis and the side of each face.
    const struct {
        // Axis 0, 1 or 2 picks x, y or z, and side is the fixed coordinate on it. Opposite faces
        // add up to seven: 1 and 6 lie at z = 1 and z = -1.
        int axis;
        double side;
    } faces[] = {{2, 1}, {1, 1}, {0, 1}, {0, -1}, {1, -1}, {2, -1}};
    for (int face = 1; face <= 6; ++face) {
        for (int position = 1; position <= 7; ++position) {
            const DiePoints p = DiePipVertices(position, face);
            for (std::size_t i = 0; i < 4; ++i) {
                const double c[] = {p[i].x, p[i].y, p[i].z};
                const auto [axis, side] = faces[face - 1];
                EXPECT_NEAR(c[axis], side, 1e-9) << "face " << face << " position " << position;
                // A face spans -1 to 1 on its other two axes, so a limit of 2/3 keeps every pip
                // corner at least a third of a unit from the edge.
                for (int other = 0; other < 3; ++other)
                    if (other != axis) { EXPECT_LE(std::abs(c[other]), 2.0 / 3.0 + 1e-9); }
            }
        }
    }
}

TEST_F(DiceTest, ProjectionFollowsTheShorterSide) {
    ui::Image& image = Form_Main->Image2;
    image.SetBounds(0, 0, 100, 40);  // wider than high: scaled by the height
    // The centre is (50, 20) and one unit is a quarter of the height, 10 pixels, so (1, 1) lands
    // on (60, 30). The depth of 5 in the next check has no effect.
    EXPECT_EQ(DieProjection({1, 1, 0}, image), (ui::Point{60, 30}));
    EXPECT_EQ(DieProjection({-1, -1, 5}, image), (ui::Point{40, 10}));
    image.SetBounds(0, 0, 51, 51);
    EXPECT_EQ(DieProjection({0, 0, 0}, image), (ui::Point{26, 26}));
    // The centre 25.5 becomes 26, and one unit is 12.75. The result is 39, not the 38 that
    // rounding the plain sum 38.25 to the nearest would give.
    EXPECT_EQ(DieProjection({1, 0, 0}, image), (ui::Point{39, 26}));
}

TEST_F(DiceTest, AnglesWrapAboveAFullTurnOnly) {
    TForm_Dice& d = *Form_Dice;
    // With both timers stopped, the handlers called by hand are the only ticks.
    d.Timer1.Enabled(false);
    d.Timer2.Enabled(false);
    d.Angles = {355, 5, 100};
    d.Steps = {15, -10, 0};
    d.Timer1Timer(d.Timer1);
    // 355 + 15 = 370 wraps to 10, while 5 - 10 = -5 stays negative.
    EXPECT_EQ(d.Angles, (std::array<int, 3>{10, -5, 100}));
    d.Timer1Timer(d.Timer1);
    EXPECT_EQ(d.Angles, (std::array<int, 3>{25, -15, 100}));
    d.Angles = {350, 0, 0};
    d.Steps = {10, 0, 0};
    d.Timer1Timer(d.Timer1);
    EXPECT_EQ(d.Angles[0], 360);  // a full turn itself stays
    // Checks the bounds of the new steps over fifty calls, not particular values.
    for (int i = 0; i < 50; ++i) {
        d.Timer2Timer(d.Timer2);
        for (int s : d.Steps) {
            EXPECT_GE(s, -10);
            EXPECT_LE(s, 12);
        }
    }
}

TEST_F(DiceTest, TicksDrawOnTheSheetAndWindowsThatShow) {
    TForm_Dice& d = *Form_Dice;
    EXPECT_TRUE(d.Timer1.Enabled());
    EXPECT_EQ(d.Timer1.Interval(), 40);
    EXPECT_TRUE(d.Timer2.Enabled());
    EXPECT_EQ(d.Timer2.Interval(), 3200);
    d.Timer2.Enabled(false);  // steps stay 10

    TForm_Main& m = *Form_Main;
    // Without clearing, polygons from an earlier tick would hide that the latest one drew nothing.
    const auto clear = [&] {
        for (ui::Image* i : {&m.Image2, &m.Image3, &m.Image4, &m.Image5, &m.Image8, &Form_Menu->Image1})
            i->Canvas().Clear();
    };
    clear();
    host().advance(40);
    // Advancing by one Timer1 interval gives a single tick, which takes the angles from 0 to 10.
    EXPECT_EQ(d.Angles, (std::array<int, 3>{10, 10, 10}));
    const struct {
        ui::Image* image;
        ui::Color edge, face;
    } splash[] = {{&m.Image2, 16777215, 255}, {&m.Image3, 0, 65535}, {&m.Image4, 0, 65280}, {&m.Image5, 16777215, 0}};
    for (const auto& s : splash) {
        const auto faces = Polygons(*s.image);
        ASSERT_FALSE(faces.empty()) << s.image->Name();
        EXPECT_EQ(faces[0]->brush.Color, s.face) << s.image->Name();
        EXPECT_EQ(faces[0]->pen.Color, s.edge) << s.image->Name();
    }
    EXPECT_TRUE(Polygons(m.Image8).empty());

    // The pre-order sheet: its one die, yellow on blue.
    clear();
    m.PageControl1.ActivePage(&m.Sheet_Zakaz);
    host().advance(40);
    EXPECT_TRUE(Polygons(m.Image2).empty());
    ASSERT_FALSE(Polygons(m.Image8).empty());
    EXPECT_EQ(Polygons(m.Image8)[0]->brush.Color, 16711680);
    EXPECT_EQ(Polygons(m.Image8)[0]->pen.Color, 65535);

    // Another sheet: nothing, until the menu window shows.
    clear();
    m.PageControl1.ActivePage(&m.Sheet_Smena);
    host().advance(40);
    // The pre-order die stops with its sheet, while the menu's die depends on its own window and
    // starts once that shows, with the sheet unchanged.
    EXPECT_TRUE(Polygons(m.Image8).empty());
    EXPECT_TRUE(Polygons(Form_Menu->Image1).empty());
    Form_Menu->Show();
    host().advance(40);
    EXPECT_FALSE(Polygons(Form_Menu->Image1).empty());
    Form_Menu->Hide();
}

}  // namespace
