// Values written through parameters and read back through fields.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/text/codepage.h"
#include "platform/text/format.h"
#include "tests/support/temp_database.h"

namespace {

using text::DateParts;

// Sends values into table V through query parameters and reads them back through fields, so a
// conversion is checked in both directions, down to the last digit or byte. Many tests go through
// write_read, which inserts a row with ID 1, commits and leaves the caller's query open on it;
// looping tests therefore empty V before each case. Where a field's own conversion could hide a
// wrong stored value, rows() asks the server separately. The tests after the fixture's need no
// table and select literals and expressions instead.
struct RoundTrip : ::testing::Test {
    test::TempDatabase t{test::TempDatabaseOptions::Empty()};
    db::Transaction tr{t.db()};

    RoundTrip() {
        t.exec("CREATE TABLE V (ID INTEGER, BI BIGINT, DP DOUBLE PRECISION, N15 NUMERIC(15,2), N18 NUMERIC(18,2),"
               " D DATE, TM TIME, TS TIMESTAMP, S VARCHAR(40), C CHAR(4), R VARCHAR(20), M BLOB SUB_TYPE 1,"
               " B BLOB SUB_TYPE 0, SI SMALLINT, N4 NUMERIC(4,1))");
    }

    // Writes one value into column col of a new row and reads the row back.
    db::Field& write_read(const std::string& col, const std::function<void(db::Param&)>& set, db::Query& r) {
        // The column name is joined into the text because SQL takes parameters for values only;
        // the value itself goes through :X, the path under test.
        db::Query w(t.db(), tr);
        w.SQL.Add("INSERT INTO V (ID, " + col + ")");
        w.SQL.Add("VALUES (1, :X)");
        set(w.ParamByName("X"));
        w.ExecSQL();
        // Ends the insert's transaction, so the SELECT below runs in a new one and reads a
        // committed row.
        tr.Commit();
        r.SQL.Add("SELECT " + col + " FROM V WHERE ID = 1");
        r.Open();
        // The field is part of r, so the caller must keep r alive, and open, while using the
        // reference; this is why r is passed in and not made here.
        return r.FieldByName(col);
    }
};

TEST_F(RoundTrip, Int64AboveTwoToTheForty) {
    // The second value is one past 2^53, beyond which a double cannot hold every integer, so a
    // detour through floating point would change its last digit. None of the four fits in 32 bits,
    // hence the error expected from AsInteger.
    const std::int64_t cases[] = {(std::int64_t{1} << 40) + 7, -(std::int64_t{1} << 53) - 1, INT64_MAX, INT64_MIN};
    for (std::int64_t v : cases) {
        SCOPED_TRACE(v);
        t.exec("DELETE FROM V");
        db::Query r(t.db(), tr);
        db::Field& f = write_read("BI", [&](db::Param& p) { p.AsInt64(v); }, r);
        EXPECT_EQ(f.AsInt64(), v);
        EXPECT_EQ(f.AsString(), std::to_string(v));
        EXPECT_THROW(f.AsInteger(), db::Error);  // never truncated silently
    }
}

TEST_F(RoundTrip, DoublePrecision) {
    // Compared for exact equality: 0.1 has no exact binary form, the third is the largest finite
    // double, and the last needs all its 17 digits, so a pass through shortened text would show.
    const double cases[] = {0.1, -1e-300, 1.7976931348623157e308, 12345.678901234567};
    for (double v : cases) {
        SCOPED_TRACE(v);
        t.exec("DELETE FROM V");
        db::Query r(t.db(), tr);
        EXPECT_EQ(write_read("DP", [&](db::Param& p) { p.AsFloat(v); }, r).AsFloat(), v);
    }
}

// One written double with two expected results: the text shown, where trailing zeros are dropped
// (12.00 reads as 12), and the hundredths stored, which catch an error the formatting could
// conceal.
struct NumericCase {
    const char* column;
    double written;
    const char* text;      // AsString
    std::int64_t scaled;   // what the table holds, read as CAST(col * 100 AS BIGINT)
};

TEST_F(RoundTrip, NumericIsExact) {
    // The double nearest 0.285 lies slightly below it, so rounding the binary value would give
    // 0.28; rounding the decimal digits 0.285 gives 0.29, stored as 29.
    const NumericCase cases[] = {
        {"N15", 12.05, "12,05", 1205},
        {"N15", -0.01, "-0,01", -1},
        {"N15", 0.285, "0,29", 29},          // half away from zero, on the decimal value
        {"N15", 1234567890123.45, "1234567890123,45", 123456789012345},
        {"N18", 12.05, "12,05", 1205},
        {"N18", -0.01, "-0,01", -1},
        {"N18", 12.0, "12", 1200},
        {"N18", 9999999999999.99, "9999999999999,99", 999999999999999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.text);
        t.exec("DELETE FROM V");
        db::Query r(t.db(), tr);
        db::Field& f = write_read(c.column, [&](db::Param& p) { p.AsFloat(c.written); }, r);
        EXPECT_EQ(f.AsString(), c.text);
        EXPECT_EQ(f.DataType(), db::FieldType::Numeric);
        EXPECT_EQ(f.Scale(), 2);
        r.Close();
        EXPECT_EQ(t.rows("SELECT CAST(" + std::string(c.column) + " * 100 AS BIGINT) FROM V"),
                  (test::Rows{{std::to_string(c.scaled)}}));
    }
}

TEST_F(RoundTrip, NumericFromTextAndIntegers) {
    // 92233720368547,75 is 9223372036854775 hundredths, an odd number above 2^53 that no double
    // holds, so the text must reach the column without being multiplied up in floating point. Text
    // is rounded like doubles, half away from zero: -0,005 becomes -0,01.
    struct { std::function<void(db::Param&)> set; const char* text; double asFloat; } cases[] = {
        {[](db::Param& p) { p.AsString("12,05"); }, "12,05", 12.05},
        {[](db::Param& p) { p.AsInt64(-3); }, "-3", -3.0},
        {[](db::Param& p) { p.AsString("92233720368547,75"); }, "92233720368547,75", 92233720368547.75},
        {[](db::Param& p) { p.AsString(" 12.05 "); }, "12,05", 12.05},   // a point is read too
        {[](db::Param& p) { p.AsString("-0,005"); }, "-0,01", -0.01},
        {[](db::Param& p) { p.AsString("7"); }, "7", 7.0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        t.exec("DELETE FROM V");
        db::Query r(t.db(), tr);
        db::Field& f = write_read("N18", c.set, r);
        EXPECT_EQ(f.AsString(), c.text);
        EXPECT_EQ(f.AsFloat(), c.asFloat);
    }
}

TEST_F(RoundTrip, TextThatIsNoNumberIsRefused) {
    // Empty text is refused as well, not taken for zero or NULL, and a space is not accepted as a
    // thousands separator.
    for (const char* bad : {"12,0,5", "abc", "", "1 000"}) {
        SCOPED_TRACE(bad);
        db::Query w(t.db(), tr);
        w.SQL.Add("INSERT INTO V (ID, N18, DP) VALUES (1, :X, :Y)");
        w.ParamByName("X").AsString(bad);
        EXPECT_THROW(w.ExecSQL(), db::Error);
        // Each run has one bad value: Y is still unset, so NULL, in the first, and X is cleared
        // for the second. N18 and DP are thus shown to refuse the text separately.
        w.ParamByName("X").Clear();
        w.ParamByName("Y").AsString(bad);
        EXPECT_THROW(w.ExecSQL(), db::Error);
    }
    // Committed, not rolled back, so that a row which slipped in would show in the count. Commit
    // throws when no transaction is open, so the refused statements must have left theirs running.
    tr.Commit();
    EXPECT_EQ(t.rows("SELECT COUNT(*) FROM V"), (test::Rows{{"0"}}));
}

TEST_F(RoundTrip, DateTimeWithFractions) {
    // The last two parts are milliseconds and tenths of a millisecond, so the first case ends in
    // 58.1234 seconds, the finest step a Firebird timestamp keeps. The second lies before
    // 1899-12-30, the date a bare time reads back with, so its day count from there is negative
    // while its time of day still runs forward.
    struct { const char* column; DateParts in; DateParts out; } cases[] = {
        {"TS", {2024, 2, 29, 23, 59, 58, 123, 4}, {2024, 2, 29, 23, 59, 58, 123, 4}},
        {"TS", {1899, 12, 29, 6, 0, 0, 0, 0}, {1899, 12, 29, 6, 0, 0, 0, 0}},
        {"TS", {1, 1, 1, 0, 0, 0, 0, 1}, {1, 1, 1, 0, 0, 0, 0, 1}},
        {"D", {2014, 5, 22, 13, 30, 0, 0, 0}, {2014, 5, 22, 0, 0, 0, 0, 0}},           // the date part only
        {"TM", {2014, 5, 22, 13, 30, 15, 999, 9}, {1899, 12, 30, 13, 30, 15, 999, 9}},  // the time part only
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.column);
        t.exec("DELETE FROM V");
        db::Query r(t.db(), tr);
        db::Field& f = write_read(c.column, [&](db::Param& p) { p.AsDateTime(text::encode(c.in)); }, r);
        DateParts got = text::decode(f.AsDateTime());
        EXPECT_EQ(std::tie(got.year, got.month, got.day, got.hour, got.minute, got.second, got.msec, got.frac100us),
                  std::tie(c.out.year, c.out.month, c.out.day, c.out.hour, c.out.minute, c.out.second, c.out.msec,
                           c.out.frac100us));
    }
}

TEST_F(RoundTrip, DateTimeAsText) {
    // The server itself converts these literals, so no parameter is involved and only the reading
    // side is under test.
    t.exec("INSERT INTO V (ID, D, TM, TS) VALUES (1, '2014-05-22', '07:08:09', '2014-05-22 07:08:09')");
    EXPECT_EQ(t.rows("SELECT D, TM, TS FROM V"), (test::Rows{{"22.05.2014", "07:08:09", "22.05.2014 07:08:09"}}));
}

TEST_F(RoundTrip, NullsReadAsZeroAndEmpty) {
    t.exec("INSERT INTO V (ID) VALUES (1)");
    db::Query q(t.db(), tr);
    q.SQL.Add("SELECT * FROM V");
    q.Open();
    for (const char* col : {"BI", "DP", "N15", "D", "TS", "S", "C", "M", "B", "SI"}) {
        SCOPED_TRACE(col);
        db::Field& f = q.FieldByName(col);
        // Zero and empty text are also legitimate stored values, so IsNull is what tells a NULL
        // from them.
        EXPECT_TRUE(f.IsNull());
        EXPECT_EQ(f.AsString(), "");
        EXPECT_EQ(f.AsInt64(), 0);
        EXPECT_EQ(f.AsFloat(), 0.0);
        EXPECT_EQ(f.AsBytes(), "");
    }
    // The one column given a value, as a check that IsNull does not simply answer true.
    EXPECT_FALSE(q.FieldByName("ID").IsNull());
}

TEST_F(RoundTrip, NullParameters) {
    db::Query w(t.db(), tr);
    w.SQL.Add("INSERT INTO V (ID, BI, S, TS, M) VALUES (1, :BI, :S, :TS, :M)");
    w.ParamByName("BI").AsInt64(5);
    // Clear must discard the 5 already set; S below is cleared without ever having had a value.
    w.ParamByName("BI").Clear();
    w.ParamByName("S").Clear();
    w.ExecSQL();  // :TS and :M never set: NULL
    tr.Commit();
    EXPECT_EQ(t.rows("SELECT BI, S, TS, M FROM V"), (test::Rows{{test::kNull, test::kNull, test::kNull, test::kNull}}));
}

TEST_F(RoundTrip, CyrillicText) {
    // Ё, ё, № and the quotation marks lie outside the contiguous А to я range of CP1251, so
    // arithmetic on that range alone would garble them. The last name must stay last: the query
    // after the loop searches the row it leaves behind.
    const std::string names[] = {"Администратор", "Ёжик ёлкин", "Счёт № 5 «Вася»"};
    for (const auto& s : names) {
        SCOPED_TRACE(s);
        t.exec("DELETE FROM V");
        db::Query r(t.db(), tr);
        db::Field& f = write_read("S", [&](db::Param& p) { p.AsString(s); }, r);
        EXPECT_EQ(f.AsString(), s);
        // AsString gives UTF-8, while AsBytes gives the column's bytes as stored, in CP1251.
        EXPECT_EQ(f.AsBytes(), text::to_cp1251(s));
    }
    // The server compares and upper-cases them as Cyrillic.
    EXPECT_EQ(t.rows("SELECT UPPER(S) FROM V WHERE S CONTAINING 'вася'"), (test::Rows{{"СЧЁТ № 5 «ВАСЯ»"}}));
}

TEST_F(RoundTrip, RawBytesUnchanged) {
    // Built piece by piece because a string literal appended whole would stop at its first zero
    // byte. The zeros at both ends reveal code that measures length up to a zero or trims the
    // tail.
    std::string raw;
    raw += '\x00';
    raw += '\x98';
    raw += "a\xff\x01\x98";
    raw += '\x00';
    for (const char* col : {"R", "B", "M"}) {
        SCOPED_TRACE(col);
        t.exec("DELETE FROM V");
        db::Query r(t.db(), tr);
        db::Field& f = write_read(col, [&](db::Param& p) { p.AsBytes(raw); }, r);
        EXPECT_EQ(f.AsBytes(), raw);
        EXPECT_THROW(f.AsString(), db::Error);  // 0x98 is no CP1251 character: never guessed
    }
}

TEST_F(RoundTrip, FixedCharIsPadded) {
    db::Query r(t.db(), tr);
    // The server pads CHAR(4) with blanks, and the field hands them over untrimmed.
    EXPECT_EQ(write_read("C", [](db::Param& p) { p.AsString("ab"); }, r).AsString(), "ab  ");
}

TEST_F(RoundTrip, Blobs) {
    // Longer than the 65535 bytes one blob segment can hold, so writing and reading both have to
    // work in several pieces.
    std::string big(200000, 'x');
    // As 7 is odd, the products run through all 256 byte values, zero included, before the pattern
    // repeats.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    std::string memo = "Первая строка\r\nвторая";
    {
        db::Query r(t.db(), tr);
        EXPECT_EQ(write_read("B", [&](db::Param& p) { p.AsBytes(big); }, r).AsBytes(), big);
    }
    t.exec("DELETE FROM V");
    db::Query r(t.db(), tr);
    db::Field& f = write_read("M", [&](db::Param& p) { p.AsString(memo); }, r);
    EXPECT_EQ(f.AsString(), memo);
    EXPECT_EQ(f.DataType(), db::FieldType::Memo);
}

TEST_F(RoundTrip, ConversionsBetweenKinds) {
    t.exec("INSERT INTO V (ID, S, DP, SI, N4) VALUES (1, ' 42 ', 2.5, 7, 3.5)");
    db::Query q(t.db(), tr);
    q.SQL.Add("SELECT S, DP, SI, N4 FROM V");
    q.Open();
    // The blanks around the number in the text column are ignored.
    EXPECT_EQ(q.FieldByName("S").AsInteger(), 42);
    EXPECT_EQ(q.FieldByName("DP").AsInteger(), 2);   // rounded to even, as the classic framework did
    EXPECT_EQ(q.FieldByName("DP").AsString(), "2,5");
    EXPECT_EQ(q.FieldByName("SI").AsFloat(), 7.0);
    // 3.5 becomes 4 under either rule for halves; the 2.5 above is the case that tells rounding to
    // even from rounding away from zero.
    EXPECT_EQ(q.FieldByName("N4").AsInteger(), 4);
    EXPECT_EQ(q.FieldByName("N4").AsString(), "3,5");
    EXPECT_EQ(q.FieldByName("SI").DataType(), db::FieldType::Smallint);
}

TEST(Literals, NullBooleanAndExpressionTypes) {
    test::TempDatabase t{test::TempDatabaseOptions::Empty()};
    db::Transaction tr(t.db());
    db::Query q(t.db(), tr);
    // Neither the bare NULL nor ":P IS NULL" gives the server a type to go by, so both the column
    // and the parameter must work with nothing but their null state.
    q.SQL.Add("SELECT NULL AS N, TRUE AS B, 1.5 * 2 AS E, CAST(NULL AS INTEGER) AS I, :P IS NULL AS PN FROM RDB$DATABASE");
    q.ParamByName("P").Clear();
    q.Open();
    EXPECT_TRUE(q.FieldByName("N").IsNull());
    EXPECT_EQ(q.FieldByName("B").DataType(), db::FieldType::Boolean);
    EXPECT_TRUE(q.FieldByName("B").AsBoolean());
    EXPECT_EQ(q.FieldByName("E").AsString(), "3");  // NUMERIC(x,2) 3.00
    EXPECT_TRUE(q.FieldByName("I").IsNull());
    EXPECT_TRUE(q.FieldByName("PN").AsBoolean());
}

TEST(TextFormats, NumbersAndDatesFollowTheLocale) {
    test::TempDatabase t{test::TempDatabaseOptions::Empty()};
    db::Transaction tr(t.db());
    db::Query q(t.db(), tr);
    q.SQL.Add("SELECT CAST(12.05 AS NUMERIC(15,2)), CAST(2.5 AS DOUBLE PRECISION), CAST(1E20 AS DOUBLE PRECISION),");
    q.SQL.Add(" DATE '2014-05-22' FROM RDB$DATABASE");
    // Runs the same query afresh on each call, so a difference between the two results can come
    // only from the locale at the time of reading.
    auto texts = [&] {
        q.Open();
        std::vector<std::string> r;
        for (int i = 0; i < q.FieldCount(); ++i) r.push_back(q.Fields(i).AsString());
        q.Close();
        return r;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"12,05", "2,5", "1E20", "22.05.2014"}));
    // Has to be a copy: text::locale() gives access to the shared settings themselves, and a
    // reference would change along with them and leave nothing to restore for later tests.
    text::Locale saved = text::locale();
    text::locale().decimal_separator = '.';
    text::locale().short_date_format = "yyyy-mm-dd";
    EXPECT_EQ(texts(), (std::vector<std::string>{"12.05", "2.5", "1E20", "2014-05-22"}));
    text::locale() = saved;
    // The test helper shows stored numbers the same way whatever the locale.
    EXPECT_EQ(t.rows("SELECT CAST(12.05 AS NUMERIC(15,2)), CAST(2.5 AS DOUBLE PRECISION) FROM RDB$DATABASE"),
              (test::Rows{{"12.05", "2.5"}}));
}

}  // namespace
