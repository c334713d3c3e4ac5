#pragma once
// The real program on the Qt host offscreen: its start-up over a new
// database, in a program folder of its own, with every window created.
//
//   qttest::QtProgram p;      // started, or the test has failed
//   p.app.Forms() ...

#include <gtest/gtest.h>

#include "core/Startup.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace qttest {

struct QtProgram {
    QApplication& qapp = qtApplication();
    test::TempDatabase db;
    test::ProgramHome home;
    bool netFile = (home.WriteNetFile(db.path()), true);
    uiqt::QtHost host{g_argc, g_argv};
    ui::Application app{host};
    core::startup::Start started = core::startup::StartProgram(app);
};

}  // namespace qttest
