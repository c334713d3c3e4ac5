// Drives the example windows through the headless host over a temporary
// database: start-up in order, a debounced master-detail grid pair, a modal
// dialog answered by a script.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/headless.h"
#include "tests/platform/ui/example/example_windows.h"
#include "tests/support/temp_database.h"

namespace {

using namespace demo;

// Fills a fresh database with six groups of three dishes, then starts the example on it. The
// application is optional because members are built before the constructor body runs, while the
// windows need the tables and DemoDatabase to be ready first.
struct Example : ::testing::Test {
    test::TempDatabase base{test::TempDatabaseOptions::Empty()};
    ui::HeadlessHost host;
    std::optional<ui::Application> app;

    Example() {
        base.script(
            "CREATE TABLE DEMO_GROUP (KOD INTEGER NOT NULL PRIMARY KEY, NAME_GROUP VARCHAR(50));\n"
            "CREATE TABLE DEMO_DISH (KOD INTEGER NOT NULL PRIMARY KEY, KOD_GROUP INTEGER, NAME VARCHAR(60),"
            " CENA NUMERIC(15, 2));\n");
        const char* groups[] = {"Супы", "Салаты", "Горячее", "Гарниры", "Десерты", "Напитки"};
        for (int g = 1; g <= 6; ++g) {
            base.exec("INSERT INTO DEMO_GROUP VALUES (" + std::to_string(g) + ", '" + groups[g - 1] + "')");
            // Dish keys are g * 10 + d, from 11 to 63, and stay unique because d ends at 3. Prices
            // are g * 40 + d and a half: 41.5 in group 1 and 81.5 in group 2, but 121.5 in group
            // 3, so the limit of 100 for bold falls between groups 2 and 3.
            for (int d = 1; d <= 3; ++d)
                base.exec("INSERT INTO DEMO_DISH VALUES (" + std::to_string(g * 10 + d) + ", " + std::to_string(g) +
                          ", 'Блюдо " + std::to_string(g) + "." + std::to_string(d) + "', " +
                          std::to_string(g * 40 + d) + ".5)");
        }
        DemoDatabase = &base.db();
        app.emplace(host);
        CreateWindows(*app);
        // On the headless host Run returns instead of blocking, and the test body drives the
        // windows from then on.
        app->Run();
    }
    ~Example() override {
        // The windows go first, while the database their queries work on still exists; the members
        // base and host are destroyed after this body.
        app.reset();
        DemoDatabase = nullptr;
    }

