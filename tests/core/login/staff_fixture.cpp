/*
 * Writes and reads single PERSON columns, each call in a transaction of its own, and moves the
 * QPerson cursor to one row.
 */
#include "tests/core/login/staff_fixture.h"

#include "core/Unit_Base.h"

namespace test {

void StaffFixture::SetBytes(std::int64_t kod, const std::string& column, const std::string& bytes) {
    db::Database& d = t.db();
    db::Transaction tr(d);
    db::Query q(d, tr);
    q.SQL = {"UPDATE PERSON SET " + column + " = :V WHERE KOD = :K"};
    q.ParamByName("V").AsBytes(bytes);
    q.ParamByName("K").AsInt64(kod);
    q.ExecSQL();
    tr.Commit();
}

std::string StaffFixture::Bytes(std::int64_t kod, const std::string& column) {
    db::Database& d = t.db();
    db::Transaction tr(d);
    db::Query q(d, tr);
    q.SQL = {"SELECT " + column + " FROM PERSON WHERE KOD = :K"};
    q.ParamByName("K").AsInt64(kod);
    q.Open();
    // A missing row gives an empty string, just as an empty column does.
    return q.IsEmpty() ? std::string() : q.FieldByName(column).AsBytes();
}

void StaffFixture::SelectPerson(std::int64_t kod) {
    db::Query& q = Form_Base->QPerson;
    // Closing first makes Open run the query again, so changed rows are seen.
    if (q.Active()) q.Close();
    q.Open();
    ASSERT_TRUE(q.Locate("KOD", db::Value(static_cast<long long>(kod))));
}

}  // namespace test
