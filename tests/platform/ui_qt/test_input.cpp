// User input on real widgets reaches the model's handlers under its rules:
// clicks, typed Cyrillic text, key codes, handlers that change or swallow
// characters, refused input and the dialog keys.

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <utility>
#include <vector>

#include "tests/platform/ui_qt/qt_fixture.h"

namespace {

using qttest::Counter;
using qttest::QtTest;

// Sends clicks, keys and a context menu event to real Qt widgets, then checks both what the
// model's handlers received and what the widgets show afterwards. The form's handlers mostly just
// record: counters, click positions, key codes and typed characters. Two settings, clearKeyDown
// and pressFilter, let a test make the edit's handlers clear or change what they are given. The
// fixture creates and shows the form before each test, and the typing tests first call focusEdit
// so that the model and Qt agree on the focus. Records add up within a test, so a test that needs
// a fresh list clears it itself.
class TForm_Input : public ui::Form {
public:
    TForm_Input() {
        Caption("Ввод заказа");
        SetBounds(100, 100, 420, 300);
        Btn_Add.SetBounds(10, 10, 120, 30);
        Btn_Add.Caption("Добавить");
        // Changes another control from inside the handler, which lets a test see that a model
        // change made during a click reaches its widget.
        Btn_Add.OnClick = [this](ui::Object&) {
            ++clicks;
            Label_Count.Caption("Нажато: " + std::to_string(clicks));
        };
        Btn_Add.OnMouseDown = [this](ui::Object&, ui::MouseButton, ui::ShiftState, int x, int y) {
            downs.emplace_back(x, y);
        };
        Panel_Key.SetBounds(150, 10, 80, 30);
        Panel_Key.Caption("7");
        Panel_Key.OnClick = panelClicks.handler();
        Label_Count.SetBounds(10, 50, 200, 16);
        Edit_Name.SetBounds(10, 80, 300, 24);
        Edit_Name.OnChange = changes.handler();
        Edit_Name.OnKeyDown = [this](ui::Object&, int& Key, ui::ShiftState) {
            // The code is recorded before it may be cleared, so keys holds what arrived and not
            // what the handler left.
            keys.push_back(Key);
            if (clearKeyDown) Key = 0;
        };
        Edit_Name.OnKeyPress = [this](ui::Object&, char32_t& Key) {
            typed.push_back(Key);
            // The filter gets the character by reference and may replace it, or set it to 0 to
            // drop it. Calling an empty std::function throws, hence the check.
            if (pressFilter) pressFilter(Key);
        };
        Edit_Next.SetBounds(10, 110, 300, 24);
        Btn_Ok.SetBounds(10, 150, 100, 30);
        Btn_Ok.Caption("ОК");
        Btn_Ok.Default(true);
        Btn_Ok.OnClick = okClicks.handler();
        Btn_Cancel.SetBounds(120, 150, 100, 30);
        Btn_Cancel.Caption("Отмена");
        Btn_Cancel.Cancel(true);
        Btn_Cancel.OnClick = cancelClicks.handler();
    }
    ui::Button Btn_Add{this, "Btn_Add"};
    ui::Panel Panel_Key{this, "Panel_Key"};
    ui::Label Label_Count{this, "Label_Count"};
    ui::Edit Edit_Name{this, "Edit_Name"};
    ui::Edit Edit_Next{this, "Edit_Next"};
    ui::Button Btn_Ok{this, "Btn_Ok"};
    ui::Button Btn_Cancel{this, "Btn_Cancel"};
    ui::PopupMenu Popup{this, "Popup"};
    // The items take &Popup in their initialisers, and members are built in declaration order, so
    // Popup has to stay above them.
    ui::MenuItem Item_Delete{&Popup, "Item_Delete"};
    ui::MenuItem Item_Edit{&Popup, "Item_Edit"};

