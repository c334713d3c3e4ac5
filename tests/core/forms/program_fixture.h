#pragma once
// The program's windows on the headless host over a test database: a
// program folder of its own whose Net.txt names the database, then every
// window created in its start-up order (the data module connects).

#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/headless.h"
#include "platform/ui/ui.h"
#include "tests/support/temp_database.h"

namespace test {

class ProgramFixture {
public:
    // `host` replaces the plain headless host (a test that watches the
    // message boxes brings its own).
    explicit ProgramFixture(std::unique_ptr<ui::HeadlessHost> host = std::make_unique<ui::HeadlessHost>());
    ~ProgramFixture();

    TempDatabase& database() { return *db_; }
    ui::HeadlessHost& host() { return *host_; }
    ui::Application& app() { return *app_; }
    const std::filesystem::path& folder() const { return folder_; }

    // Net.txt naming this database file.
    void PointNetTxtAt(const std::string& databasePath);

private:
    std::filesystem::path folder_;
    std::unique_ptr<TempDatabase> db_;
    std::unique_ptr<ui::HeadlessHost> host_;
    std::unique_ptr<ui::Application> app_;
};

}  // namespace test
