// A modal window opened from the main window runs a nested loop, blocks
// the main window until it closes, and hands its modal result to the code
// that opened it. The dialog is answered from a single-shot timer inside
// the nested loop; a watchdog ends the loop with a failure instead of
// letting a broken test hang.

#include <QApplication>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

#include "tests/platform/ui_qt/qt_fixture.h"

namespace {

using qttest::Counter;
using qttest::QtTest;

class TForm_Guests;
TForm_Guests* Form_Guests = nullptr;

class TForm_Hall : public ui::Form {
public:
    TForm_Hall() {
        Caption("Зал");
        SetBounds(50, 50, 500, 400);
        Btn_Open.SetBounds(10, 10, 150, 30);
        Btn_Open.Caption("Гости...");
        Btn_Open.OnClick = ui::method(this, &TForm_Hall::Btn_OpenClick);
        Btn_Other.SetBounds(10, 50, 150, 30);
        Btn_Other.Caption("Другое");
        Btn_Other.OnClick = other.handler();
    }
    ui::Button Btn_Open{this, "Btn_Open"};
    ui::Button Btn_Other{this, "Btn_Other"};
    Counter other;
    std::vector<int> results;
    void Btn_OpenClick(ui::Object&);
};

class TForm_Guests : public ui::Form {
public:
    TForm_Guests() {
        Caption("Количество гостей");
        BorderStyle(ui::BorderStyle::Dialog);
        SetBounds(120, 120, 260, 140);
        Edit_Count.SetBounds(10, 10, 100, 24);
        BitBtn_Ok.SetBounds(10, 90, 100, 30);
        BitBtn_Ok.Kind(ui::BitBtnKind::OK);
        BitBtn_Ok.Caption("ОК");
        BitBtn_Cancel.SetBounds(120, 90, 100, 30);
        BitBtn_Cancel.Kind(ui::BitBtnKind::Cancel);
        BitBtn_Cancel.Caption("Отмена");
        OnCloseQuery = [this](ui::Object&, bool& can) {
            // An OK with no count is refused once: the dialog stays open.
            if (ModalResult() == ui::mrOk && Edit_Count.Text().empty()) {
                ++refused;
                can = false;
            }
        };
        OnShow = [this](ui::Object&) { Edit_Count.SetFocus(); };
    }
    ui::Edit Edit_Count{this, "Edit_Count"};
    ui::BitBtn BitBtn_Ok{this, "BitBtn_Ok"};
    ui::BitBtn BitBtn_Cancel{this, "BitBtn_Cancel"};
    int refused = 0;
};

void TForm_Hall::Btn_OpenClick(ui::Object&) { results.push_back(Form_Guests->ShowModal()); }

struct ModalTest : QtTest {
    TForm_Hall* hall = nullptr;
    bool watchdogFired = false;
    QTimer watchdog;

    void SetUp() override {
        app.CreateForm(hall);
        app.CreateForm(Form_Guests);
        ASSERT_TRUE(showActive(*hall));
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            watchdogFired = true;
            if (Form_Guests->modal()) Form_Guests->ModalResult(ui::mrAbort);
        });
    }
    // Opens the dialog with a click on the main window and runs `answer`
    // inside its modal loop, once the dialog is up.
    void openAndAnswer(const std::function<void()>& answer) {
        watchdog.start(10000);
        QTimer::singleShot(0, [this, answer] {
            QWidget* dlg = host.widgetOf(*Form_Guests);
            if (!qttest::waitFor([dlg] {
                    return Form_Guests->modal() && QApplication::activeModalWidget() == dlg && dlg->isActiveWindow() &&
                           QApplication::focusWidget();
                }))
                return;
            answer();
        });
        QTest::mouseClick(widget(hall->Btn_Open), Qt::LeftButton);
        watchdog.stop();
    }
};

TEST_F(ModalTest, TheDialogBlocksTheMainWindowAndItsResultReachesTheCaller) {
    bool blockedChecked = false;
    openAndAnswer([&] {
        QWidget* dlg = widget(*Form_Guests);
        EXPECT_EQ(QApplication::activeModalWidget(), dlg);
        EXPECT_TRUE(dlg->isVisible());
        // A click on the main window does nothing: neither through Qt's
        // window-system path (blocked by Qt's modality) nor delivered to
        // the widget itself (refused by the model).
        QWidget* other = widget(hall->Btn_Other);
        QTest::mouseClick(widget(*hall)->windowHandle(), Qt::LeftButton, {}, other->mapTo(widget(*hall), QPoint(5, 5)));
        QTest::mouseClick(other, Qt::LeftButton);
        EXPECT_EQ(hall->other.n, 0);
        EXPECT_TRUE(Form_Guests->modal());
        blockedChecked = true;
        qttest::typeText(QApplication::focusWidget(), QStringLiteral("4"));
        QTest::mouseClick(widget(Form_Guests->BitBtn_Ok), Qt::LeftButton);
    });
    EXPECT_FALSE(watchdogFired) << "the dialog was not answered";
    EXPECT_TRUE(blockedChecked);
    EXPECT_EQ(hall->results, std::vector<int>{ui::mrOk});
    EXPECT_EQ(Form_Guests->Edit_Count.Text(), "4");
    EXPECT_FALSE(widget(*Form_Guests)->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Closed, the dialog blocks nothing any more, on either path.
    QWidget* other = widget(hall->Btn_Other);
    QTest::mouseClick(widget(*hall)->windowHandle(), Qt::LeftButton, {}, other->mapTo(widget(*hall), QPoint(5, 5)));
    EXPECT_EQ(hall->other.n, 1);
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(hall->other.n, 2);
}

TEST_F(ModalTest, EveryWayOutGivesItsModalResult) {
    struct Case {
        const char* what;
        std::function<void(TForm_Guests&)> answer;
        int expected;
    };
    std::vector<Case> cases = {
        {"cancel button", [this](TForm_Guests& g) { QTest::mouseClick(widget(g.BitBtn_Cancel), Qt::LeftButton); },
         ui::mrCancel},
        {"Esc", [](TForm_Guests&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, ui::mrCancel},
        {"the window's close button", [this](TForm_Guests& g) { widget(g)->close(); }, ui::mrCancel},
        {"Enter with a count",
         [](TForm_Guests&) {
             qttest::typeText(QApplication::focusWidget(), QStringLiteral("12"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         },
         ui::mrOk},
        // OK with no count is refused by the close query; the loop goes on
        // until the second OK, after a count was typed.
        {"OK refused, then accepted",
         [this](TForm_Guests& g) {
             QTest::mouseClick(widget(g.BitBtn_Ok), Qt::LeftButton);
             EXPECT_TRUE(qttest::waitFor([&] { return g.refused == 1; }));
             EXPECT_TRUE(g.modal());
             EXPECT_EQ(g.ModalResult(), ui::mrNone);
             g.Edit_Count.Text("3");
             QTest::mouseClick(widget(g.BitBtn_Ok), Qt::LeftButton);
         },
         ui::mrOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hall->results.clear();
        Form_Guests->Edit_Count.Text("");
        openAndAnswer([&] { c.answer(*Form_Guests); });
        EXPECT_FALSE(watchdogFired);
        EXPECT_EQ(hall->results, std::vector<int>{c.expected});
        EXPECT_FALSE(Form_Guests->Visible());
        watchdogFired = false;
    }
}

TEST_F(ModalTest, EndingTheProgramEndsTheModalLoop) {
    openAndAnswer([this] { app.Terminate(); });
    EXPECT_FALSE(watchdogFired);
    EXPECT_EQ(hall->results, std::vector<int>{ui::mrCancel});
}

}  // namespace
