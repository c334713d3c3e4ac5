// A window's widgets are built when it is first shown: until then the model
// changes freely and nothing is drawn; once shown, the window shows the
// model's state as it then is and works as any other. A control moved onto
// a window not built yet leaves its old window and appears on the new one.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "tests/platform/ui_qt/qt_fixture.h"

namespace {

using qttest::QtTest;

class TForm_Later : public ui::Form {
public:
    TForm_Later() {
        Caption("Позже");
        SetBounds(50, 60, 300, 200);
        Btn_Ok.SetBounds(10, 10, 100, 30);
        Btn_Ok.Caption("Готово");
        Btn_Ok.OnClick = [this](ui::Object&) { Label_Note.Caption("нажато"); };
        Label_Note.SetBounds(10, 50, 200, 16);
        Edit_Name.SetBounds(10, 80, 200, 24);
    }
    ui::Button Btn_Ok{this, "Btn_Ok"};
    ui::Label Label_Note{this, "Label_Note"};
    ui::Edit Edit_Name{this, "Edit_Name"};
};

class TForm_Now : public ui::Form {
public:
    TForm_Now() {
        Caption("Сейчас");
        SetBounds(400, 60, 300, 200);
        Panel_Move.SetBounds(10, 120, 120, 30);
        Panel_Move.Caption("Переезжает");
    }
    ui::Panel Panel_Move{this, "Panel_Move"};
};

struct LazyViews : QtTest {
    TForm_Later* later = nullptr;
    TForm_Now* now = nullptr;
    void SetUp() override {
        app.CreateForm(now);
        app.CreateForm(later);
    }
};

TEST_F(LazyViews, AWindowIsBuiltWhenFirstShownWithTheStateItThenHas) {
    EXPECT_FALSE(host.built(*later));
    later->Caption("Заказ 12");
    later->Edit_Name.Text("Стол у окна");
    later->Btn_Ok.Left(40);
    ui::Label added(later, "Label_Added");
    added.SetBounds(10, 110, 100, 16);
    added.Caption("новая");
    EXPECT_FALSE(host.built(*later));

    ASSERT_TRUE(showActive(*later));
    EXPECT_TRUE(host.built(*later));
    EXPECT_EQ(widget(*later)->windowTitle(), QStringLiteral("Заказ 12"));
    EXPECT_EQ(static_cast<QLineEdit*>(widget(later->Edit_Name))->text(), QStringLiteral("Стол у окна"));
    EXPECT_EQ(widget(later->Btn_Ok)->geometry(), QRect(40, 10, 100, 30));
    EXPECT_EQ(static_cast<QLabel*>(widget(added))->text(), QStringLiteral("новая"));
    EXPECT_TRUE(widget(added)->isVisible());

    // Worked by the user like any window.
    QTest::mouseClick(widget(later->Btn_Ok), Qt::LeftButton);
    EXPECT_EQ(later->Label_Note.Caption(), "нажато");
    EXPECT_EQ(static_cast<QLabel*>(widget(later->Label_Note))->text(), QStringLiteral("нажато"));

    // Hidden again it keeps its widgets, which follow the model.
    later->Hide();
    later->Edit_Name.Text("Зал");
    EXPECT_TRUE(host.built(*later));
    EXPECT_EQ(static_cast<QLineEdit*>(widget(later->Edit_Name))->text(), QStringLiteral("Зал"));
}

TEST_F(LazyViews, AskingForAWidgetBuildsItsWindowHidden) {
    QWidget* edit = widget(later->Edit_Name);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(host.built(*later));
    EXPECT_FALSE(widget(*later)->isVisible());
    EXPECT_EQ(host.controlOf(edit), &later->Edit_Name);
}

TEST_F(LazyViews, AControlMovedOntoAWindowNotBuiltYetLeavesItsOldWindowAndArrivesWhenShown) {
    ASSERT_TRUE(showActive(*now));
    QWidget* panel = widget(now->Panel_Move);
    ASSERT_TRUE(panel->isVisible());
    now->Panel_Move.Parent(later);
    EXPECT_FALSE(host.built(*later));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_NE(panel->window(), widget(*now));

    ASSERT_TRUE(showActive(*later));
    EXPECT_EQ(widget(now->Panel_Move)->window(), widget(*later));
    EXPECT_TRUE(widget(now->Panel_Move)->isVisible());
    EXPECT_EQ(widget(now->Panel_Move)->geometry(), QRect(10, 120, 120, 30));
}

}  // namespace