    // Folds the bold bit into the text, so that one comparison covers both what the cells say and
    // how they look.
    std::vector<std::string> dishTexts() {
        std::vector<std::string> out;
        for (const auto& c : Form_Main->Grid_Dish.VisibleCells())
            out.push_back(c.text + (c.font.style & ui::fsBold ? " (bold)" : ""));
        return out;
    }
};

// One scenario in one test: each test process pays for its own database.
TEST_F(Example, StartScrollRenameCancel) {
    // The traces share one scope and add up: a failure further down lists this one too, and the
    // last one listed is the step that failed.
    SCOPED_TRACE("start-up");
    EXPECT_TRUE(DataReady);
    EXPECT_EQ(app->Forms(), (std::vector<ui::Form*>{Form_Main, Form_Rename, Form_Data}));
    EXPECT_TRUE(Form_Main->Active());
    // 800 x 600 on the 1024 x 768 screen; the dialog is scaled and centred.
    EXPECT_EQ(Form_Main->BoundsRect(), (ui::Rect{0, 0, 1024, 768}));
    // The factor is 1024 / 800 = 1.28, so 400 x 150 becomes 512 x 192. Centred, the left edge is
    // (1024 - 512) / 2 = 256 and the top (768 - 192) / 2 = 288.
    EXPECT_EQ(Form_Rename->BoundsRect(), (ui::Rect{256, 288, 768, 480}));
    EXPECT_EQ(Form_Main->PageControl1.ActivePage(), &Form_Main->Sheet_Menu);
    EXPECT_EQ(dishTexts(), (std::vector<std::string>{"Блюдо 1.1", "41,50", "Блюдо 1.2", "42,50", "Блюдо 1.3",
                                                     "43,50"}));

    SCOPED_TRACE("scrolling the groups reads the dishes once they stand still");
    int opens = 0;
    // Hooked up after start-up, so the first reading of the dishes is not counted.
    Form_Data->QDish.AfterOpen = [&](db::Query&) { ++opens; };
    for (int i = 0; i < 4; ++i) {
        host.pressKey(Form_Main->Grid_Group, ui::vk::Down);
        // Shorter than the 400 ms wait, but four rounds add up to 400: a timer that did not start
        // afresh with each move would fire inside this loop.
        host.advance(100);
        EXPECT_FALSE(Form_Data->QDish.Active());
        EXPECT_EQ(Form_Main->Grid_Dish.Color(), ui::clBtnFace);  // greyed while the groups move
    }
    host.advance(299);  // 399 ms after the last move
    EXPECT_EQ(opens, 0);
    host.advance(1);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(Form_Main->Grid_Dish.Color(), ui::clWindow);
    // Four steps down from group 1 lead to group 5, whose prices start at 5 * 40 + 1.5 = 201.5 and
    // are therefore bold.
    EXPECT_EQ(Form_Data->QGroup.FieldByName("NAME_GROUP").AsString(), "Десерты");
    EXPECT_EQ(dishTexts(), (std::vector<std::string>{"Блюдо 5.1 (bold)", "201,50 (bold)", "Блюдо 5.2 (bold)",
                                                     "202,50 (bold)", "Блюдо 5.3 (bold)", "203,50 (bold)"}));
    // Many intervals pass without another reading, which shows that the timer switched itself off.
    host.advance(5000);
    EXPECT_EQ(opens, 1);

    SCOPED_TRACE("renaming the group through the modal dialog");
    // A move made from code takes the same path through the scroll handlers, so it needs the same
    // wait.
    Form_Data->QGroup.First();
    host.advance(400);
    // Registered before the click, because ShowModal runs inside the click and does not return
    // until the script has ended the dialog.
    host.expectModal<TForm_Rename>([&](TForm_Rename& f) {
        EXPECT_EQ(f.Edit1.Text(), "Супы");
        EXPECT_TRUE(f.Edit1.Focused());
        f.Edit1.Text("");
        // Queued ahead for the same reason: the message box opens and closes within the next
        // click.
        host.answerMessageBox(ui::IDOK, "Поле не заполнено !");
        host.click(f.BitBtn1);  // refused: the dialog stays
        EXPECT_EQ(f.ModalResult(), ui::mrNone);
        host.type(f.Edit1, "Первые блюда");
        host.pressKey(f.Edit1, ui::vk::Return);  // the default button
    });
    host.click(Form_Main->Btn_Rename);
    EXPECT_EQ(Form_Main->L_Status.Caption(), "Группа < Супы > переименована в < Первые блюда >");
    // Asks the database and not the window, so the rename has to be stored and not merely
    // displayed.
    EXPECT_EQ(base.rows("SELECT NAME_GROUP FROM DEMO_GROUP WHERE KOD = 1"), (test::Rows{{"Первые блюда"}}));
    EXPECT_EQ(Form_Main->Grid_Group.cellView(0, 0).text, "Первые блюда");
    EXPECT_EQ(host.messageBoxes().size(), 1u);

    // Cancel changes nothing.
    host.expectModal<TForm_Rename>([&](TForm_Rename& f) {
        host.type(f.Edit1, "!!!");
        host.pressKey(f.Edit1, ui::vk::Escape);
    });
    host.click(Form_Main->Btn_Rename);
    EXPECT_EQ(base.rows("SELECT NAME_GROUP FROM DEMO_GROUP WHERE KOD = 1"), (test::Rows{{"Первые блюда"}}));
    // Two entries prove that the second click did open the dialog, so the unchanged name is the
    // work of Escape.
    EXPECT_EQ(host.modalLog(), (std::vector<std::string>{"TForm_Rename", "TForm_Rename"}));
}

}  // namespace
