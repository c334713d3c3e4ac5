// The data grid over a dataset.

#include <string>
#include <vector>

#include "tests/platform/ui/ui_fixture.h"

namespace {

using uitest::UiTest;

std::vector<std::vector<std::string>> orderRows(int n) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({std::to_string(i), "Блюдо " + std::to_string(i), i % 3 == 0 ? "1" : "0"});
    return rows;
}

struct GridWindow : ui::Form {
    GridWindow() {
        SetBounds(0, 0, 600, 400);
        // Title 18 + border 4 + 5 rows of 18: five whole rows in view.
        Grid.SetBounds(0, 0, 500, 18 + 4 + 5 * 18);
        Grid.Columns().Add("NAME_BLUDO", "Наименование", 200);
        Grid.Columns().Add("KOD", "Код", 50);
        Grid.DataSource(&QZakazStr);
    }
    ui::TableDataSet QZakazStr{{"KOD", "NAME_BLUDO", "PRINT_SECTION"}, orderRows(20)};
    ui::DataGrid Grid{this, "Grid"};
};

struct Grids : UiTest {
    GridWindow w;
    Grids() {
        w.QZakazStr.Open();
        w.Show();
    }
};

TEST_F(Grids, FollowsTheDatasetsCurrentRow) {
    EXPECT_EQ(w.Grid.TopRow(), 0);
    EXPECT_EQ(w.Grid.VisibleRowCount(), 5);
    w.QZakazStr.moveTo(7);  // below the view: it scrolls so the row is the last in view
    EXPECT_EQ(w.Grid.TopRow(), 3);
    w.QZakazStr.moveTo(2);
    EXPECT_EQ(w.Grid.TopRow(), 2);
    w.QZakazStr.Last();
    EXPECT_EQ(w.Grid.TopRow(), 15);
    EXPECT_EQ(w.Grid.VisibleRowCount(), 5);
    w.QZakazStr.Close();
    EXPECT_EQ(w.Grid.VisibleRowCount(), 0);
}

TEST_F(Grids, UserMovesMoveTheDataset) {
    int scrolls = 0;
    w.QZakazStr.AfterScroll = [&] { ++scrolls; };
    w.Grid.userClickCell(3, 0);
    EXPECT_EQ(w.QZakazStr.RecNo(), 4);
    host.pressKey(w.Grid, ui::vk::Down);
    host.pressKey(w.Grid, ui::vk::Down);
    EXPECT_EQ(w.QZakazStr.RecNo(), 6);
    w.Grid.userMouseWheel(-120, 0, 10, 10);
    EXPECT_EQ(w.QZakazStr.RecNo(), 7);
    host.pressKey(w.Grid, ui::vk::Next);  // a page of five whole rows
    EXPECT_EQ(w.QZakazStr.RecNo(), 12);
    host.pressKey(w.Grid, ui::vk::Home, ui::ssCtrl);
    EXPECT_EQ(w.QZakazStr.RecNo(), 1);
    EXPECT_EQ(scrolls, 6);

    // A wheel handler that handles the turn keeps the dataset where it is.
    w.Grid.OnMouseWheelDown = [](ui::Object&, ui::ShiftState, ui::Point, bool& handled) { handled = true; };
    w.Grid.userMouseWheel(-120, 0, 10, 10);
    EXPECT_EQ(w.QZakazStr.RecNo(), 1);

    w.Grid.Enabled(false);  // a greyed, disabled grid takes no user moves
    EXPECT_FALSE(w.Grid.userClickCell(5, 0));
    EXPECT_EQ(host.pressKey(w.Grid, ui::vk::Down), false);
    EXPECT_EQ(w.QZakazStr.RecNo(), 1);
}

// A right click makes the row under the mouse the current one before the
// grid's popup opens: its items act on the row they were opened over.
TEST_F(Grids, ARightClickActsOnTheRowUnderTheMouse) {
    ui::PopupMenu popup(&w, "Popup");
    ui::MenuItem edit(&popup, "M_Edit");
    std::vector<std::string> edited;
    edit.OnClick = [&](ui::Object&) { edited.push_back(w.QZakazStr.FieldText("NAME_BLUDO")); };
    w.Grid.PopupMenu(&popup);
    w.Grid.MultiSelect(true);
    w.Grid.userClickCell(0, 0);
    w.QZakazStr.moveTo(4);  // rows 0..4 in view, the fifth current

    // y inside the border (2) and under the title (18): rows of 18 from 20.
    const struct {
        int y;
        int current;  // the dataset's row once the popup acted
    } cases[] = {
        {20 + 2 * 18 + 9, 2},  // the third row in view
        {20 + 0 * 18, 0},      // the first pixel of the first row
        {20 + 5 * 18 - 1, 4},  // the last pixel of the fifth
        {10, 4},               // the titles: the current row stays
    };
    for (const auto& c : cases) {
        host.answerPopup("M_Edit");
        EXPECT_TRUE(w.Grid.userContextMenu(30, c.y));
        EXPECT_EQ(w.QZakazStr.currentRow(), c.current) << "y " << c.y;
        ASSERT_FALSE(edited.empty());
        EXPECT_EQ(edited.back(), "Блюдо " + std::to_string(c.current + 1)) << "y " << c.y;
    }
    // A scrolled grid counts from its top row; the selection stays as it was.
    w.QZakazStr.moveTo(12);  // rows 8..12 in view
    host.answerPopup("M_Edit");
    w.Grid.userContextMenu(30, 20 + 18 + 1);
    EXPECT_EQ(w.QZakazStr.currentRow(), 9);
    EXPECT_EQ(w.Grid.SelectedRows().keys(), std::vector<std::int64_t>{0});

    // A disabled grid neither moves nor pops up.
    w.Grid.Enabled(false);
    EXPECT_FALSE(w.Grid.userContextMenu(30, 20));
    EXPECT_EQ(w.QZakazStr.currentRow(), 9);
    EXPECT_EQ(edited.size(), 5u);
}

