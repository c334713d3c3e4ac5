#pragma once
// The program started headless for a test, the way app/main.cpp starts it:
// a program folder of its own ($VORLANTO_HOME, with Net.txt naming the
// test's database), its own settings tree ($XDG_CONFIG_HOME) and session
// folder ($XDG_RUNTIME_DIR, where the single-instance marker lives), the
// headless host and the application.
//
//   test::TempDatabase t;
//   test::ProgramHome home;
//   home.WriteNetFile(t.path());
//   test::HeadlessProgram p;
//   p.Start();                             // every window, DataReady set
//   EXPECT_TRUE(DataReady);
//   Form_Main->...; Form_Base->QSmena...;
//
// Message boxes with only an OK button are answered OK and recorded
// (p.host.messageBoxes()); script the others and modal windows first.
// Tests of windows derive from test::ProgramTest (program_test.h), which
// puts these together.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Startup.h"
#include "platform/text/datetime.h"
#include "platform/ui/headless.h"
#include "platform/ui/ui.h"

namespace test {

class ProgramHome {
public:
    ProgramHome();
    ~ProgramHome();
    ProgramHome(const ProgramHome&) = delete;
    ProgramHome& operator=(const ProgramHome&) = delete;

    // The program folder, ending in '/'.
    std::string Dir() const { return dir_.string() + "/"; }
    const std::filesystem::path& Path() const { return dir_; }
    std::filesystem::path File(const std::string& name) const { return dir_ / name; }

    // Net.txt of two lines: the mode and the database path.
    void WriteNetFile(const std::string& databasePath, const std::string& mode = "Local") const;
    // A file of the program folder, as raw bytes.
    void WriteFile(const std::string& name, const std::string& bytes) const;

private:
    struct Saved {
        std::string name, value;
        bool set;
    };
    std::filesystem::path root_, dir_;
    std::vector<Saved> saved_;
};

// Runs a step of the test when a message box comes up, just before the box
// is answered: what another workstation does while the user reads it.
class WatchingHost : public ui::HeadlessHost {
public:
    std::function<void(const std::string& text)> onMessageBox;
    int messageBox(const std::string& text, const std::string& caption, unsigned flags) override;
};

class HeadlessProgram {
public:
    HeadlessProgram();
    ~HeadlessProgram();

private:
    text::DateTime systemNow_ = text::now();

public:
    // Its virtual clock starts at the real time, so that the program's
    // today is the database's today.
    WatchingHost host;
    ui::Application app{host};

    // Starts the program (every window unless a creator is given).
    core::startup::Start Start(const core::startup::WindowCreator& create = core::startup::CreateProgramWindows);
    // Only the windows, in their start-up order (the data module connects),
    // and DataReady set: no login, no settings load, no shift check.
    void CreateWindows();
    // The texts of the message boxes shown so far.
    std::vector<std::string> MessageTexts() const;
};

}  // namespace test
