// The shift sheet's line of the dishes the kitchen never got, as a user
// sees it on the Qt host offscreen, on the Firebird server: the order is
// closed by clicks with automatic kitchen printing on and section 1's
// printer switched off, so its tickets stay owed. The sheet says so at once,
// after "Обновить", and after the program is started again, whose start
// says which orders wait and why.

#include <QLabel>
#include <QMessageBox>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Connection.h"
#include "core/Globals.h"
#include "core/ShiftCloseBlocks.h"
#include "core/Startup.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Zakaz.h"
#include "platform/automation/object.h"
#include "platform/fiscal_sim/fiscal_sim.h"
#include "platform/registry/registry.h"
#include "printing/ComOutput.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Section.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/orders/workstations/receipt_mark_world.h"
#include "tests/orders/qt/sheet_clicks.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/platform/ui_qt/qt_script.h"
#include "tests/support/firebird_env.h"
#include "tests/support/program.h"
#include "tests/support/scoped_env.h"

namespace {

using namespace marktest;

class KitchenOwedQt : public ::testing::Test {
protected:
    std::unique_ptr<World> world;
    std::unique_ptr<test::ProgramHome> home;
    std::unique_ptr<test::ScopedEnv> machine, name, journal;
    std::unique_ptr<uiqt::QtHost> host;
    std::unique_ptr<ui::Application> app;
    std::string port;   // section 1's printer, switched off: no such device

    void SetUp() override {
        VORLANTO_SKIP_WITHOUT_SERVER();
        world = std::make_unique<World>(false);
        ASSERT_FALSE(world->root.empty());
        port = world->root + "/tty-off";
        qttest::qtApplication();
        home = std::make_unique<test::ProgramHome>();
        home->WriteNetFile(world->db.connectionString(), "Net-IP");
        const char* password = std::getenv("VORLANTO_TEST_SERVER_PASSWORD");
        registry::current_user()
            .create(core::connection::kDefaultPasswordKey)
            .write_string(core::connection::kDefaultPasswordValue, password ? password : "");
        const auto env = Machine(world->root, "bbbb", "kassa-b");
        machine = std::make_unique<test::ScopedEnv>("VORLANTO_MACHINE_ID_FILE", env[0].second);
        name = std::make_unique<test::ScopedEnv>("VORLANTO_HOST_NAME", env[1].second);
        journal = std::make_unique<test::ScopedEnv>("VORLANTO_FISCAL_JOURNAL", home->Dir() + "journal.txt");
        fiscal_sim::register_builtin();
    }
    void TearDown() override {
        Stop();
        fiscal_sim::unregister_builtin();
        journal.reset();
        name.reset();
        machine.reset();
        home.reset();
    }

    // The program started, a cashier logged in, the shift sheet before her;
    // `atStart` answers what the start says once its loop runs.
    void Start(const std::function<void()>& atStart = {}) {
        host = std::make_unique<uiqt::QtHost>(qttest::g_argc, qttest::g_argv);
        app = std::make_unique<ui::Application>(*host);
        ASSERT_EQ(core::startup::StartProgram(*app), core::startup::Start::Started);
        ASSERT_TRUE(DataReady);
        DataReady = false;
        Form_MyPrint->RG_FR.ItemIndex(1);
        Form_VariantsPrint->RG_KS.ItemIndex(0);
        Form_Section->CB_AutoPrint.Checked(true);
        Form_MyPrint->RGS1.ItemIndex(2);
        Form_MyPrint->Slot(1).port = port;
        DataReady = true;
        FiscalDriver = automation::Variant(automation::create_object("AddIn.FiscalPrinter"));
        if (atStart) {
            qttest::Script s(*app);
            s.then("the start's box", [] { return qttest::shownMessageBox() != nullptr; }, atStart);
            s.run();
            ASSERT_FALSE(s.failed());
        }
        CurrentUserKod = world->cashier;
        CurrentUserStatus = kStatusCashier;
        CurrentUserFio = "Кассир";
        Form_Main->ShowSheets(Form_Main->SheetsOfStatus(kStatusCashier), Form_Main->Sheet_Hello);
        Form_Main->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host->widgetOf(*Form_Main), 5000));
        Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Smena);
        QCoreApplication::processEvents();
    }
    void Stop() {
        FiscalDriver = automation::Variant();
        app.reset();
        host.reset();
    }

    void click(const ui::Control& c) { qttest::clickOn(*host, c); }
    static void press(QMessageBox::StandardButton which, std::vector<std::string>& texts) {
        qttest::PressBoxButton(which, texts);
    }
    // The sheet's line as the screen shows it: its text, whole in its label,
    // on a label that is on the screen; empty when it shows none.
    std::string owedOnScreen() {
        auto* label = qobject_cast<QLabel*>(host->widgetOf(Form_Main->L_KitchenOwed));
        if (!label) {
            ADD_FAILURE() << "no label";
            return {};
        }
        const std::string text = label->text().toStdString();
        if (text.empty()) return text;
        EXPECT_TRUE(label->isVisible());
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
            << text << " in a label " << label->width() << " wide";
        EXPECT_GT(label->height(), 0);
        return text;
    }
    void clickOrderRow(const QString& text) { qttest::ClickOrderRow(*host, text); }
};

