// The template editor worked by mouse on the Qt host offscreen: the user
// picks the bill list and a template in the grids, steps the end block's
// corner, ticks the default box and saves; the template is stored and stays
// the list's only default.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <QApplication>
#include <QPixmap>
#include <QTableView>
#include <QTest>

#include "core/Globals.h"
#include "core/Startup.h"
#include "core/Unit_Base.h"
#include "platform/ui_qt/qt_host.h"
#include "printing/Unit_Print.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace {

TEST(TemplateEditorQt, PickStepTickAndSaveByMouse) {
    qttest::qtApplication();
    test::TempDatabase db;
    test::ProgramHome home;
    home.WriteNetFile(db.path());
    db.exec("INSERT INTO PRINT_FORMS (KOD, OBRAZ, KOD_SPISKA, NAME_SHABLON, DEFAUL, TAIL_YX) VALUES (8001, 1, 2, "
            "'Образец', 1, 'D5')");
    db.exec("INSERT INTO PRINT_FORMS (KOD, OBRAZ, KOD_SPISKA, NAME_SHABLON, DEFAUL, TAIL_YX) VALUES (8002, 0, 2, "
            "'Счёт', 0, 'D5')");
    db.exec("INSERT INTO PRINT_VARIABLES (KOD_FORMA, NAMEVAR, NAME) VALUES (8002, 'nz', 'Номер заказа')");
    uiqt::QtHost host(qttest::g_argc, qttest::g_argv);
    ui::Application app(host);
    ASSERT_EQ(core::startup::StartProgram(app), core::startup::Start::Started);
    DataReady = true;
    TForm_Print& e = *Form_Print;
    e.Show();
    QWidget* window = host.widgetOf(e);
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
    auto clickRow = [&](ui::DataGrid& g, int row) {
        auto* view = qobject_cast<QTableView*>(host.widgetOf(g));
        ASSERT_NE(view, nullptr);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
    };
    auto click = [&](ui::Control& c) {
        QWidget* w = host.widgetOf(c);
        ASSERT_NE(w, nullptr) << c.Name();
        QTest::mouseClick(w, Qt::LeftButton, {}, c.controlKind() == ui::ControlKind::CheckBox
                                                     ? QPoint(8, w->height() / 2)
                                                     : w->rect().center());
        QApplication::processEvents();
    };

    clickRow(e.GridSpis, 1);  // "Печать заказа со скидкой", list 2
    ASSERT_TRUE(qttest::waitFor([&] { return e.GridForms.Enabled() && Form_Base->QPrintForms.RecordCount() == 2; }));
    clickRow(e.GridForms, 1);
    ASSERT_TRUE(qttest::waitFor([&] { return e.GridVar.Enabled() && e.E_Name.Text() == "Счёт"; }));
    EXPECT_TRUE(e.GroupBox1.Enabled());

    // VORLANTO_SCREENSHOT_DIR=folder keeps a picture of the editor as the user sees it.
    if (const char* dir = std::getenv("VORLANTO_SCREENSHOT_DIR"))
        window->grab().save(QString::fromStdString(std::string(dir) + "/template_editor.png"));
    click(e.SpeedButton7);  // the end block's corner: next column
    EXPECT_EQ(e.E_XY_Tail.Text(), "E5");
    click(e.DefaultForm);
    EXPECT_TRUE(e.DefaultForm.Checked());
    EXPECT_TRUE(e.L_Show_Edit.Visible());
    click(e.BtnSave);
    EXPECT_FALSE(e.Edited);
    EXPECT_EQ(db.rows("SELECT KOD, DEFAUL, TAIL_YX FROM PRINT_FORMS WHERE KOD_SPISKA = 2 ORDER BY KOD"),
              (test::Rows{{"8001", "0", "D5"}, {"8002", "1", "E5"}}));
    e.Hide();
}

}  // namespace
