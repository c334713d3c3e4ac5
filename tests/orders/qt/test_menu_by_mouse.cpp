// The menu window, the dish editor and the quick panel's set-up on the Qt
// host, worked as a café's administrator works them: mouse clicks on the
// controls where they are shown and keys typed into the fields. Each step
// is checked against the database.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "core/Unit_Base.h"
#include "core/Unit_Name.h"
#include "orders/Unit_Bludo.h"
#include "orders/Unit_FindBludo.h"
#include "orders/Unit_Menu.h"
#include "orders/Unit_Prg.h"
#include "platform/text/format.h"
#include "tests/platform/ui_qt/qt_program.h"
#include "tests/platform/ui_qt/smoke.h"

namespace {

class MenuByMouse : public ::testing::Test {
protected:
    qttest::QtProgram p;
    // Ends a step that hangs with a failure (the menu window stays open for
    // the whole test, so the guard is generous).
    qttest::Watchdog watchdog{p.app, 60000};

    QWidget* widget(const ui::Control& c) {
        QWidget* w = p.host.widgetOf(c);
        EXPECT_NE(w, nullptr) << c.Name();
        return w;
    }

    // Clicks the middle of a control where its window shows it: the point
    // must reach the control's own widget, not something lying over it.
    void click(const ui::Control& c) {
        QWidget* w = widget(c);
        if (!w) return;
        QWidget* window = w->window();
        const QPoint at = w->mapTo(window, w->rect().center());
        QWidget* hit = window->childAt(at);
        EXPECT_TRUE(hit == w || (hit && w->isAncestorOf(hit))) << c.Name() << " is covered at its middle";
        EXPECT_TRUE(w->isVisible() && w->isEnabled()) << c.Name() << " cannot be clicked";
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    }

    // Clicks into a field, empties it and types the text.
    void type(const ui::Edit& e, const QString& text) {
        click(e);
        auto* line = qobject_cast<QLineEdit*>(widget(e));
        ASSERT_NE(line, nullptr) << e.Name();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        qttest::typeText(line, text);
    }

    // Runs `steps` once `form` shows modally; the click that opens it
    // returns after the steps have closed it.
    void whenShown(ui::Form& form, std::function<void()> steps) {
        auto* poll = new QTimer;
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, [this, poll, &form, steps] {
            QWidget* w = p.host.widgetOf(form);
            if (!form.modal() || !w || !w->isVisible()) return;
            poll->stop();
            poll->deleteLater();
            steps();
        });
        poll->start();
    }

    std::string one(const std::string& sql) {
        test::Rows r = p.db.rows(sql);
        return r.empty() || r[0].empty() ? std::string("<none>") : r[0][0];
    }
};

