#pragma once
// The program under test: a database of the program's schema, a program
// folder and settings tree of its own (ProgramHome), and the program on the
// headless host, started one of three ways:
//   - Start::Full, as main() starts it (login check, settings, shift check),
//     with the main window shown as the message loop shows it;
//   - Start::WindowsOnly, every window created in its start-up order over
//     the database and DataReady set, nobody logged in;
//   - Start::Sheets, the windows-only start with the virtual clock at
//     2024-03-15 10:30 and the administrator logged in: where the tests of
//     the sheets and of the windows they open begin.
// Then the helpers every area needs, once: reading and writing the database,
// logging in, adding a person, a menu list, a shift, an order, and what the
// program wrote since a mark (audit lines, message boxes).
//
//   struct MyTest : test::ProgramTest {
//       MyTest() : ProgramTest(Start::Sheets) {}
//   };
//   TEST_F(MyTest, X) {
//       const auto kod = AddPerson("Кассир", 2);
//       ... Form_Main->Btn_X.Click() ...
//       EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"Система|..."}));
//   }

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace test {

// A PERSON row as the staff editor writes it.
struct StaffUser {
    std::string fio, login;
    int status = 2;             // STATUS_PERSON as stored (50 added for hidden)
    std::string password;       // empty: no password
    int tip = 0;
    std::string card;           // typed card code, empty: none
};

class ProgramTest : public ::testing::Test {
public:
    enum class Start { Full, WindowsOnly, Sheets };
    // What the program must find when it starts (a class in the registry, a
    // file in its folder), put there after the folder is made.
    using BeforeStart = std::function<void(ProgramHome&)>;

    explicit ProgramTest(Start start = Start::Full, const BeforeStart& beforeStart = {});
    // The same over a database made with `options`. A database on the
    // Firebird server falls back to an embedded one when the run has no
    // server (the test then skips itself with VORLANTO_SKIP_WITHOUT_SERVER);
    // the program reaches it as a networked workstation does.
    ProgramTest(Start start, const BeforeStart& beforeStart, TempDatabaseOptions options);
    ~ProgramTest() override;

    TempDatabase t;
    ProgramHome home;
    std::unique_ptr<HeadlessProgram> program;

    WatchingHost& host() { return program->host; }
    TempDatabase& database() { return t; }
    Rows rows(const std::string& sql) { return t.rows(sql); }
    void exec(const std::string& sql) { t.exec(sql); }
    // The first value of the first row; empty when there is none.
    std::string one(const std::string& sql);

    // The program ended and started again, the same way, over the same
    // database and folder.
    void Restart();

    void LogInAs(std::int64_t kod, int status, const std::string& fio);
    // The administrator the schema brings.
    std::int64_t AdminKod() const { return admin_; }

    // A PERSON row as the editor writes it (password hashed for TIP 0,
    // Encode2 for TIP 1; the integrity text of status digit and login; the
    // card scrambled); its key.
    std::int64_t AddUser(const StaffUser& u);
    std::int64_t AddUser(const std::string& fio, const std::string& login, int status, const std::string& password);
    // A member of staff without a password, the name doubling as login.
    std::int64_t AddPerson(const std::string& fio, int status);

    std::int64_t AddMenuList(const std::string& name, int status, const std::string& date = "2024-03-01",
                             std::int64_t kodMenu = 77);
    // A shift row as the program writes one, with the given status.
    std::int64_t AddShift(int status, const std::string& dateOpen = "2024-03-10", std::int64_t menu = 0);
    std::int64_t AddOrder(std::int64_t shift, int status, int number);

    // The newest MY_LOG key; LogSince gives (ARM, TEXT) of the later lines.
    std::int64_t LogMark();
    Rows LogSince(std::int64_t mark);
    // "area|text" of every audit line written since the fixture was ready.
    std::vector<std::string> NewLogLines();

    // Every message box shown since the fixture was ready (or the boxes were
    // cleared); TakeMessages, those since its last call.
    std::vector<std::string> Messages() const { return program->MessageTexts(); }
    std::vector<std::string> TakeMessages();

private:
    void StartProgram();

    Start start_;
    std::int64_t admin_ = 0;
    std::int64_t logMark_ = 0;
    std::size_t boxesSeen_ = 0;
};

}  // namespace test