TEST_F(Grids, MultiSelectionKeepsTheSelectedRows) {
    w.Grid.MultiSelect(true);
    w.Grid.userClickCell(1, 0);                 // a plain click: that row alone
    w.Grid.userClickCell(4, 0, ui::ssCtrl);     // Ctrl adds
    w.Grid.userClickCell(6, 0, ui::ssCtrl);
    w.Grid.userClickCell(4, 0, ui::ssCtrl);     // and takes away
    const ui::SelectedRows& sel = w.Grid.SelectedRows();
    EXPECT_EQ(sel.keys(), (std::vector<std::int64_t>{1, 6}));

    // Summing over the selection by going to each bookmark.
    int sum = 0;
    for (int i = 0; i < sel.Count(); ++i) {
        w.Grid.GotoSelected(i);
        sum += std::stoi(w.QZakazStr.FieldText("KOD"));
    }
    EXPECT_EQ(sum, 2 + 7);

    host.pressKey(w.Grid, ui::vk::Down, ui::ssShift);  // Shift extends over the rows passed
    EXPECT_EQ(sel.Count(), 3);
    EXPECT_TRUE(sel.CurrentRowSelected());
    w.Grid.userClickCell(2, 0);
    EXPECT_EQ(sel.keys(), std::vector<std::int64_t>{2});
    host.pressKey(w.Grid, ui::vk::Down);  // a plain move clears it
    EXPECT_EQ(sel.Count(), 0);

    w.Grid.userClickCell(0, 0, ui::ssCtrl);
    w.QZakazStr.Close();  // a reopened dataset forgets the old bookmarks
    w.QZakazStr.Open();
    EXPECT_EQ(sel.Count(), 0);
}

// The cell callback runs once per visible cell, with the dataset showing the
// cell's row to field reads, and may change font and background.
TEST_F(Grids, CellCallbackRunsPerVisibleCellAndSeesItsRow) {
    w.QZakazStr.moveTo(9);  // rows 5..9 in view
    int calls = 0;
    w.Grid.OnGetCellParams = [&](ui::Object& sender, ui::CellParams& p) {
        ++calls;
        EXPECT_EQ(&sender, &w.Grid);
        if (w.QZakazStr.FieldText("PRINT_SECTION") != "0") p.Background = ui::clBtnFace;
        if (p.Field == "KOD") p.Font.Style(ui::fsBold);
    };
    w.Grid.Columns()[1].Visible(false);
    auto cells = w.Grid.VisibleCells();
    EXPECT_EQ(calls, 5);
    ASSERT_EQ(cells.size(), 5u);
    std::vector<std::string> texts;
    std::vector<int> grey;
    for (const auto& c : cells) {
        texts.push_back(c.text);
        if (c.background == ui::clBtnFace) grey.push_back(c.row);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Блюдо 6", "Блюдо 7", "Блюдо 8", "Блюдо 9", "Блюдо 10"}));
    EXPECT_EQ(grey, (std::vector<int>{5, 8}));  // KOD 6 and 9 are printed lines
    EXPECT_EQ(w.QZakazStr.RecNo(), 10);        // drawing moved nothing

    w.Grid.Columns()[1].Visible(true);
    ui::CellView kod = w.Grid.cellView(9, 1);
    EXPECT_EQ(kod.text, "10");
    EXPECT_EQ(kod.font.style, ui::fsBold);
    EXPECT_EQ(kod.background, ui::clWindow);  // starts as the grid's colour

    w.Grid.Color(ui::clBtnFace);  // a greyed grid
    EXPECT_EQ(w.Grid.cellView(6, 0).background, ui::clBtnFace);
}

TEST_F(Grids, RowHeightAndChangesOfTheData) {
    w.Grid.RowHeight(30);
    EXPECT_EQ(w.Grid.VisibleRowCount(), 3);  // 90 pixels: three rows
    w.QZakazStr.setRows(orderRows(2));
    EXPECT_EQ(w.Grid.VisibleRowCount(), 2);
    std::vector<ui::Prop> seen;
    int id = w.Grid.observe([&](ui::Object&, ui::Prop p) { seen.push_back(p); });
    w.QZakazStr.moveTo(1);
    w.Grid.unobserve(id);
    EXPECT_EQ(seen, std::vector<ui::Prop>{ui::Prop::CurrentRow});
}

TEST_F(UiTest, AGridOutlivesItsDataset) {
    GridWindow w;
    {
        ui::TableDataSet q({"KOD"}, {{"1"}});
        q.Open();
        w.Grid.DataSource(&q);
        EXPECT_EQ(w.Grid.columnCount(), 2);
    }
    EXPECT_EQ(w.Grid.DataSource(), nullptr);
    EXPECT_TRUE(w.Grid.VisibleCells().empty());
}

TEST_F(UiTest, WithoutColumnsTheGridShowsEveryField) {
    ui::Form f;
    ui::DataGrid g(&f, "JvDBGrid1");
    ui::TableDataSet q({"LOGIN", "FIO"}, {{"admin", "Администратор"}});
    q.Open();
    g.DataSource(&q);
    EXPECT_EQ(g.columnCount(), 2);
    EXPECT_EQ(g.columnTitle(1), "FIO");
    EXPECT_EQ(g.cellView(0, 1).text, "Администратор");
}

}  // namespace
