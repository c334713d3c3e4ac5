// The lists a cashier and a shift chief work on a screen of 1024x768, on the
// Qt host offscreen: the shift's orders, the cashier's first screen, the
// order's lines in the dish choice, and the dishes of the menu a new shift
// is opened with. Every column each list has stands whole in it, without
// scrolling sideways.

#include <QHeaderView>
#include <QScrollBar>

#include "core/Unit_NewSmena.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_Vibor.h"
#include "tests/orders/qt/order_window_qt.h"
#include "tests/platform/ui_qt/screen.h"

namespace {

// Before the binary's QApplication: the windows scale to this screen.
const bool kSmallestScreen = qttest::UseSmallestScreen();

class ShiftListQt : public qttest::OrderWindowQt {
protected:
    // Every shown column of the grid ends within its viewport; `columns`,
    // how many the grid has.
    void wholeColumns(const ui::DataGrid& grid, int columns) {
        QApplication::processEvents();
        auto* v = qobject_cast<QTableView*>(widget(grid));
        ASSERT_NE(v, nullptr) << grid.Name();
        QHeaderView* h = v->horizontalHeader();
        ASSERT_EQ(h->count(), columns) << grid.Name();
        const int room = v->viewport()->width();
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i)) continue;
            const std::string title = v->model()->headerData(i, Qt::Horizontal).toString().toStdString();
            EXPECT_LE(h->sectionPosition(i) + h->sectionSize(i), room)
                << grid.Name() << ": column \"" << title << "\" ends at " << h->sectionPosition(i) + h->sectionSize(i)
                << " of " << room;
        }
        EXPECT_FALSE(v->horizontalScrollBar()->isVisible()) << grid.Name();
    }
};

TEST_F(ShiftListQt, EveryColumnOfTheOrdersStandsWholeInTheList) {
    ASSERT_TRUE(kSmallestScreen);
    click(Form_Main->Btn_reRead);
    wholeColumns(Form_Main->Grid_ZakazySmeny, 10);
}

TEST_F(ShiftListQt, EveryColumnOfTheLinesStandsWholeInTheDishChoice) {
    ASSERT_TRUE(kSmallestScreen);
    TForm_Zakaz& z = *Form_Zakaz;
    TForm_Vibor& v = *Form_Vibor;
    bool seen = false;
    whenModal(z, [&] {
        openModal(z.Btn_Add, v, [&] {
            click(v.BtnAdd);
            ASSERT_FALSE(one("SELECT KOD FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + order()).empty());
            wholeColumns(v.GridStrZakaz, 6);
            seen = true;
            click(v.BtnExit);
        });
        click(z.BtnExit);
    });
    openModal(Form_Main->Btn_NewZak, *Form_NewZakaz, [&] { click(Form_NewZakaz->BitBtn1); });
    EXPECT_TRUE(seen);
}

TEST_F(ShiftListQt, EveryColumnOfTheDishesStandsWholeInTheNewShiftDialog) {
    ASSERT_TRUE(kSmallestScreen);
    db.exec("UPDATE SMENA SET STATUS = 10");
    Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Boss);
    TForm_NewSmena& n = *Form_NewSmena;
    openModal(Form_Main->BtnNewS, n, [&] {
        auto* dishes = qobject_cast<QTableView*>(widget(n.GridStr));
        ASSERT_NE(dishes, nullptr);
        EXPECT_TRUE(qttest::waitFor([dishes] { return dishes->model()->rowCount() > 0; }));
        wholeColumns(n.GridStr, 6);
        click(n.BitBtn2);
    });
}

}  // namespace