TEST_F(MenuByMouse, AMenuAGroupAndTwoDishesAreMadeWithTheMouse) {
    ASSERT_EQ(p.started, core::startup::Start::Started);
    TForm_Menu& m = *Form_Menu;
    TForm_Name& name = *Form_Name;
    TForm_Bludo& dish = *Form_Bludo;
    bool walked = false;

    whenShown(m, [&] {
        // The menu: its name in the name dialog, today's date left as it is.
        whenShown(name, [&] {
            type(name.Edit1, QStringLiteral("Обед"));
            click(name.BitBtn1);
        });
        click(m.BtnNew);
        EXPECT_EQ(one("SELECT NAME_MENU || '|' || STATUS FROM SPISOK_MENU"), "Обед|1");

        // A group with its order.
        whenShown(name, [&] {
            type(name.Edit1, QStringLiteral("Супы"));
            type(name.Edit2, QStringLiteral("1"));
            click(name.BitBtn1);
        });
        click(m.BtnNewGR);
        EXPECT_EQ(one("SELECT G.NAME_GROUP || '|' || G.MY_SORT || '|' || G.STATUS FROM MENU_GROUP G"
                      " JOIN SPISOK_MENU S ON S.KOD = G.KOD_SPISOK_MENU WHERE S.NAME_MENU = 'Обед'"),
                  "Супы|1|1");

        // Two dishes through the dish editor.
        struct Dish {
            QString name, vihod, cena, section;
        };
        for (const Dish& d : {Dish{QStringLiteral("Борщ"), QStringLiteral("300"), QStringLiteral("150"),
                                   QStringLiteral("1")},
                              Dish{QStringLiteral("Солянка"), QStringLiteral("250"), QStringLiteral("180"),
                                   QStringLiteral("2")}}) {
            whenShown(dish, [&] {
                type(dish.E_Name, d.name);
                type(dish.E_Vihod, d.vihod);
                type(dish.E_Cena, d.cena);
                type(dish.E_Section, d.section);
                click(dish.BitBtn1);
            });
            click(m.BtnNewBL);
        }
        EXPECT_EQ(p.db.rows("SELECT D.NAME, D.VIHOD, CAST(D.CENA AS INTEGER), D.SECTION, D.STATUS,"
                            " IIF(D.KOD_BLUDO_MEROV_PROGRAM = D.KOD, 1, 0)"
                            " FROM MENU_STR D JOIN MENU_GROUP G ON G.KOD = D.KOD_MENU_GROUP"
                            " WHERE G.NAME_GROUP = 'Супы' AND D.KOD_MENU = G.KOD_SPISOK_MENU ORDER BY D.NAME"),
                  (test::Rows{{"Борщ", "300", "150", "1", "1", "1"},
                              {"Солянка", "250", "180", "2", "1", "1"}}));
        // Both dishes show in the window's dish list.
        EXPECT_EQ(Form_Base->QMenuStr.RecordCount(), 2);
        click(m.Btn_Exit);
        walked = true;
    });
    m.ShowModal();

    EXPECT_TRUE(walked);
    EXPECT_FALSE(m.Visible());
    const std::string today = text::format_datetime("dd.mm.yyyy", text::now());
    EXPECT_EQ(p.db.rows("SELECT ARM, TEXT FROM MY_LOG WHERE ARM IN ('Меню', 'Блюдо') ORDER BY KOD"),
              (test::Rows{{"Меню", "Создано в ручную меню  < Обед >"},
                          {"Меню", "Создана группа < Супы > в меню  < Обед > от " + today},
                          {"Блюдо", "Создано новое блюдо < Борщ >.  Выход: 300, Цена: 150, Макс. % скидки: 0, Лимит: "},
                          {"Блюдо",
                           "Создано новое блюдо < Солянка >.  Выход: 250, Цена: 180, Макс. % скидки: 0, Лимит: "}}));
    EXPECT_EQ(watchdog.answered(), std::vector<std::string>{});
}

// A right click on a dish other than the current one, then "Редактировать":
// the editor opens on the dish the popup was opened over.
TEST_F(MenuByMouse, TheDishPopupEditsTheDishItWasOpenedOver) {
    ASSERT_EQ(p.started, core::startup::Start::Started);
    p.db.exec("INSERT INTO SPISOK_MENU (KOD, NAME_MENU, DATE_MENU, STATUS) VALUES (9001, 'Обед', CURRENT_DATE, 1)");
    p.db.exec("INSERT INTO MENU_GROUP (KOD, KOD_SPISOK_MENU, NAME_GROUP, MY_SORT, STATUS) VALUES (9002, 9001, 'Супы', 1, '1')");
    for (const char* row : {"9003, 'Борщ', 150", "9004, 'Солянка', 180", "9005, 'Уха', 200"})
        p.db.exec(std::string("INSERT INTO MENU_STR (KOD, NAME, CENA, KOD_MENU, KOD_MENU_GROUP, KOD_BLUDO_MEROV_PROGRAM,"
                              " STATUS, SECTION) SELECT K, N, C, 9001, 9002, K, '1', 1 FROM (SELECT ") +
                  row + " FROM RDB$DATABASE) AS D (K, N, C)");
    TForm_Menu& m = *Form_Menu;
    TForm_Bludo& dish = *Form_Bludo;
    std::string edited;
    bool walked = false;

    whenShown(m, [&] {
        auto* grid = qobject_cast<QTableView*>(widget(m.GridStr));
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(qttest::waitFor([&] { return grid->model()->rowCount() == 3; }));
        EXPECT_EQ(Form_Base->QMenuStr.FieldByName("NAME").AsString(), "Борщ");
        // The popup's "Редактировать", clicked where the menu shows it.
        auto* pick = new QTimer;
        QObject::connect(pick, &QTimer::timeout, [pick] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            pick->stop();
            pick->deleteLater();
            for (QAction* a : menu->actions())
                if (a->text() == QStringLiteral("Редактировать"))
                    return QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
            ADD_FAILURE() << "the popup has no \"Редактировать\"";
            menu->close();
        });
        pick->start(20);
        whenShown(dish, [&] {
            edited = qobject_cast<QLineEdit*>(widget(dish.E_Name))->text().toStdString();
            click(dish.BitBtn2);
        });
        // The right button over the second dish's row, through the window as the mouse sends it.
        const QModelIndex second = grid->model()->index(1, 0);
        QWidget* window = grid->window();
        const QPoint at = grid->viewport()->mapTo(window, grid->visualRect(second).center());
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
        EXPECT_EQ(Form_Base->QMenuStr.FieldByName("NAME").AsString(), "Солянка");
        click(m.Btn_Exit);
        walked = true;
    });
    m.ShowModal();

    EXPECT_TRUE(walked);
    EXPECT_EQ(edited, "Солянка");
    EXPECT_EQ(watchdog.answered(), std::vector<std::string>{});
}

