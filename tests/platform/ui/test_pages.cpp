// Page controls, images and their canvas, the other small controls.

#include <string>
#include <vector>

#include "tests/platform/ui/ui_fixture.h"

namespace {

using uitest::Counter;
using uitest::UiTest;

struct PagedWindow : ui::Form {
    PagedWindow() {
        SetBounds(0, 0, 800, 600);
        PageControl1.SetBounds(0, 0, 800, 560);
        // The handlers capture s by value because the loop variable is gone once the constructor
        // ends; a reference to it would dangle.
        for (ui::TabSheet* s : {&Sheet_Hello, &Sheet_Smena, &Sheet_Boss}) {
            s->OnShow = [this, s](ui::Object&) { log.push_back("show " + s->Name()); };
            s->OnHide = [this, s](ui::Object&) { log.push_back("hide " + s->Name()); };
        }
    }
    ui::PageControl PageControl1{this, "PageControl1"};
    ui::TabSheet Sheet_Hello{&PageControl1, "Sheet_Hello"};
    ui::TabSheet Sheet_Smena{&PageControl1, "Sheet_Smena"};
    ui::TabSheet Sheet_Boss{&PageControl1, "Sheet_Boss"};
    // Its parent is the sheet, so it shows and takes clicks only while Sheet_Smena is the active
    // page.
    ui::Button Btn_NewZak{&Sheet_Smena, "Btn_NewZak"};
    // The last member is the first to be destroyed, while the sheets still exist. A sheet handler
    // run during destruction would push into a dead vector.
    std::vector<std::string> log;
};

// The splash sheet is active with no tab shown at all; other sheets keep
// their tab visibility apart from their enabled state.
TEST_F(UiTest, APageIsActiveWhileItsTabIsHidden) {
    PagedWindow w;
    // Hides all three tabs and disables the two sheets not in use, so the page is chosen from code
    // alone.
    for (ui::TabSheet* s : {&w.Sheet_Hello, &w.Sheet_Smena, &w.Sheet_Boss}) {
        s->TabVisible(false);
        if (s != &w.Sheet_Hello) s->Enabled(false);
    }
    w.PageControl1.ActivePage(&w.Sheet_Hello);
    w.Show();
    EXPECT_EQ(w.log, std::vector<std::string>{"show Sheet_Hello"});
    EXPECT_EQ(w.PageControl1.TabIndex(), -1);
    EXPECT_EQ(w.Sheet_Hello.Top(), 4);  // no tab row

    w.Sheet_Smena.TabVisible(true);
    w.Sheet_Smena.Enabled(true);
    w.PageControl1.ActivePage(&w.Sheet_Smena);
    // The new sheet's OnShow runs before the old sheet's OnHide.
    EXPECT_EQ(w.log, (std::vector<std::string>{"show Sheet_Hello", "show Sheet_Smena", "hide Sheet_Hello"}));
    EXPECT_TRUE(w.Btn_NewZak.Showing());
    // The index counts visible tabs only. Sheet_Smena is the second page, but with the tab of
    // Sheet_Hello hidden it is number 0; with no visible tab the index was -1.
    EXPECT_EQ(w.PageControl1.TabIndex(), 0);
    // A visible tab row pushes the sheet down by 24, from 4 to 28.
    EXPECT_EQ(w.Sheet_Smena.Top(), 28);

    // The user cannot pick a hidden tab; a visible one goes through OnChanging.
    EXPECT_FALSE(w.PageControl1.userSelectTab(w.Sheet_Boss));
    w.Sheet_Boss.TabVisible(true);
    // Read by reference in OnChanging: the first pick is vetoed and leaves Sheet_Smena active, the
    // second goes through. OnChange counts 1, as a vetoed pick does not reach it.
    bool allow = false;
    Counter changes;
    w.PageControl1.OnChanging = [&](ui::Object&, bool& a) { a = allow; };
    w.PageControl1.OnChange = changes.handler();
    w.PageControl1.userSelectTab(w.Sheet_Boss);
    EXPECT_EQ(w.PageControl1.ActivePage(), &w.Sheet_Smena);
    allow = true;
    w.PageControl1.userSelectTab(w.Sheet_Boss);
    EXPECT_EQ(w.PageControl1.ActivePage(), &w.Sheet_Boss);
    EXPECT_EQ(changes.n, 1);
    EXPECT_FALSE(w.Btn_NewZak.Showing());
    EXPECT_FALSE(w.Btn_NewZak.userClick());

    w.log.clear();
    w.Hide();  // the active sheet hides with its window
    EXPECT_EQ(w.log, std::vector<std::string>{"hide Sheet_Boss"});
}

// At exit the forms are destroyed member by member: the sheets that become
// active as others go must not run handlers that read controls already gone.
TEST(UiShutdown, DestroyingAFormRunsNoShowOrHideHandlers) {
    // The host and the log stand outside the inner block so that they outlive the application. The
    // form is destroyed with it at the closing brace, and its handlers can still write to this
    // log.
    ui::HeadlessHost host;
    std::vector<std::string> log;
    {
        ui::Application app{host};
        PagedWindow* w = nullptr;
        app.CreateForm(w);
        w->Show();
        w->PageControl1.ActivePage(&w->Sheet_Boss);
        w->log.clear();
        w->OnDestroy = [&](ui::Object&) { log.push_back("destroy"); };
        for (ui::TabSheet* s : {&w->Sheet_Hello, &w->Sheet_Smena, &w->Sheet_Boss})
            s->OnShow = s->OnHide = [&log, s](ui::Object&) { log.push_back(s->Name()); };
    }
    EXPECT_EQ(log, (std::vector<std::string>{"destroy"}));
}

TEST_F(UiTest, ATabSheetNeedsAPageControl) {
    ui::Form f;
    // The parent is a form, not a page control, so the constructor itself throws.
    EXPECT_THROW(ui::TabSheet(&f, "Sheet_Wrong"), ui::InvalidOperation);
}

TEST_F(UiTest, CanvasKeepsWhatWasDrawnSinceTheLastFullFill) {
    std::vector<ui::Prop> seen;
    ui::Form f;
    ui::Image img(&f, "Image2");
    img.SetBounds(0, 0, 51, 51);
    // Attached after SetBounds, so the list holds only what the drawing reports.
    img.observe([&](ui::Object&, ui::Prop p) { seen.push_back(p); });
    auto& c = img.Canvas();
    for (int tick = 0; tick < 3; ++tick) {
        c.Pen().Color = ui::clBtnFace;
        c.Brush().Color = ui::clBtnFace;
        // Covers the whole 51 by 51 image, so the operations recorded before it are dropped. After
        // three rounds just the last fill and the last polygon remain.
        c.FillRect({0, 0, 51, 51});
        c.Brush().Color = ui::clRed;
        c.Pen().Color = ui::clWhite;
        c.Polygon({{10, 10}, {40, 10}, {40, 40}, {10, 40}});
    }
    ASSERT_EQ(c.ops().size(), 2u);
    EXPECT_EQ(c.ops()[1].kind, ui::CanvasOp::Kind::Polygon);
    EXPECT_EQ(c.ops()[1].brush.Color, ui::clRed);
    EXPECT_EQ(c.ops()[1].pen.Color, ui::clWhite);
    // Three rounds of one fill and one polygon give 6 notices; changing the pen or brush colour
    // gives none.
    EXPECT_EQ(seen, std::vector<ui::Prop>(6, ui::Prop::Canvas));
    c.MoveTo(1, 2);
    c.LineTo(3, 4);
    // A line is recorded with both ends: the start comes from MoveTo, and LineTo leaves the pen at
    // its end.
    EXPECT_EQ(c.ops().back().points, (std::vector<ui::Point>{{1, 2}, {3, 4}}));
    EXPECT_EQ(c.PenPos(), (ui::Point{3, 4}));

    // A new picture replaces what was drawn.
    img.Picture().assign(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
    EXPECT_TRUE(c.ops().empty());
    EXPECT_EQ(img.Picture().Width(), 2);
    // Four bytes a pixel: 2 by 2 needs 16 and gets 3, while the 2 by 1 picture above got its full
    // 8.
    EXPECT_THROW(img.Picture().assign(2, 2, {1, 2, 3}), std::invalid_argument);
    EXPECT_THROW(img.Picture().LoadFromFile("logo.xyz"), std::runtime_error);
}

TEST_F(UiTest, PictureLoadersPlugIn) {
    ui::registerPictureLoader([](const std::string& path, ui::Picture& p) {
        // The length test must come first: for a path shorter than four characters, size() - 4
        // would wrap around and substr would throw. Returning false declines the file.
        if (path.size() < 4 || path.substr(path.size() - 4) != ".tst") return false;
        p.assign(1, 1, {1, 2, 3, 4});
        return true;
    });
    ui::Picture p;
    p.LoadFromFile("logo.tst");
    EXPECT_EQ(p.rgba(), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST_F(UiTest, SmallControls) {
    ui::Form f;
    f.Show();
    ui::Edit e(&f, "E_NumberCopy");
    ui::UpDown ud(&f, "SB_NumberCopy");
    ud.Min(0);
    ud.Max(5);
    // Associating writes the current position into the edit at once, hence the "0" before a button
    // is clicked.
    ud.Associate(&e);
    EXPECT_EQ(e.Text(), "0");
    // Seven clicks from 0 would reach 7, but the position stops at Max, 5.
    for (int i = 0; i < 7; ++i) ud.userClickButton(ui::UDBtnType::Up);
    EXPECT_EQ(ud.Position(), 5);
    EXPECT_EQ(e.Text(), "5");

    ui::Gauge g(&f, "Gauge1");
    g.MaxValue(200);
    g.Progress(50);
    // 50 of 200 is 25 percent. Progress beyond the maximum is cut to 200, whereas a minimum above
    // the maximum is refused with an exception.
    EXPECT_EQ(g.PercentDone(), 25);
    g.Progress(500);
    EXPECT_EQ(g.Progress(), 200);
    EXPECT_THROW(g.MinValue(300), ui::InvalidOperation);

    ui::SpeedButton a(&f, "SB_A"), b(&f, "SB_B");
    // Buttons sharing a group release each other: clicking b lifts a.
    a.GroupIndex(1);
    b.GroupIndex(1);
    a.Down(true);
    host.click(b);
    EXPECT_TRUE(b.Down());
    EXPECT_FALSE(a.Down());

    ui::Strings items{"Стол 1", "Стол 2"};
    // The search ignores case, for Cyrillic letters too.
    EXPECT_EQ(items.IndexOf("стол 2"), 1);
    // Every line ends in CR LF, the last one included.
    EXPECT_EQ(items.Text(), "Стол 1\r\nСтол 2\r\n");
    items.AddObject("Веранда", 42);
    EXPECT_EQ(items.IndexOfObject(42), 2);
    EXPECT_THROW(items[3], std::out_of_range);
}

}  // namespace
