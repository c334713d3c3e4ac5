// The data grid on a Qt table view: rows from the dataset, the cell
// callback's font, colour and background on the cells, row height,
// multi-selection by clicks, and keys that move the dataset.

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <memory>

#include "tests/platform/ui_qt/qt_fixture.h"

namespace {

using qttest::QtTest;

class TForm_Orders : public ui::Form {
public:
    TForm_Orders() {
        Caption("Заказы");
        SetBounds(10, 10, 500, 300);
        Grid.SetBounds(10, 10, 460, 200);
        Grid.RowHeight(22);
        Grid.MultiSelect(true);
        Grid.Columns().Add("NAME", "Блюдо", 200);
        Grid.Columns().Add("SUM", "Сумма", 100).Alignment(ui::Alignment::RightJustify);
        Grid.Columns().Add("HIDDEN", "Скрыто", 50).Visible(false);
        Grid.OnGetCellParams = [this](ui::Object&, ui::CellParams& p) {
            // Cancelled dishes: red, struck-out text on yellow.
            if (Data.FieldText("STATE") == "отменён") {
                p.Font.Style(ui::fsStrikeOut | ui::fsBold);
                p.Font.Color(ui::clRed);
                p.Background = ui::clYellow;
                p.Highlight = false;
            }
        };
        Data.Open();
        Grid.DataSource(&Data);
        // A grid of the dataset's own fields, without columns of its own.
        Fields.SetBounds(10, 215, 460, 70);
        Fields.DataSource(&Data);
    }
    ui::TableDataSet Data{{"NAME", "SUM", "STATE", "HIDDEN"},
                          {{"Борщ", "85.00", "", "x"},
                           {"Пельмени", "120.00", "отменён", "x"},
                           {"Чай", "25.00", "", "x"},
                           {"Квас", "30.00", "", "x"},
                           {"Уха", "140.00", "", "x"}}};
    ui::DataGrid Grid{this, "Grid"};
    ui::DataGrid Fields{this, "Fields"};
};

struct GridTest : QtTest {
    TForm_Orders* f = nullptr;
    QTableView* view = nullptr;
    void SetUp() override {
        app.CreateForm(f);
        ASSERT_TRUE(showActive(*f));
        view = dynamic_cast<QTableView*>(widget(f->Grid));
        ASSERT_NE(view, nullptr);
    }
    QVariant cell(int row, int col, int role) { return view->model()->index(row, col).data(role); }
    QColor background(int row) { return cell(row, 0, Qt::BackgroundRole).value<QBrush>().color(); }
    void clickRow(int row, Qt::KeyboardModifiers mods = {}) {
        QRect r = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, r.center());
    }
};

