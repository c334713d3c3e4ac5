/*
 * Sets up the program's windows in a scratch folder and takes them down again. The home variable,
 * Net.txt and the reset globals must be in place before the windows are created, since the data
 * module connects during creation. Teardown runs the other way, with the windows gone before the
 * folder is.
 */
#include "tests/core/forms/program_fixture.h"

#include <cstdlib>
#include <fstream>
#include <random>

#include "core/CreateForms.h"
#include "core/Globals.h"
#include "core/Settings.h"

namespace test {

namespace {

std::filesystem::path newFolder() {
    const char* root = std::getenv("VORLANTO_TEST_TMP");
    std::filesystem::path base = root && *root ? root : std::filesystem::temp_directory_path();
    std::random_device rd;
    std::filesystem::path dir = base / ("program-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

ProgramFixture::ProgramFixture(std::unique_ptr<ui::HeadlessHost> host)
    : folder_(newFolder()), db_(std::make_unique<TempDatabase>()), host_(std::move(host)) {
    setenv("VORLANTO_HOME", (folder_.string() + "/").c_str(), 1);
    PointNetTxtAt(db_->path());
    ResetGlobals();
    app_ = std::make_unique<ui::Application>(*host_);
    CreateAllForms(*app_);
    DataReady = true;
}

ProgramFixture::~ProgramFixture() {
    app_.reset();
    settings::ForgetDefaults();
    unsetenv("VORLANTO_HOME");
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

void ProgramFixture::PointNetTxtAt(const std::string& databasePath) {
    std::ofstream(folder_ / "Net.txt", std::ios::binary) << "Local\r\n" << databasePath << "\r\n";
}

}  // namespace test
