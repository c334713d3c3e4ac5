#pragma once
// The program started in full over a test database, with the staff rows'
// own helpers: raw bytes into and out of a PERSON column, and the staff
// list moved to a person.
//
//   struct MyTest : test::StaffFixture {};
//   TEST_F(MyTest, X) {
//       const auto kod = AddUser("Кассир", "kassir", 2, "1234");
//       const auto mark = LogMark();
//       ... Form_Main->Btn_Vhod.Click() with a script for TForm_Vhod ...
//       EXPECT_EQ(LogSince(mark), (test::Rows{{"Система", "Вход ..."}}));
//   }

#include <cstdint>
#include <string>

#include "tests/support/program_test.h"

namespace test {

class StaffFixture : public ProgramTest {
public:
    // Raw bytes into one column of a row.
    void SetBytes(std::int64_t kod, const std::string& column, const std::string& bytes);
    std::string Bytes(std::int64_t kod, const std::string& column);
    // Reopens the staff list and moves it to the row of `kod`.
    void SelectPerson(std::int64_t kod);
};

}  // namespace test
