// Every window of the real program, as its start-up creates them over a
// new database, shown once on the Qt host offscreen.

#include <QApplication>
#include <QMessageBox>

#include "core/Startup.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/platform/ui_qt/smoke.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace {

TEST(QtProgram, EveryWindowOfTheProgramShowsItsModel) {
    qttest::qtApplication();
    test::TempDatabase db;
    test::ProgramHome home;
    home.WriteNetFile(db.path());
    uiqt::QtHost host(qttest::g_argc, qttest::g_argv);
    ui::Application app(host);
    qttest::Watchdog watchdog(app);
    ASSERT_EQ(vorlanto::StartProgram(app), vorlanto::Start::Started);
    qttest::showEveryWindow(host, app);
    EXPECT_EQ(watchdog.answered(), std::vector<std::string>{});
}

}  // namespace
