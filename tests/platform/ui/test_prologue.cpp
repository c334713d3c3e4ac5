// Scaling windows designed for 800 x 600 to the screen and centring them
// over the main window.

#include <string>

#include "tests/platform/ui/ui_fixture.h"

namespace {

using uitest::UiTest;

struct Dialog : ui::Form {
    Dialog() {
        SetBounds(10, 20, 400, 300);
        Font().Height(-11);
        Panel1.SetBounds(10, 10, 155, 42);
        Panel1.Font().Height(-11);
        Grid.SetBounds(0, 60, 390, 200);
        Grid.Columns().Add("NAME_BLUDO", "Наименование", 150);
    }
    ui::Panel Panel1{this, "Panel1"};
    ui::Label Label1{&Panel1, "Label1"};
    ui::DataGrid Grid{this, "Grid"};
};

TEST(Prologue, WideScreenIsWiderThanFourToThree) {
    EXPECT_TRUE(ui::IsWideScreen({1920, 1080}));
    EXPECT_TRUE(ui::IsWideScreen({1366, 768}));
    EXPECT_FALSE(ui::IsWideScreen({1024, 768}));  // exactly 4:3
    EXPECT_FALSE(ui::IsWideScreen({800, 600}));
    EXPECT_FALSE(ui::IsWideScreen({1280, 1024}));
}

TEST_F(UiTest, CentringOverTheMainWindow) {
    Dialog main, d;
    main.SetBounds(0, 0, 1024, 768);
    d.CenterOver(main);
    EXPECT_EQ(d.BoundsRect(), (ui::Rect{312, 234, 712, 534}));
    // Halves round to even, as the classic Round.
    d.SetBounds(0, 0, 401, 299);
    d.CenterOver(main);  // (623 / 2, 469 / 2) = (311.5, 234.5)
    EXPECT_EQ(d.Left(), 312);
    EXPECT_EQ(d.Top(), 234);
    main.SetBounds(100, 50, 1024, 768);
    d.SetBounds(0, 0, 399, 301);  // (312.5, 233.5)
    d.CenterOver(main);
    EXPECT_EQ(d.Left(), 100 + 312);
    EXPECT_EQ(d.Top(), 50 + 234);
}

struct ScreenCase {
    const char* name;
    // Test names and failure reports show the case by its name.
    friend void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }
    ui::Size screen;
    bool scaleForms;
    ui::Rect dialog;  // after the prologue, over a main window of the screen's size at (0, 0)
    int panelWidth, fontHeight, gridColumnWidth, rowHeight;
};

class Prologue : public UiTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(Prologue, ScalesByTheScreenAndCentres) {
    const ScreenCase& c = GetParam();
    host.setScreen(c.screen);
    Dialog main, d;
    main.SetBounds(0, 0, c.screen.width, c.screen.height);
    ui::FormPrologue(d, main, c.scaleForms, ui::IsWideScreen(c.screen));
    EXPECT_EQ(d.BoundsRect(), c.dialog);
    EXPECT_EQ(d.Panel1.Width(), c.panelWidth);
    EXPECT_EQ(d.Panel1.Font().Height(), c.fontHeight);
    EXPECT_EQ(d.Label1.Font().Height(), c.fontHeight);  // inherited from the panel
    EXPECT_EQ(d.Grid.Columns()[0].Width(), c.gridColumnWidth);
    EXPECT_EQ(d.Grid.RowHeight(), c.rowHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, Prologue,
    ::testing::Values(
        // 1080 / 600: 400 x 300 grows to 720 x 540; 8 points become 14.
        ScreenCase{"Wide1920x1080", {1920, 1080}, true, {600, 270, 1320, 810}, 279, -19, 270, 32},
        // 1024 / 800 on an exact 4:3 screen: 512 x 384.
        ScreenCase{"Square1024x768", {1024, 768}, true, {256, 192, 768, 576}, 198, -13, 192, 23},
        // The design screen: nothing grows; the window is centred only.
        ScreenCase{"Design800x600", {800, 600}, true, {200, 150, 600, 450}, 155, -11, 150, 18},
        // Windows already scaled by the system are left alone.
        ScreenCase{"NotScaled", {1920, 1080}, false, {10, 20, 410, 320}, 155, -11, 150, 18}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, MainWindowScaledToTheScreenKeepsItsPosition) {
    host.setScreen({1920, 1080});
    Dialog d;
    ui::ScaleToScreen(d, app.screenSize(), true);
    EXPECT_EQ(d.BoundsRect(), (ui::Rect{10, 20, 730, 560}));
    // Children scale by their edges: 10..165 becomes 18..297.
    EXPECT_EQ(d.Panel1.BoundsRect(), (ui::Rect{18, 18, 297, 94}));
}

TEST_F(UiTest, AlignedChildrenFollowTheirParent) {
    ui::Form f;
    f.SetBounds(0, 0, 400, 300);
    ui::Panel top(&f, "Top"), client(&f, "Client");
    top.Height(40);
    top.Align(ui::Align::Top);
    client.Align(ui::Align::Client);
    EXPECT_EQ(top.BoundsRect(), (ui::Rect{0, 0, 400, 40}));
    EXPECT_EQ(client.BoundsRect(), (ui::Rect{0, 40, 400, 300}));
    f.ScaleBy(3, 2);
    EXPECT_EQ(top.BoundsRect(), (ui::Rect{0, 0, 600, 60}));
    EXPECT_EQ(client.BoundsRect(), (ui::Rect{0, 60, 600, 450}));
}

}  // namespace