TEST_F(MenuByMouse, AQuickPanelButtonGetsItsDishByTouch) {
    ASSERT_EQ(p.started, core::startup::Start::Started);
    // Today's menu of two dishes and an open shift on it.
    p.db.exec("INSERT INTO SPISOK_MENU (KOD, NAME_MENU, DATE_MENU, STATUS) VALUES (9001, 'Обед', CURRENT_DATE, 1)");
    p.db.exec("INSERT INTO MENU_GROUP (KOD, KOD_SPISOK_MENU, NAME_GROUP, MY_SORT, STATUS) VALUES (9002, 9001, 'Супы', 1, '1')");
    for (const char* row : {"9003, 'Борщ', 150", "9004, 'Солянка', 180"})
        p.db.exec(std::string("INSERT INTO MENU_STR (KOD, NAME, CENA, KOD_MENU, KOD_MENU_GROUP, KOD_BLUDO_MEROV_PROGRAM,"
                              " STATUS, SECTION) SELECT K, N, C, 9001, 9002, K, '1', 1 FROM (SELECT ") +
                  row + " FROM RDB$DATABASE) AS D (K, N, C)");
    p.db.exec("INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, KOD_PERSON, KOD_MENU, KOD_MENU_MEROV,"
              " KOLVO_ZAKAZOV, SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV, TAKE_FROM_LS, SEND_TO_LS, NUMBER_ZAKAZ)"
              " SELECT 9005, 1, CURRENT_DATE, CURRENT_TIME, MIN(KOD), 9001, 0, 0, 0, 0, 0, 0, 0 FROM PERSON");
    db::Query& open = Form_Base->QSmenaOpen;
    if (open.Active()) open.Close();
    open.Open();
    ASSERT_FALSE(open.IsEmpty());

    TForm_Prg& panel = *Form_Prg;
    TForm_FindBludo& find = *Form_FindBludo;
    whenShown(panel, [&] {
        click(panel.Btn_Setup);
        EXPECT_TRUE(panel.SetupMode);
        // The search narrows the list once the typing pauses; OK takes the dish.
        whenShown(find, [&] {
            type(find.E_Context, QStringLiteral("сол"));
            EXPECT_TRUE(qttest::waitFor([&] { return find.QStr.Active() && find.QStr.RecordCount() == 1; }));
            click(find.BtnOk);
        });
        click(panel.Button(7));
        EXPECT_EQ(panel.Button(7).Caption(), "Солянка");
        click(panel.Btn_Setup);
        EXPECT_FALSE(panel.SetupMode);
        click(panel.Btn_Exit);
    });
    EXPECT_EQ(panel.ShowModal(), ui::mrCancel);
    EXPECT_EQ(p.db.rows("SELECT NAME_PARAM, STRING_PARAM, MEMO_PARAM, INTEGER_PARAM FROM MY_PARAM"
                        " WHERE NAME_PARAM STARTING WITH 'Panel'"),
              (test::Rows{{"Panel7", "9004", "Солянка", "7"}}));
    EXPECT_EQ(watchdog.answered(), std::vector<std::string>{});
}

}  // namespace
