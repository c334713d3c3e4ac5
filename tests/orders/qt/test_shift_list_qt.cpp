// The shift's list of orders, the cashier's first screen, on a screen of
// 1024x768 on the Qt host offscreen: every column the list has stands whole
// in the grid, the account's name included, without scrolling sideways.

#include <QHeaderView>
#include <QScrollBar>

#include "tests/orders/qt/order_window_qt.h"
#include "tests/platform/ui_qt/screen.h"

namespace {

// Before the binary's QApplication: the windows scale to this screen.
const bool kSmallestScreen = qttest::UseSmallestScreen();

class ShiftListQt : public qttest::OrderWindowQt {};

TEST_F(ShiftListQt, EveryColumnOfTheOrdersStandsWholeInTheList) {
    ASSERT_TRUE(kSmallestScreen);
    click(Form_Main->Btn_reRead);
    QApplication::processEvents();
    auto* v = qobject_cast<QTableView*>(widget(Form_Main->Grid_ZakazySmeny));
    ASSERT_NE(v, nullptr);
    QHeaderView* h = v->horizontalHeader();
    ASSERT_EQ(h->count(), 10);
    const int room = v->viewport()->width();
    for (int i = 0; i < h->count(); ++i) {
        if (h->isSectionHidden(i)) continue;
        const std::string title = v->model()->headerData(i, Qt::Horizontal).toString().toStdString();
        EXPECT_LE(h->sectionPosition(i) + h->sectionSize(i), room)
            << "column \"" << title << "\" ends at " << h->sectionPosition(i) + h->sectionSize(i) << " of " << room;
    }
    EXPECT_FALSE(v->horizontalScrollBar()->isVisible());
}

}  // namespace
