// Scrambled texts are raw bytes in string columns: they survive the database
// unchanged and are found again by equality.

#include <gtest/gtest.h>

#include <string>

#include "core/Unit_Util.h"
#include "platform/db/db.h"
#include "tests/support/temp_database.h"

namespace {

TEST(ScramblerInDatabase, AnyByteSurvivesARoundTripAndEqualityFindsIt) {
    test::TempDatabase t;
    TForm_Util util;
    // A stored text that holds a NUL and 0x98 (the one byte CP1251 leaves
    // unassigned), whatever the key stream is.
    const std::string stored = std::string("202401011200000") + std::string("\x00\x98\xff A\x98", 6);
    const std::string plain = util.Decode1(stored);
    ASSERT_EQ(util.Encode1(plain).size(), stored.size());
    const std::string card = util.EncodeFixed(std::string("\x98;123?\x00", 7));

    db::Database& d = t.db();
    db::Transaction tr(d);
    db::Query q(d, tr);
    q.SQL = {"INSERT INTO PERSON (FIO, PASSW, SCANCODE) VALUES (:FIO, :PW, :SC)"};
    q.ParamByName("FIO").AsString("Кассир");
    q.ParamByName("PW").AsBytes(stored);
    q.ParamByName("SC").AsBytes(card);
    q.ExecSQL();
    tr.Commit();

    q.SQL = {"Select * from Person where SCANCODE = :SC"};
    q.ParamByName("SC").AsBytes(card);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("PASSW").AsBytes(), stored);
    EXPECT_EQ(q.FieldByName("SCANCODE").AsBytes(), card);
    EXPECT_EQ(util.Decode1(q.FieldByName("PASSW").AsBytes()), plain);
    q.Close();

    q.ParamByName("SC").AsBytes(util.EncodeFixed("another card"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 0);
}

}  // namespace
