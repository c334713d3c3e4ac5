#pragma once
// The real program on the Qt host offscreen: its start-up over a new
// database, in a program folder of its own, with every window created.
//
//   qttest::QtProgram p;      // started, or the test has failed
//   p.app.Forms() ...
//
// A restart (the program ended, then started again on that workstation):
// keep `files`, end the program, and start a QtProgram(files).

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "core/Startup.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace qttest {

// The database and the program folder that the program's starts share.
struct QtFiles {
    test::TempDatabase db;
    test::ProgramHome home;
    QtFiles() { home.WriteNetFile(db.path()); }
};

struct QtProgram {
    QApplication& qapp = qtApplication();
    std::shared_ptr<QtFiles> files = std::make_shared<QtFiles>();
    test::TempDatabase& db = files->db;
    test::ProgramHome& home = files->home;
    uiqt::QtHost host{g_argc, g_argv};
    ui::Application app{host};
    core::startup::Start started = core::startup::StartProgram(app);

    QtProgram() = default;
    // The program started again over the files of one that ended.
    explicit QtProgram(std::shared_ptr<QtFiles> same) : files(std::move(same)) {}
};

}  // namespace qttest
