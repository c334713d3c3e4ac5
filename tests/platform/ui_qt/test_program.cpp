// Every window of the real program, as its start-up creates them over a
// new database, shown once on the Qt host offscreen.

#include <QApplication>
#include <QMessageBox>

#include "tests/platform/ui_qt/qt_program.h"
#include "tests/platform/ui_qt/smoke.h"

namespace {

TEST(QtProgram, EveryWindowOfTheProgramShowsItsModel) {
    qttest::QtProgram p;
    ASSERT_EQ(p.started, vorlanto::Start::Started);
    qttest::Watchdog watchdog(p.app);
    qttest::showEveryWindow(p.host, p.app);
    EXPECT_EQ(watchdog.answered(), std::vector<std::string>{});
}

}  // namespace