TEST_F(GridTest, CellsShowTheDatasetAndTheCallbacksLook) {
    ASSERT_EQ(view->model()->rowCount(), 5);
    EXPECT_EQ(cell(1, 0, Qt::DisplayRole).toString(), QStringLiteral("Пельмени"));
    EXPECT_EQ(cell(1, 1, Qt::DisplayRole).toString(), QStringLiteral("120.00"));
    EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Блюдо"));
    EXPECT_TRUE(view->isColumnHidden(2));
    EXPECT_EQ(view->columnWidth(0), 200);
    EXPECT_EQ(view->verticalHeader()->sectionSize(0), 22);
    EXPECT_TRUE(cell(0, 1, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    // The callback reads the row being drawn, not the current one.
    QFont cancelled = cell(1, 0, Qt::FontRole).value<QFont>();
    EXPECT_TRUE(cancelled.strikeOut());
    EXPECT_TRUE(cancelled.bold());
    EXPECT_EQ(cell(1, 0, Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_EQ(background(1), QColor(255, 255, 0));
    EXPECT_FALSE(cell(2, 0, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(background(2), uiqt::qcolor(ui::clWindow));
    // A text its column cuts has the whole text as its hint; a whole one none.
    EXPECT_FALSE(cell(0, 1, Qt::ToolTipRole).isValid());
    f->Grid.Columns()[1].Width(20);
    EXPECT_EQ(cell(0, 1, Qt::ToolTipRole).toString(), QStringLiteral("85.00"));
    // Row height from code reaches the view at once.
    f->Grid.RowHeight(30);
    EXPECT_EQ(view->verticalHeader()->sectionSize(0), 30);
}

TEST_F(GridTest, ClicksAndKeysMoveTheDatasetAndSelectRows) {
    const QColor highlight = uiqt::qcolor(ui::clHighlight);
    clickRow(2);
    EXPECT_EQ(f->Data.RecNo(), 3);
    EXPECT_EQ(f->Grid.SelectedRows().Count(), 1);
    EXPECT_EQ(background(2), highlight);
    clickRow(4, Qt::ControlModifier);
    EXPECT_EQ(f->Grid.SelectedRows().Count(), 2);
    EXPECT_EQ(background(4), highlight);
    EXPECT_EQ(background(2), highlight);
    EXPECT_NE(background(3), highlight);
    // A selected row whose callback clears the highlight keeps its own look.
    clickRow(1, Qt::ControlModifier);
    EXPECT_EQ(f->Grid.SelectedRows().Count(), 3);
    EXPECT_EQ(background(1), QColor(255, 255, 0));
    // Keys move the dataset through the model; a plain move clears the selection.
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(f->Data.RecNo(), 1);
    EXPECT_EQ(f->Grid.SelectedRows().Count(), 0);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(f->Data.RecNo(), 5);
    // Moving the dataset from code moves the highlight.
    f->Data.First();
    EXPECT_EQ(background(0), highlight);
    EXPECT_NE(background(4), highlight);
}

TEST_F(GridTest, NewDataAndClosingReachTheView) {
    f->Data.setRows({{"Солянка", "110.00", "", ""}});
    EXPECT_EQ(view->model()->rowCount(), 1);
    EXPECT_EQ(cell(0, 0, Qt::DisplayRole).toString(), QStringLiteral("Солянка"));
    f->Data.Close();
    EXPECT_EQ(view->model()->rowCount(), 0);
}

}  // namespace

namespace {

// The pointer drags the right edge of column `col`'s header by `by` pixels:
// a press on the edge, moves with the button held, a release.
void DragHeaderEdge(QTableView* view, int col, int by) {
    QHeaderView* h = view->horizontalHeader();
    const int edge = h->sectionViewportPosition(col) + h->sectionSize(col) - 1, y = h->height() / 2;
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(h->viewport(), QPoint(edge + by * step / 4, y));
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, QPoint(edge + by, y));
}

TEST_F(GridTest, AColumnDraggedWiderByItsHeadersEdgeStaysWiderWhenTheGridIsRedrawn) {
    // A grid with columns of its own, and one that shows the dataset's fields.
    auto* fieldsView = dynamic_cast<QTableView*>(widget(f->Fields));
    ASSERT_NE(fieldsView, nullptr);
    struct Case {
        ui::DataGrid& grid;
        QTableView* view;
        int col;
    };
    for (const Case& c : {Case{f->Grid, view, 1}, Case{f->Fields, fieldsView, 0}}) {
        SCOPED_TRACE(c.grid.Name());
        const int before = c.grid.columnWidth(c.col);
        ASSERT_EQ(c.view->columnWidth(c.col), before);
        DragHeaderEdge(c.view, c.col, 80);
        EXPECT_EQ(c.grid.columnWidth(c.col), before + 80);
        EXPECT_EQ(c.view->columnWidth(c.col), before + 80);
        // Redrawn with new rows, and again bound anew: the width stays.
        f->Data.setRows({{"Солянка", "110.00", "", ""}});
        EXPECT_EQ(c.view->columnWidth(c.col), before + 80);
        c.grid.DataSource(nullptr);
        c.grid.DataSource(&f->Data);
        EXPECT_EQ(c.view->columnWidth(c.col), before + 80);
    }
}

TEST_F(GridTest, AColumnTheUserWidensKeepsItsWidthInTheModel) {
    view->horizontalHeader()->resizeSection(0, 150);
    EXPECT_EQ(f->Grid.Columns()[0].Width(), 150);
    EXPECT_EQ(view->columnWidth(0), 150);
    // And a width set by code reaches the view.
    f->Grid.Columns()[1].Width(70);
    EXPECT_EQ(view->columnWidth(1), 70);
}
}  // namespace