    int clicks = 0;
    std::vector<std::pair<int, int>> downs;
    Counter panelClicks, changes, okClicks, cancelClicks;
    std::vector<int> keys;
    std::vector<char32_t> typed;
    bool clearKeyDown = false;
    std::function<void(char32_t&)> pressFilter;
};

struct InputTest : QtTest {
    TForm_Input* f = nullptr;
    void SetUp() override {
        app.CreateForm(f);
        // A fatal failure in SetUp keeps the test body from running, so tests may use f without
        // checking it.
        ASSERT_TRUE(showActive(*f));
    }
    // Focuses the edit in the model and waits until Qt's focus follows.
    QWidget* focusEdit(ui::Edit& e) {
        e.SetFocus();
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
        // After a timeout the caller gets whatever widget has the focus, which may be null.
        EXPECT_TRUE(qttest::waitFor([&] { return QApplication::focusWidget() == widget(e); }));
        return QApplication::focusWidget();
    }
};

TEST_F(InputTest, AClickRunsTheHandlerAndTheWidgetShowsWhatItChanged) {
    // The point is relative to the button, and OnMouseDown must report the same 5, 6 rather than
    // form coordinates.
    QTest::mouseClick(widget(f->Btn_Add), Qt::LeftButton, {}, QPoint(5, 6));
    EXPECT_EQ(f->clicks, 1);
    ASSERT_EQ(f->downs.size(), 1u);
    EXPECT_EQ(f->downs[0], std::make_pair(5, 6));
    // The handler's caption is on the label at once.
    EXPECT_EQ(static_cast<QLabel*>(widget(f->Label_Count))->text(), QStringLiteral("Нажато: 1"));
    // A panel used as a key is clicked by a press and release inside it.
    QTest::mouseClick(widget(f->Panel_Key), Qt::LeftButton);
    EXPECT_EQ(f->panelClicks.n, 1);
}

TEST_F(InputTest, DisabledControlsAndWindowsRefuseTheClick) {
    // Each case pairs a change with its undo, so the next one starts from an enabled form.
    struct Case {
        const char* what;
        std::function<void(TForm_Input&)> apply, undo;
    };
    std::vector<Case> cases = {
        {"disabled button", [](TForm_Input& f) { f.Btn_Add.Enabled(false); },
         [](TForm_Input& f) { f.Btn_Add.Enabled(true); }},
        {"disabled window", [](TForm_Input& f) { f.Enabled(false); }, [](TForm_Input& f) { f.Enabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.apply(*f);
        // In the second case only the form is disabled; the button's widget must count as disabled
        // through its parent.
        EXPECT_FALSE(widget(f->Btn_Add)->isEnabled());
        QTest::mouseClick(widget(f->Btn_Add), Qt::LeftButton);
        EXPECT_EQ(f->clicks, 0);
        c.undo(*f);
        EXPECT_TRUE(widget(f->Btn_Add)->isEnabled());
    }
    // The same click works once everything is enabled again. A count of exactly 1 also shows that
    // the refused clicks were not delivered late.
    QTest::mouseClick(widget(f->Btn_Add), Qt::LeftButton);
    EXPECT_EQ(f->clicks, 1);
}

TEST_F(InputTest, TypedCyrillicReachesTheEditAndItsHandlers) {
    QWidget* target = focusEdit(f->Edit_Name);
    const QString text = QStringLiteral("Жаркое с грибами, 2 шт. Ёё");
    qttest::typeText(target, text);
    EXPECT_EQ(f->Edit_Name.Text(), "Жаркое с грибами, 2 шт. Ёё");
    EXPECT_EQ(static_cast<QLineEdit*>(widget(f->Edit_Name))->text(), text);
    // Every character fires OnChange once and OnKeyPress once: the text has 26 characters, so both
    // counts are 26.
    EXPECT_EQ(f->changes.n, text.size());
    ASSERT_EQ(f->typed.size(), static_cast<std::size_t>(text.size()));
    EXPECT_EQ(f->typed[0], U'Ж');
    EXPECT_EQ(f->typed.back(), U'ё');
    // The key codes are those of the Russian layout's keys.
    ASSERT_GE(f->keys.size(), 2u);
    EXPECT_EQ(f->keys[0], ui::vk::Oem1);  // Ж
    // The letter is typed in lower case, but a key code names the key, so it is the capital 'F'.
    EXPECT_EQ(f->keys[1], 'F');           // а
    // The caret the user left is the model's.
    EXPECT_EQ(f->Edit_Name.SelStart(), text.size());
}

TEST_F(InputTest, KeyHandlersChangeOrSwallowWhatIsTyped) {
    struct Case {
        const char* what;
        QString input;
        bool clearKeyDown;
        std::function<void(char32_t&)> filter;
        std::string expected;
    };
    // Traced for the dropped digits: "а1б2в" passes the filter one character at a time, 1 and 2
    // become 0, and "абв" is left. The last case also leaves its "ый" in the edit for the
    // Backspace step below, so a case added after it changes that step's result.
    std::vector<Case> cases = {
        {"nothing changed", QStringLiteral("Щи 1.5"), false, nullptr, "Щи 1.5"},
        {"a point becomes a comma", QStringLiteral("1.5"), false, [](char32_t& k) { if (k == U'.') k = U','; }, "1,5"},
        {"digits dropped", QStringLiteral("а1б2в"), false, [](char32_t& k) { if (k >= U'0' && k <= U'9') k = 0; }, "абв"},
        {"upper case", QStringLiteral("ёж"), false, [](char32_t& k) { k = k == U'ё' ? U'Ё' : U'Ж'; }, "ЁЖ"},
        // Clearing the key down stops the key's own action, not its character.
        {"key down cleared", QStringLiteral("ый"), true, nullptr, "ый"},
    };
    QWidget* target = focusEdit(f->Edit_Name);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one edit, so the text of the previous case must go first.
        f->Edit_Name.Text("");
        f->clearKeyDown = c.clearKeyDown;
        f->pressFilter = c.filter;
        qttest::typeText(target, c.input);
        EXPECT_EQ(f->Edit_Name.Text(), c.expected);
        EXPECT_EQ(static_cast<QLineEdit*>(widget(f->Edit_Name))->text(), uiqt::qs(c.expected));
    }
    // The last case left clearKeyDown set; without this reset the handler would zero Backspace's
    // key code as well.
    f->clearKeyDown = false;
    f->pressFilter = nullptr;
    // Backspace types the classic character 8 and deletes one letter.
    f->typed.clear();
    QTest::keyClick(target, Qt::Key_Backspace);
    EXPECT_EQ(f->Edit_Name.Text(), "ы");
    ASSERT_EQ(f->typed.size(), 1u);
    EXPECT_EQ(f->typed[0], 8u);
}

TEST_F(InputTest, DialogKeysWorkThroughTheModel) {
    QWidget* target = focusEdit(f->Edit_Name);
    // Tab moves the model's focus, and Qt's follows.
    QTest::keyClick(target, Qt::Key_Tab);
    // Edit_Next is the control created right after Edit_Name.
    EXPECT_EQ(f->ActiveControl(), &f->Edit_Next);
    EXPECT_EQ(QApplication::focusWidget(), widget(f->Edit_Next));
    // Enter presses the default button, Esc the cancel button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The focus is in Edit_Next, so Enter has to reach Btn_Ok without the button being focused.
    // Its handler only counts, which leaves the form open for Esc.
    EXPECT_EQ(f->okClicks.n, 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(f->cancelClicks.n, 1);
    // Function keys reach OnKeyDown with their virtual-key codes.
    target = focusEdit(f->Edit_Name);
    f->keys.clear();
    QTest::keyClick(target, Qt::Key_F2);
    QTest::keyClick(target, Qt::Key_5, Qt::KeypadModifier);
    // The keypad modifier must survive the trip: without it, 5 would arrive as the code of the
    // digit key in the main row.
    EXPECT_EQ(f->keys, (std::vector<int>{ui::vk::F1 + 1, ui::vk::Numpad0 + 5}));
}

TEST_F(InputTest, TheRightButtonPopsUpTheControlsMenu) {
    f->Item_Delete.Caption("Удалить");
    f->Item_Delete.Enabled(false);
    f->Item_Edit.Caption("Изменить");
    Counter edits;
    f->Item_Edit.OnClick = edits.handler();
    f->Panel_Key.PopupMenu(&f->Popup);
    QStringList shown;
    bool disabledDelete = false;
    // Queued before the event is sent, because the open menu is answered from inside its own loop.
    // The lambda refers to locals of this test, which stay alive while sendEvent runs.
    QTimer::singleShot(0, [&] {
        QMenu* menu = nullptr;
        qttest::waitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; });
        // If no menu appears, shown stays empty and the checks below fail.
        if (!menu) return;
        QAction* pick = nullptr;
        for (QAction* a : menu->actions()) {
            shown << a->text();
            if (a->text() == QStringLiteral("Удалить")) disabledDelete = !a->isEnabled();
            if (a->text() == QStringLiteral("Изменить")) pick = a;
        }
        // Picks the item with a real click at its place in the menu. If the item is missing, the
        // menu is closed so that the test can go on and fail.
        if (pick)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(pick).center());
        else
            menu->close();
    });
    QWidget* w = widget(f->Panel_Key);
    // Both positions name the same point, first within the panel and then on the screen.
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(4, 4), w->mapToGlobal(QPoint(4, 4)));
    // sendEvent returns only after the event has been handled, so the results can be checked
    // straight away.
    QCoreApplication::sendEvent(w, &e);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Удалить"), QStringLiteral("Изменить")}));
    EXPECT_TRUE(disabledDelete);
    EXPECT_EQ(edits.n, 1);
    // The menu still names the control it was opened for after it has closed.
    EXPECT_EQ(f->Popup.PopupComponent(), &f->Panel_Key);
}

}  // namespace
