// The new-order dialog and the table names worked by keys and the mouse on
// the Qt host offscreen: what a user types lands in the box the screen shows
// for it, the list is picked from, and the windows say where names come from.

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "core/Unit_Names.h"
#include "orders/Unit_Bludo.h"
#include "orders/Unit_EditCena.h"
#include "orders/Unit_Itog.h"
#include "orders/Unit_Limit.h"
#include "orders/Unit_Monitor.h"
#include "orders/Unit_Searh.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "printing/Unit_KolCopy.h"
#include "tests/support/case_names.h"
#include "printing/Unit_Section.h"
#include "printing/Unit_Var.h"
#include "tests/orders/qt/order_window_qt.h"
#include "tests/platform/ui_qt/screen.h"

namespace {

using qttest::OrderWindowQt;

// Before the binary's QApplication: the windows scale to this screen.
const bool kSmallestScreen = qttest::UseSmallestScreen();

// The texts of the labels a window shows.
std::vector<std::string> shownLabels(QWidget* window) {
    std::vector<std::string> texts;
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->isVisible()) texts.push_back(l->text().toStdString());
    return texts;
}

bool anyHolds(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& t : texts)
        if (t.find(part) != std::string::npos) return true;
    return false;
}

// Keys as the keyboard sends them: to whatever has the keyboard focus now.
void typeKeys(const std::string& text) {
    for (char ch : text) QTest::keyClick(QGuiApplication::focusWindow(), ch);
}

struct NameCase {
    const char* what;
    std::vector<std::string> names;  // the list of table names
    bool hintShown;                  // the hint to the names table
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

class NewOrderNames : public OrderWindowQt, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NewOrderNames, TheNameIsTypedIntoItsBoxAndPickedFromItsList) {
    const NameCase& c = GetParam();
    TForm_NewZakaz& n = *Form_NewZakaz;
    Form_Main->CB_NameClient.Checked(true);
    n.CB_Names.Items().Clear();
    for (const std::string& name : c.names) n.CB_Names.Items().Add(name);
    n.CB_Names.Text("");
    std::string typed, picked, typedOverList;
    bool openAfterTyping = false, hint = false;
    openModal(Form_Main->Btn_NewZak, n, [&] {
        // No click first: the dialog hands the box the keyboard itself.
        typeKeys("Stol 5");
        QTest::qWait(20);
        typed = n.CB_Names.Text();
        openAfterTyping = n.modal() && n.ModalResult() == ui::mrNone;
        hint = anyHolds(shownLabels(widget(n)), "Таблица названий");
        if (!c.names.empty()) {
            auto* combo = qobject_cast<QComboBox*>(widget(n.CB_Names));
            // The list opens by the box's arrow.
            const QPoint arrow(combo->width() - 8, combo->height() / 2);
            if (!combo->view()->isVisible()) QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, arrow);
            QAbstractItemView* view = combo->view();
            EXPECT_TRUE(view->isVisible()) << "the list did not open";

            if (view->isVisible()) {
                const QModelIndex at = view->model()->index(static_cast<int>(c.names.size()) - 1, 0);
                const QPoint p = view->visualRect(at).center();
                QTest::mouseMove(view->viewport(), p);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
            }
            picked = n.CB_Names.Text();
            // Typing while the list is down still goes into the box.
            QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, arrow);
            EXPECT_TRUE(view->isVisible()) << "the list did not open again";
            typeKeys(" 2");
            QTest::qWait(20);
            typedOverList = n.CB_Names.Text();
        }
        n.ModalResult(ui::mrCancel);
    });
    EXPECT_EQ(typed, "Stol 5") << c.what;
    EXPECT_TRUE(openAfterTyping) << c.what << ": the typing closed the dialog";
    EXPECT_TRUE(order().empty()) << c.what << ": the typing wrote an order";
    if (!c.names.empty()) {
        EXPECT_EQ(picked, c.names.back()) << c.what;
        EXPECT_EQ(typedOverList, c.names.back() + " 2") << c.what;
    }
    EXPECT_EQ(hint, c.hintShown) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Dialogs, NewOrderNames,
                         ::testing::Values(NameCase{"no names yet", {}, true},
                                           NameCase{"a filled list", {"Stol 1", "Terrasa", "Bar"}, false}),
                         [](const ::testing::TestParamInfo<NameCase>& i) { return test::CaseName(i.param.what); });

