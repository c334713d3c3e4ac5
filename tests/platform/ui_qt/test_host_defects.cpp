// What a user of the real windows met: a combo box's list that needed two
// clicks, grids that did not show which row is current once they lost the
// focus, message boxes in another font than the windows, and memos that a
// click did not put the caret in (a list of printers always gave its first).

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>

#include "tests/platform/ui_qt/qt_fixture.h"

namespace {

using qttest::QtTest;

class TForm_Staff : public ui::Form {
public:
    TForm_Staff() {
        Caption("Сотрудники");
        SetBounds(50, 50, 500, 320);
        Login.SetBounds(10, 10, 200, 24);
        Login.Style(ui::ComboBoxStyle::DropDownList);
        for (const char* s : {"Администратор", "Иванова", "Петров"}) Login.Items().Add(s);
        Grid.SetBounds(10, 50, 460, 180);
        Grid.Columns().Add("FIO", "Сотрудник", 300);
        Data.Open();
        Grid.DataSource(&Data);
        Btn_Ok.SetBounds(370, 250, 100, 30);
        Btn_Ok.Caption("ОК");
        Notes.SetBounds(220, 10, 250, 30);
        Notes.Text("Первая\r\nВторая\r\nТретья");
    }
    ui::ComboBox Login{this, "Login"};
    ui::TableDataSet Data{{"FIO"}, {{"Администратор"}, {"Иванова"}, {"Петров"}, {"Сидоров"}}};
    ui::DataGrid Grid{this, "Grid"};
    ui::Button Btn_Ok{this, "Btn_Ok"};
    ui::Memo Notes{this, "Notes"};
};

struct HostDefectTest : QtTest {
    TForm_Staff* f = nullptr;
    void SetUp() override {
        app.CreateForm(f);
        ASSERT_TRUE(showActive(*f));
    }
};

TEST_F(HostDefectTest, OneClickOnTheArrowOpensTheComboBoxsList) {
    auto* combo = qobject_cast<QComboBox*>(widget(f->Login));
    ASSERT_NE(combo, nullptr);
    // The login window drops its editable list down as soon as the box gets
    // the focus; a plain box opens it from the click alone.
    for (auto [style, dropOnEnter] : {std::pair{ui::ComboBoxStyle::DropDownList, false},
                                      std::pair{ui::ComboBoxStyle::DropDownList, true},
                                      std::pair{ui::ComboBoxStyle::DropDown, false},
                                      std::pair{ui::ComboBoxStyle::DropDown, true}}) {
        SCOPED_TRACE(std::string(style == ui::ComboBoxStyle::DropDown ? "editable, " : "list, ") +
                     (dropOnEnter ? "dropped down on entering" : "plain"));
        f->Login.Style(style);
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, combo);
        f->Login.OnEnter = nullptr;
        if (dropOnEnter) f->Login.OnEnter = [this](ui::Object&) { f->Login.DroppedDown(true); };
        // The focus is elsewhere first: the click also moves it in.
        f->Btn_Ok.SetFocus();
        QApplication::processEvents();
        // Through the window, as the window system delivers a click: an open
        // popup then takes the mouse as it does for a user.
        QWidget* top = combo->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, combo->mapTo(top, arrow.center()));
        EXPECT_TRUE(qttest::waitFor([&] { return combo->view()->isVisible(); }, 1000));
        EXPECT_TRUE(f->Login.DroppedDown());
        EXPECT_EQ(f->ActiveControl(), &f->Login);
        combo->hidePopup();
        QApplication::processEvents();
    }
}

TEST_F(HostDefectTest, AGridShowsItsCurrentRowWithoutTheFocus) {
    auto* view = qobject_cast<QTableView*>(widget(f->Grid));
    ASSERT_NE(view, nullptr);
    f->Data.moveTo(2);  // "Петров"
    f->Btn_Ok.SetFocus();
    QApplication::processEvents();
    ASSERT_FALSE(f->Grid.Focused());
    QImage img = view->viewport()->grab().toImage();
    auto marked = [&](int row) {
        QRect r = view->visualRect(view->model()->index(row, 0));
        QColor top = img.pixelColor(r.center().x(), r.top());
        return top == uiqt::qcolor(ui::clHighlight);
    };
    EXPECT_TRUE(marked(2)) << "the current row carries no mark";
    EXPECT_FALSE(marked(1));
    EXPECT_FALSE(marked(3));
}

TEST_F(HostDefectTest, MessageBoxesUseTheWindowsFont) {
    QFont windows = widget(*f)->font();
    QFont seen;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        qttest::waitFor([&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) != nullptr; });
        if (!box) return;
        shown = true;
        for (QLabel* l : box->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("Смена не открыта")) seen = l->font();
        box->done(0);
    });
    app.MessageBox("Смена не открыта", "Вход", ui::MB_OK);
    ASSERT_TRUE(shown);
    EXPECT_EQ(seen.family(), windows.family());
    EXPECT_EQ(QFontInfo(seen).pixelSize(), QFontInfo(windows).pixelSize());
}

}  // namespace

namespace {

// The caret counts the memo's characters with CR LF line ends, both ways.
TEST_F(HostDefectTest, AClickInAMemoPutsTheCaretThere) {
    f->Notes.SetBounds(220, 10, 250, 80);
    auto* memo = qobject_cast<QPlainTextEdit*>(widget(f->Notes));
    ASSERT_NE(memo, nullptr);
    const struct {
        int line;
        int selStart;  // the line's start: "Первая" is 6, CR LF 2 more
    } cases[] = {{1, 8}, {2, 16}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const QTextBlock b = memo->document()->findBlockByNumber(c.line);
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, memo->cursorRect(QTextCursor(b)).center());
        EXPECT_EQ(f->Notes.SelStart(), c.selStart);
        EXPECT_EQ(f->Notes.SelLength(), 0);
    }
    // Set by code, the caret shows where the model says.
    f->Notes.SelStart(17);
    EXPECT_EQ(memo->textCursor().blockNumber(), 2);
    EXPECT_EQ(memo->textCursor().positionInBlock(), 1);
}

}  // namespace
