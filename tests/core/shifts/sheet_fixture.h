#pragma once
// The whole program on the headless host over a test database, logged in as
// the administrator that start-up creates, with helpers to lay out menus,
// shifts and orders and to read back what the sheets wrote.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/headless.h"
#include "tests/core/forms/program_fixture.h"

namespace test {

// Runs a step of the test when a message box comes up, just before the box
// is answered: what another workstation does while the user reads it.
class WatchingHost : public ui::HeadlessHost {
public:
    std::function<void(const std::string& text)> onMessageBox;
    int messageBox(const std::string& text, const std::string& caption, unsigned flags) override;
};

class SheetTest : public ::testing::Test {
public:
    SheetTest();
    ~SheetTest() override;

    WatchingHost& host() { return *host_; }
    TempDatabase& database() { return program_->database(); }
    Rows rows(const std::string& sql) { return database().rows(sql); }
    void exec(const std::string& sql) { database().exec(sql); }
    std::string one(const std::string& sql);

    void LogInAs(std::int64_t kod, int status, const std::string& fio);
    std::int64_t AdminKod() const { return admin_; }
    std::int64_t AddPerson(const std::string& fio, int status);

    std::int64_t AddMenuList(const std::string& name, int status, const std::string& date = "2024-03-01",
                             std::int64_t kodMenu = 77);
    // A shift row as the program writes one, with the given status.
    std::int64_t AddShift(int status, const std::string& dateOpen = "2024-03-10", std::int64_t menu = 0);
    std::int64_t AddOrder(std::int64_t shift, int status, int number);

    // "area|text" of every audit line written since the fixture was ready.
    std::vector<std::string> NewLogLines();
    // Every message box shown since the fixture was ready.
    std::vector<std::string> Messages() const;

private:
    WatchingHost* host_ = nullptr;
    std::unique_ptr<ProgramFixture> program_;
    std::int64_t admin_ = 0;
    std::int64_t logMark_ = 0;
};

}  // namespace test