TEST_F(OrderWindowQt, TheNamesTableSaysWhatToWriteAndWhereItShows) {
    Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Setup);
    Form_Main->PageSetup.ActivePage(&Form_Main->Sheet_SetupValues);
    QTest::qWait(20);
    std::vector<std::string> labels;
    openModal(Form_Main->Btn_Names, *Form_Names, [&] {
        labels = shownLabels(widget(*Form_Names));
        click(Form_Names->Btn_Cancel);
    });
    EXPECT_TRUE(anyHolds(labels, "по одному в строке")) << "no hint in the names table";
    EXPECT_TRUE(anyHolds(labels, "Чей заказ")) << "the names table does not say where its names show";
}

// Where a window stands on the screen, and how large it is, as Qt shows it.
struct Placement {
    QRect frame;
    int textPixels = 0, rowHeight = 0;
};

TEST_F(OrderWindowQt, TheDishChoiceOpensWholeOnTheScreenWithRowsAndTextToPickBy) {
    ASSERT_TRUE(kSmallestScreen);
    ASSERT_EQ(program.app.screenSize().width, qttest::kScreenWidth);
    TForm_Zakaz& z = *Form_Zakaz;
    TForm_Vibor& v = *Form_Vibor;
    // The program's normal text: the main window's.
    const int normalPixels = qttest::TextPixels(widget(*Form_Main));
    std::vector<Placement> seen;
    whenModal(z, [&] {
        for (int round = 0; round < 2; ++round)
            openModal(z.Btn_Add, v, [&] {
                auto* dishes = qobject_cast<QTableView*>(widget(v.Grid_Str));
                ASSERT_NE(dishes, nullptr);
                ASSERT_GT(dishes->model()->rowCount(), 0);
                Placement p;
                p.frame = QRect(v.Left(), v.Top(), v.Width(), v.Height());
                p.textPixels = qttest::TextPixels(dishes);
                p.rowHeight = dishes->visualRect(dishes->model()->index(0, 0)).height();
                seen.push_back(p);
                click(v.BtnExit);
            });
        click(z.BtnExit);
    });
    openModal(Form_Main->Btn_NewZak, *Form_NewZakaz, [&] { click(Form_NewZakaz->BitBtn1); });
    ASSERT_EQ(seen.size(), 2u);
    for (const Placement& p : seen) {
        // Whole within what a window has under a title bar.
        EXPECT_GE(p.frame.left(), 0);
        EXPECT_GE(p.frame.top(), 0);
        EXPECT_LE(p.frame.left() + p.frame.width(), qttest::kWorkWidth);
        EXPECT_LE(p.frame.top() + p.frame.height(), qttest::kWorkHeight);
        // Large enough to pick from: most of the screen's width.
        EXPECT_GE(p.frame.width(), qttest::kScreenWidth * 9 / 10);
        EXPECT_GE(p.textPixels, normalPixels) << "the dishes are written smaller than the program's text";
        EXPECT_GE(p.rowHeight, 30) << "rows too low to pick by touch";
    }
    // The same place every time: at the top, centred across.
    EXPECT_EQ(seen[0].frame, seen[1].frame);
    EXPECT_EQ(seen[0].frame.top(), 0);
    EXPECT_EQ(seen[0].frame.left(), (qttest::kScreenWidth - seen[0].frame.width()) / 2);
}

// The dish editor and the dialogs of order taking and printing write as
// large as the rest of the program.
TEST_F(OrderWindowQt, TheDishEditorAndTheOrderDialogsWriteInTheProgramsTextSize) {
    ASSERT_TRUE(kSmallestScreen);
    const int normalPixels = qttest::TextPixels(widget(*Form_Main));
    // Their widgets as created, before anything opens them: what the font
    // will be when they show.
    for (ui::Form* f : std::initializer_list<ui::Form*>{Form_Bludo, Form_NewZakaz, Form_Vibor, Form_Itog, Form_EditCena,
                                                         Form_Limit, Form_KolCopy, Form_Section, Form_Monitor, Form_Var,
                                                         Form_Searh}) {
        EXPECT_GE(qttest::TextPixels(widget(*f)), normalPixels) << f->Name();
        EXPECT_LE(f->Left() + f->Width(), qttest::kWorkWidth) << f->Name();
        EXPECT_LE(f->Top() + f->Height(), qttest::kWorkHeight) << f->Name();
    }
}

}  // namespace
