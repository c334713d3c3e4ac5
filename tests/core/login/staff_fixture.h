#pragma once
// The program started headless over a test database, with helpers to put
// staff rows in the database the way the staff editor stores them and to
// read back what the program wrote: the audit lines since a point and the
// message boxes shown.
//
//   struct MyTest : test::StaffFixture {};
//   TEST_F(MyTest, X) {
//       const auto kod = AddUser("Кассир", "kassir", 2, "1234");
//       const auto mark = LogMark();
//       ... Form_Main->Btn_Vhod.Click() with a script for TForm_Vhod ...
//       EXPECT_EQ(LogSince(mark), (test::Rows{{"Система", "Вход ..."}}));
//   }

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace test {

struct StaffUser {
    std::string fio, login;
    int status = 2;             // STATUS_PERSON as stored (50 added for hidden)
    std::string password;       // empty: no password
    int tip = 0;
    std::string card;           // typed card code, empty: none
};

class StaffFixture : public ::testing::Test {
public:
    StaffFixture();
    ~StaffFixture() override;

    TempDatabase t;
    ProgramHome home;
    std::unique_ptr<HeadlessProgram> program;
    ui::HeadlessHost& host() { return program->host; }
    // The program ended and started again over the same database.
    void Restart();

    // A PERSON row as the editor writes it (password hashed for TIP 0,
    // Encode2 for TIP 1; the integrity text of status digit and login; the
    // card scrambled); its key.
    std::int64_t AddUser(const StaffUser& u);
    std::int64_t AddUser(const std::string& fio, const std::string& login, int status, const std::string& password);
    // Raw bytes into one column of a row.
    void SetBytes(std::int64_t kod, const std::string& column, const std::string& bytes);
    std::string Bytes(std::int64_t kod, const std::string& column);

    // The newest MY_LOG key; LogSince gives (ARM, TEXT) of the later lines.
    std::int64_t LogMark();
    Rows LogSince(std::int64_t mark);
    // The texts of the message boxes shown since the last call.
    std::vector<std::string> TakeMessages();
    // Reopens the staff list and moves it to the row of `kod`.
    void SelectPerson(std::int64_t kod);

private:
    std::size_t boxesSeen_ = 0;
};

}  // namespace test
