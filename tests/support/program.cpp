/*
 * Gives a test its own folder tree and environment, runs the program on the headless host and
 * undoes both afterwards. ProgramHome points three environment variables into a fresh tree, and
 * HeadlessProgram resets the program's globals at both ends of its life. Environment and globals
 * belong to the whole process, so a home must be built before the program that reads it and must
 * outlive it.
 */
#include "tests/support/program.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

#include "core/CreateForms.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "platform/shell/files.h"
#include "platform/shell/shell.h"

namespace test {
namespace {

// The process id keeps parallel runs apart and the counter successive homes of one run: the second
// home of process 4711 is program-4711-2.
std::filesystem::path unique_root() {
    const char* tmp = std::getenv("VORLANTO_TEST_TMP");
    std::filesystem::path base = tmp && *tmp ? tmp : "/tmp";
    static int counter = 0;
    return base / ("program-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
}

}  // namespace

ProgramHome::ProgramHome() : root_(unique_root()), dir_(root_ / "home") {
    // Process ids recur, so a tree left by an earlier run may bear this name.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(dir_);
    std::filesystem::create_directories(root_ / "config");
    std::filesystem::create_directories(root_ / "run");
    ::chmod((root_ / "run").c_str(), 0700);
    // The program folder with its closing '/', as the program reads it.
    const std::pair<const char*, std::string> vars[] = {{"VORLANTO_HOME", Dir()},
                                                        {"XDG_CONFIG_HOME", (root_ / "config").string()},
                                                        {"XDG_RUNTIME_DIR", (root_ / "run").string()}};
    for (const auto& [name, value] : vars) {
        const char* old = std::getenv(name);
        // The old value is copied before setenv, which may invalidate the pointer from getenv. An
        // unset variable is recorded apart from an empty one, so that the destructor can unset it
        // again.
        saved_.push_back({name, old ? old : "", old != nullptr});
        ::setenv(name, value.c_str(), 1);
    }
}

ProgramHome::~ProgramHome() {
    for (const Saved& s : saved_) {
        if (s.set) ::setenv(s.name.c_str(), s.value.c_str(), 1);
        else ::unsetenv(s.name.c_str());
    }
    // With an error code the removal does not throw on a file system error, which would end the
    // process from a destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void ProgramHome::WriteNetFile(const std::string& databasePath, const std::string& mode) const {
    shell::write_text_lines(dir_ / "Net.txt", {mode, databasePath});
}

void ProgramHome::WriteFile(const std::string& name, const std::string& bytes) const {
    shell::write_file_atomic(dir_ / name, bytes);
}

int WatchingHost::messageBox(const std::string& text, const std::string& caption, unsigned flags) {
    if (onMessageBox) {
        // A copy is run, so the step may clear or replace onMessageBox without destroying the
        // function being executed.
        auto step = onMessageBox;
        step(text);
    }
    return HeadlessHost::messageBox(text, caption, flags);
}

HeadlessProgram::HeadlessProgram() {
    host.setNow(systemNow_);
    host.autoAnswerOk(true);
    ResetGlobals();
}

HeadlessProgram::~HeadlessProgram() {
    // A step watching the boxes belongs to the test, which is ending.
    host.onMessageBox = nullptr;
    // As the program gives it up when its loop ends; the next test may use
    // another session folder.
    shell::release_single_instance(core::startup::kSingleInstanceName);
    ResetGlobals();
    // The windows whose first state the settings store remembered go with
    // the application.
    core::settings::ForgetDefaults();
}

core::startup::Start HeadlessProgram::Start(const core::startup::WindowCreator& create) {
    return core::startup::StartProgram(app, create);
}

void HeadlessProgram::CreateWindows() {
    CreateAllForms(app);
    DataReady = true;
}

std::vector<std::string> HeadlessProgram::MessageTexts() const {
    std::vector<std::string> out;
    for (const auto& b : host.messageBoxes()) out.push_back(b.text);
    return out;
}

}  // namespace test