TEST_F(KitchenOwedQt, TheSheetNamesTheOrderAfterTheCloseAfterRefreshAndAfterAStart) {
    const std::string line = "Кухня не получила блюда оплаченных заказов № 1";
    const std::string failed = printing::com_output::ConnectFailedText(port);
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(owedOnScreen(), "");

    // The order closed by clicks: its question, then its printer's failure.
    std::vector<std::string> boxes;
    clickOrderRow(QStringLiteral("Стол 2"));
    qttest::Script s(*app);
    s.then("the order window", [&] { return qttest::shownModal(*app, *host, "TForm_Zakaz") != nullptr; },
           [&] { click(Form_Zakaz->BtnClose); })
        .then("the close's question", [] { return qttest::shownMessageBox() != nullptr; },
              [&] { press(QMessageBox::Ok, boxes); })
        .then("the printer's failure", [] { return qttest::shownMessageBox() != nullptr; },
              [&] { press(QMessageBox::Ok, boxes); })
        .then("the order window, closed",
              [&] { return qttest::shownModal(*app, *host, "TForm_Zakaz") && !Form_Zakaz->BtnClose.Enabled(); },
              [&] { click(Form_Zakaz->BtnExit); });
    s.run([&] { click(Form_Main->Btn_OpenZakaz); });
    ASSERT_FALSE(s.failed());
    ASSERT_EQ(boxes, (std::vector<std::string>{"После закрытия заказа корректировки в нём будут недоступны. Продолжить?",
                                               failed}));
    EXPECT_EQ(world->db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + world->order), (test::Rows{{"3"}}));
    EXPECT_EQ(world->db.rows("SELECT COUNT(*) FROM KITCHEN_DUE"), (test::Rows{{"1"}}));
    QCoreApplication::processEvents();
    EXPECT_EQ(owedOnScreen(), line);

    // "Обновить" keeps it.
    click(Form_Main->Btn_reRead);
    QCoreApplication::processEvents();
    EXPECT_EQ(owedOnScreen(), line);

    // Started again, the printer still off: the start says which order waits
    // and why, and the sheet names it.
    Stop();
    boxes.clear();
    ASSERT_NO_FATAL_FAILURE(Start([&] { press(QMessageBox::Ok, boxes); }));
    EXPECT_EQ(boxes, (std::vector<std::string>{core::shift_rules::KitchenStartText({1}, {failed})}));
    EXPECT_EQ(boxes.at(0), line + ": программа не смогла отправить их на кухню при запуске.\n\n" + failed +
                               "\n\nПроверьте принтеры секций: пока смена открыта, эти блюда программа отправит на "
                               "кухню при следующем запуске; после закрытия смены она их не отправит.");
    EXPECT_EQ(owedOnScreen(), line);
    EXPECT_EQ(world->db.rows("SELECT COUNT(*) FROM KITCHEN_DUE"), (test::Rows{{"1"}}));
}

}  // namespace
