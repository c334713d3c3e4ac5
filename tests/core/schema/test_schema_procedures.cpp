// The stored procedures, triggers and computed columns of a new database,
// run the way the program runs them: each procedure through a stored
// procedure object in a write transaction that is then committed.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/db.h"
#include "platform/text/datetime.h"
#include "tests/support/temp_database.h"

namespace {

using test::kNull;
using test::Rows;

// One integer argument for Procedures::call, written in a test as a pair such as {"KOD_LS",
// 300001}. Procedures that take dates or text do not fit this form and set their parameters
// themselves, as run and run_status do.
struct Arg {
    std::string name;
    std::int64_t value;
    // Defaults to false, so the two-element form means a real value. When it is true, value is
    // ignored and the parameter is cleared to NULL.
    bool null = false;
};
// Keeps a NULL argument distinct from 0, which the procedures would receive as an ordinary key.
// The 0 here is only a filler that call does not read.
Arg null_arg(std::string name) { return {std::move(name), 0, true}; }

// The shared tools of these tests: shift, order and line put rows in directly with SQL, call and
// close run a procedure, and totals and state read back what it left. Rows are inserted without
// running a procedure first, so a wrong total points to the procedure under test and not to the
// setup. Each test has its own database, which is why the same keys recur from test to test.
class Procedures : public ::testing::Test {
protected:
    void exec(const std::string& sql) { t_.exec(sql); }
    Rows rows(const std::string& sql) { return t_.rows(sql); }
    // The single value of a one-row query. at() throws when the query returns no row, so the test
    // fails cleanly there instead of reading past the end of an empty result.
    std::string one(const std::string& sql) { return rows(sql).at(0).at(0); }

    // The steps depend on one another: the transaction's parameters are set before it starts, the
    // procedure is named before its parameters are looked up, and the values are given before it
    // runs. Parameters are found by name, so the order of args is free, but a name must be spelled
    // as the procedure declares it.
    void call(const std::string& name, const std::vector<Arg>& args) {
        db::Transaction tr(t_.db());
        // "consistency" is Firebird's table-stability isolation: while the transaction lasts,
        // others cannot write to the tables it has read. Work left open on the same tables in
        // another transaction could therefore collide with the call.
        tr.Params = {"write", "consistency"};
        tr.StartTransaction();
        db::StoredProc p(t_.db(), tr);
        p.StoredProcName = name;
        for (const Arg& a : args) {
            // Clear passes a true NULL, which lets a test tell "no account" from account 0.
            if (a.null) p.ParamByName(a.name).Clear();
            else p.ParamByName(a.name).AsInt64(a.value);
        }
        p.Prepare();
        p.ExecProc();
        // The checks that follow read the result with separate queries, so the changes must be
        // committed first. An exception from ExecProc leaves this function before the commit and
        // fails the test.
        tr.Commit();
    }

    // Inserts a shift whose sums are 0 rather than NULL; NACENKA and REAL_KASSA are not named and
    // take their default of 0. The date is pasted in as an SQL expression, so a fixed day must
    // bring its own quotes, as in "'2024-05-10'".
    void shift(std::int64_t kod, int status, int number = 0, const std::string& date = "CURRENT_DATE") {
        exec("INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, KOLVO_ZAKAZOV, SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV,"
             " TAKE_FROM_LS, SEND_TO_LS, NUMBER_ZAKAZ) VALUES (" + std::to_string(kod) + ", " + std::to_string(status) +
             ", " + date + ", CURRENT_TIME, 0, 0, 0, 0, 0, " + std::to_string(number) + ")");
    }
    // The account is SQL text too, either "NULL" or a key in digits. SUMMA and NEW_SUMMA are left
    // NULL, so the amounts a test later reads were worked out by a procedure. Neither the shift
    // nor the account has to exist; several tests name ones that do not.
    void order(std::int64_t kod, std::int64_t smena, int status = 1, int number = 1, const std::string& ls = "NULL",
               int markup = 0) {
        exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, STATUS, NUMBER_ZAKAZ, KOD_LS, PERCENT_NACENKA, DATE_OPEN, TIME_OPEN)"
             " VALUES (" + std::to_string(kod) + ", " + std::to_string(smena) + ", " + std::to_string(status) + ", " +
             std::to_string(number) + ", " + ls + ", " + std::to_string(markup) + ", CURRENT_DATE, CURRENT_TIME)");
    }
    // No key is given, so the trigger draws one from the generator, and sorting by KOD returns the
    // lines in the order they were inserted. Several tests rely on that. A percent has an effect
    // only when enable is 1; with the default 0 it is stored but takes nothing off.
    void line(std::int64_t zakaz, double cena, double kolvo, int percent = 0, int enable = 0,
              const std::string& bludo = "NULL") {
        exec("INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, KOD_BLUDO, CENA, KOLVO, PERCENT, ENABLE_PERCENT, STATUS) VALUES (" +
             std::to_string(zakaz) + ", " + bludo + ", " + std::to_string(cena) + ", " + std::to_string(kolvo) + ", " +
             std::to_string(percent) + ", " + std::to_string(enable) + ", 1)");
    }
    // SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV, NACENKA, SEND_TO_LS, TAKE_FROM_LS, REAL_KASSA, KASSA, SKIDKA
    Rows totals(std::int64_t smena) {
        // KASSA and SKIDKA are computed by the table from the other columns, whereas REAL_KASSA is
        // a stored value, so the row checks them against each other. Tests also pick single values
        // by position, such as [0][3] for SEND_TO_LS and [0][4] for TAKE_FROM_LS; a new column
        // belongs at the end.
        return rows("SELECT SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV, NACENKA, SEND_TO_LS, TAKE_FROM_LS, REAL_KASSA, KASSA,"
                    " SKIDKA FROM SMENA WHERE KOD = " + std::to_string(smena));
    }
    // STATUS, KOD_SMENA_CLOSE, NUMBER_ZAKAZ, SUMMA, NEW_SUMMA, KASSA, closed today
    Rows state(std::int64_t zakaz) {
        // The closing moment is reduced to a word, because its exact time cannot be foreseen. A
        // NULL date makes the comparison unknown and falls to 'other', so an order never closed
        // reads 'other' too.
        return rows("SELECT STATUS, KOD_SMENA_CLOSE, NUMBER_ZAKAZ, SUMMA, NEW_SUMMA, KASSA,"
                    " CASE WHEN DATE_CLOSE = CURRENT_DATE AND TIME_CLOSE IS NOT NULL THEN 'today' ELSE 'other' END"
                    " FROM ZAKAZ WHERE KOD = " + std::to_string(zakaz));
    }
    // The modes used here are 2 to defer, 3 to take payment, 5 to take payment with a new number,
    // and 10 to settle a deferred order. The tests pass a real shift only with mode 10; with the
    // others it is 0, and the procedure finds the shift itself.
    void close(std::int64_t zakaz, std::int64_t smena, int mode) {
        call("CLOSE_ZAKAZ", {{"KOD_ZAKAZA", zakaz}, {"MY_KOD_SMENA", smena}, {"STATUS_CLOSE", mode}});
    }

    test::TempDatabase t_;
};

// --- CLOSE_ZAKAZ and the totals it leaves -------------------------------------

TEST_F(Procedures, CloseDeferSettleAcrossTwoShifts) {
    // Follows money through two shifts. What a deferred order adds to its own shift's sales must
    // not count as cash there, and must appear as cash in the shift where the debt is settled,
    // without the sale being counted twice.
    const std::int64_t s1 = 100001, s2 = 100002, acc = 300001;
    exec("INSERT INTO LS (KOD, FIO, SUMMA) VALUES (300001, 'Гость', 0)");
    shift(s1, 1);

    // Closed and paid (3): 2 x 100 at 10 % account discount, 10 % markup.
    order(200001, s1, 1, 1, "NULL", 10);
    // Works out as follows: 2 x 100 = 200, less 10 % gives 180, and the 10 % markup is taken on
    // the undiscounted 200, which is 20. The order's KASSA is 200 - 20 + 20 = 200, and the shift's
    // is 180 + 0 - 0 + 20 = 200.
    line(200001, 100, 2, 10, 1);
    // Still open: counts nowhere.
    order(200002, s1, 1, 2);
    line(200002, 50, 1);
    close(200001, 0, 3);
    EXPECT_EQ(state(200001), (Rows{{"3", std::to_string(s1), "1", "200", "180", "200", "today"}}));
    EXPECT_EQ(totals(s1), (Rows{{"200", "180", "20", "0", "0", "200", "200", "20"}}));

    // Deferred (2) to an account, with a 5 % markup: it leaves by SEND_TO_LS.
    order(200003, s1, 1, 3, "300001", 5);
    // 40 with a markup of 5 % makes 2, so the order is worth 42. The shift's sales rise to 240,
    // 220 and 22, but the 42 goes into SEND_TO_LS, and KASSA stays at 220 + 0 - 42 + 22 = 200.
    line(200003, 40, 1);
    close(200003, 0, 2);
    // KOD_SMENA_CLOSE is NULL: a deferred order has no closing shift until it is paid.
    EXPECT_EQ(state(200003), (Rows{{"2", kNull, "3", "40", "40", "42", "today"}}));
    EXPECT_EQ(totals(s1), (Rows{{"240", "220", "22", "42", "0", "200", "200", "20"}}));
    // A deferred order does not yet count towards the account's sum; the 42 arrives only after the
    // settlement.
    EXPECT_EQ(one("SELECT SUMMA FROM LS WHERE KOD = 300001"), "0");

    // The shift closes; the debt is settled (10) in the next shift.
    call("CLOSE_SMENA", {{"KOD_SMENA", s1}});
    // The second shift must be opened after CLOSE_SMENA has run, because that procedure closes
    // whatever other shift is open as well.
    shift(s2, 1);
    close(200003, s2, 10);
    // Status 4 marks the settled debt, unlike the 3 of an order paid directly.
    EXPECT_EQ(state(200003), (Rows{{"4", std::to_string(s2), "3", "40", "40", "42", "today"}}));
    // Sales stay at 0 because the order belongs to the first shift. Only TAKE_FROM_LS receives the
    // 42, and KASSA follows as 0 + 42 - 0 + 0 = 42.
    EXPECT_EQ(totals(s2), (Rows{{"0", "0", "0", "0", "42", "42", "42", "0"}}));
    // The closed shift must read exactly as before; a settlement that reached back into it would
    // alter figures already reported.
    EXPECT_EQ(totals(s1), (Rows{{"240", "220", "22", "42", "0", "200", "200", "20"}}));
    EXPECT_EQ(one("SELECT SUMMA FROM LS WHERE KOD = " + std::to_string(acc)), "42");
}

TEST_F(Procedures, ModeFiveTakesTheOpenShiftsNextNumber) {
    shift(100001, 12, 30);  // a closed shift is not "the open shift"
    shift(100002, 2, 7);
    order(200001, 100002, 1, 0);
    line(200001, 10, 1);
    // The order had number 0 and the open shift stood at 7, so the order gets 8 and the shift's
    // counter moves on to 8 with it. Shift 100001 has the higher counter, 30, so picking the wrong
    // shift would show at once.
    close(200001, 0, 5);
    EXPECT_EQ(state(200001), (Rows{{"3", "100002", "8", "10", "10", "10", "today"}}));
    EXPECT_EQ(one("SELECT NUMBER_ZAKAZ FROM SMENA WHERE KOD = 100002"), "8");
    EXPECT_EQ(one("SELECT NUMBER_ZAKAZ FROM SMENA WHERE KOD = 100001"), "30");
}

// The order belongs to a shift that is closed already. Paying it with mode 3 after a deferral
// gives status 3, not the 4 of a settlement, and the closing shift is the open one, found without
// being passed in. The order keeps its number 4.
TEST_F(Procedures, DeferredOrderPaidLaterClosesIntoTheOpenShift) {
    shift(100001, 11);
    shift(100002, 1);
    order(200001, 100001, 1, 4, "NULL");
    line(200001, 25, 2);
    close(200001, 0, 2);
    close(200001, 0, 3);
    EXPECT_EQ(state(200001), (Rows{{"3", "100002", "4", "50", "50", "50", "today"}}));
}

TEST_F(Procedures, OrderWithoutLinesClosesWithZeroSums) {
    shift(100001, 1);
    order(200001, 100001, 1, 1, "NULL", 10);
    // The 99s are stale sums that the close must overwrite, as there are no lines to add up. With
    // SUMMA at 0 the percentage yields nothing, so SUMMA_NACENKA is the fixed 5, and KASSA is 0 -
    // 0 + 5 - 2 = 3.
    exec("UPDATE ZAKAZ SET NACENKA = 5, KASSA_SUMMA = 2, SUMMA = 99, NEW_SUMMA = 99 WHERE KOD = 200001");
    close(200001, 0, 3);
    EXPECT_EQ(rows("SELECT SUMMA, NEW_SUMMA, SUMMA_NACENKA, KASSA FROM ZAKAZ WHERE KOD = 200001"),
              (Rows{{"0", "0", "5", "3"}}));
}

TEST_F(Procedures, ShiftTotalsCountMissingSumsAsZero) {
    shift(100001, 1);
    // The leftover 5s show that the totals are worked out anew and not added to. The shift has no
    // orders, so a sum over no rows must come out as 0 and not as NULL.
    exec("UPDATE SMENA SET SUMMA_ZAKAZOV = 5, REAL_KASSA = 5, NACENKA = 5 WHERE KOD = 100001");
    call("UPDATE_ACTIVE_SMENA", {{"KOD_SMENA", 100001}});
    EXPECT_EQ(totals(100001), (Rows{{"0", "0", "0", "0", "0", "0", "0", "0"}}));
    // An account with no paid order sums to 0; a NULL account changes nothing.
    exec("INSERT INTO LS (KOD, FIO, SUMMA) VALUES (300001, 'A', 17)");
    // With NULL for the account the procedure must leave the 17 alone; the next call names the
    // account and brings it to 0.
    call("UPDATE_LS", {null_arg("KOD_LS")});
    EXPECT_EQ(one("SELECT SUMMA FROM LS"), "17");
    call("UPDATE_LS", {{"KOD_LS", 300001}});
    EXPECT_EQ(one("SELECT SUMMA FROM LS"), "0");
}

// --- computed columns ----------------------------------------------------------

TEST_F(Procedures, MarkupIsRoundedToTheCent) {
    // 15 % of 99.99 is 14.9985, which the cast to two decimals makes 15.00, so KASSA is 99.99 + 15
    // = 114.99. In the second row 5 % of 10.01 is 0.5005, rounded to 0.50; the fixed 1 is added
    // after the rounding, giving 1.5, and KASSA is 10.01 - 1.01 + 1.5 - 3 = 7.5.
    exec("INSERT INTO ZAKAZ (KOD, SUMMA, NEW_SUMMA, PERCENT_NACENKA) VALUES (1, 99.99, 99.99, 15)");
    exec("INSERT INTO ZAKAZ (KOD, SUMMA, NEW_SUMMA, PERCENT_NACENKA, NACENKA, KASSA_SUMMA)"
         " VALUES (2, 10.01, 9, 5, 1, 3)");
    EXPECT_EQ(rows("SELECT SUMMA_NACENKA, SKIDKA, KASSA FROM ZAKAZ ORDER BY KOD"),
              (Rows{{"15", "0", "114.99"}, {"1.5", "1.01", "7.5"}}));
}

TEST_F(Procedures, LineSumsAfterTheEffectiveDiscount) {
    // The price is discounted first and not rounded by itself: 33.33 less 10 % is 29.997, times 3
    // is 89.991, and the sum is then rounded to 89.99. The second line has the same percent
    // switched off, and the third has it switched on but NULL, which counts as 0.
    exec("INSERT INTO ZAKAZ_STR (KOD, CENA, KOLVO, PERCENT, ENABLE_PERCENT) VALUES (1, 33.33, 3, 10, 1)");
    exec("INSERT INTO ZAKAZ_STR (KOD, CENA, KOLVO, PERCENT, ENABLE_PERCENT) VALUES (2, 33.33, 3, 10, 0)");
    exec("INSERT INTO ZAKAZ_STR (KOD, CENA, KOLVO, PERCENT, ENABLE_PERCENT) VALUES (3, 12.5, 0.5, NULL, 1)");
    EXPECT_EQ(rows("SELECT SUMMA, MY_PERCENT, MY_SUMMA, SKIDKA FROM ZAKAZ_STR ORDER BY KOD"),
              (Rows{{"99.99", "10", "89.99", "10"}, {"99.99", "0", "99.99", "0"}, {"6.25", "0", "6.25", "0"}}));
}

// ALL_TIME is the minutes left: negative once the time has run out, as with 10 - 20 = -10, and
// NULL when either the planned time or the start is missing. The fourth line gets its start from
// BLUDO_START_TIME just before the reading, so practically none of its 15 minutes have passed; the
// cast to BIGINT rounds the fraction away.
TEST_F(Procedures, CookingTimeLeft) {
    exec("INSERT INTO ZAKAZ_STR (KOD, MY_TIME, START_TIME) VALUES (1, 10, NULL)");
    exec("INSERT INTO ZAKAZ_STR (KOD, MY_TIME, START_TIME) VALUES (2, NULL, CURRENT_TIMESTAMP)");
    exec("INSERT INTO ZAKAZ_STR (KOD, MY_TIME, START_TIME) VALUES (3, 10, DATEADD(-20 MINUTE TO CURRENT_TIMESTAMP))");
    exec("INSERT INTO ZAKAZ_STR (KOD, MY_TIME) VALUES (4, 15)");
    call("BLUDO_START_TIME", {{"KOD", 4}});
    EXPECT_EQ(rows("SELECT ALL_TIME FROM ZAKAZ_STR ORDER BY KOD"), (Rows{{kNull}, {kNull}, {"-10"}, {"15"}}));
}

// --- triggers --------------------------------------------------------------------

TEST_F(Procedures, AuditLineCarriesTheServerClock) {
    // The trigger must replace the client's date and time with the server's even when they are
    // given, yet keep the key 5 that came with the row. The difference of the dates in days is 0
    // when the server's day was stored.
    exec("INSERT INTO MY_LOG (KOD, DATE_L, TIME_L, TEXT) VALUES (5, '2001-01-01', '01:02:03', 'explicit')");
    exec("INSERT INTO MY_LOG (TEXT) VALUES ('keyless')");
    EXPECT_EQ(rows("SELECT KOD, TEXT, DATE_L - CURRENT_DATE, CASE WHEN TIME_L = '01:02:03' THEN 'client' ELSE 'server' END"
                   " FROM MY_LOG WHERE KOD = 5"),
              (Rows{{"5", "explicit", "0", "server"}}));
    // The row without a key is recognised by its generated one, which the filter expects to lie
    // above 1000 and so apart from the explicit 5.
    EXPECT_EQ(rows("SELECT TEXT, DATE_L - CURRENT_DATE FROM MY_LOG WHERE KOD > 1000"), (Rows{{"keyless", "0"}}));
}

TEST_F(Procedures, PrintJobGetsKeyAndQueueTime) {
    // The start time of 2001 must not survive the insert: the job's age is counted from it, and an
    // old value would make a new job look expired at once.
    exec("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON, START_TIME)"
         " VALUES (10, 20, 7, 8, '2001-01-01 00:00')");
    EXPECT_EQ(rows("SELECT STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON, FLG_DEL, CAST(START_TIME AS DATE) - CURRENT_DATE"
                   " FROM ACTIONS_TURN WHERE KOD > 1000"),
              (Rows{{"10", "20", "7", "8", "0", "0"}}));
    // The trigger acts on inserts only, so an update can set the start back. Four minutes then
    // read as FLG_DEL 4, and the deletion by age in the next statements catches the job.
    exec("UPDATE ACTIONS_TURN SET START_TIME = DATEADD(-4 MINUTE TO CURRENT_TIMESTAMP)");
    EXPECT_EQ(one("SELECT FLG_DEL FROM ACTIONS_TURN"), "4");
    exec("DELETE FROM ACTIONS_TURN WHERE FLG_DEL >= 3");
    EXPECT_TRUE(rows("SELECT KOD FROM ACTIONS_TURN").empty());
}

TEST_F(Procedures, KeylessInsertsTakeKeysFromTheGenerator) {
    for (const char* insert :
         {"INSERT INTO MY_PARAM (NAME_PARAM) VALUES ('x')", "INSERT INTO PERSON (FIO) VALUES ('x')",
          "INSERT INTO SKIDKA_NAKOPL (SUMMA) VALUES (1)", "INSERT INTO ZAKAZ_STR (CENA) VALUES (1)",
          "INSERT INTO MENU_GROUP (NAME_GROUP) VALUES ('x')", "INSERT INTO MENU_STR (NAME) VALUES ('x')",
          "INSERT INTO PRINT_FORMS (NAME_SHABLON) VALUES ('x')", "INSERT INTO PRINT_VARIABLES (NAMEVAR) VALUES ('x')",
          "INSERT INTO PRINT_SPISOK (KOD_SPISOK) VALUES (7)"}) {
        SCOPED_TRACE(insert);
        // Reading with step 0 before and after shows that an insert takes exactly one key. A
        // trigger that drew two, or none, would miss before + 1.
        const long long before = std::stoll(one("SELECT GEN_ID(MY_GEN, 0) FROM RDB$DATABASE"));
        exec(insert);
        EXPECT_EQ(std::stoll(one("SELECT GEN_ID(MY_GEN, 0) FROM RDB$DATABASE")), before + 1);
    }
    // The group was inserted without a status and must come out open by the column's default.
    EXPECT_EQ(rows("SELECT STATUS FROM MENU_GROUP"), (Rows{{"1"}}));
}

// --- the contract procedures -------------------------------------------------------

TEST_F(Procedures, CloseSmenaClosesTheShiftAndLeavesNoneOpen) {
    shift(100001, 1);
    shift(100002, 2);  // a second one, opened on another workstation at the same moment
    shift(100003, 21);
    // One shift is named, but both open ones close, and each keeps its last digit: 1 becomes 11
    // and 2 becomes 12. Shift 100003 with status 21 is not touched, and its closing date stays
    // empty, hence 'other'.
    call("CLOSE_SMENA", {{"KOD_SMENA", 100001}});
    EXPECT_EQ(rows("SELECT KOD, STATUS, CASE WHEN DATE_CLOSE = CURRENT_DATE AND TIME_CLOSE IS NOT NULL"
                   " THEN 'today' ELSE 'other' END FROM SMENA ORDER BY KOD"),
              (Rows{{"100001", "11", "today"}, {"100002", "12", "today"}, {"100003", "21", "other"}}));
}

TEST_F(Procedures, DelSmenaDeletesOnlyAClosedShiftAndKeepsItsOrders) {
    shift(100001, 11);
    shift(100002, 1);
    order(200001, 100001, 3);
    line(200001, 5, 1);
    call("DEL_SMENA", {{"KOD_SMENA", 100001}});
    // The second call names an open shift and must do nothing, without raising an error. The order
    // of the deleted shift and its line remain, still pointing to a shift that is gone.
    call("DEL_SMENA", {{"KOD_SMENA", 100002}});
    EXPECT_EQ(rows("SELECT KOD FROM SMENA"), (Rows{{"100002"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ZAKAZ_STR WHERE KOD_ZAKAZ = 200001"), (Rows{{"1"}}));
    EXPECT_EQ(rows("SELECT KOD FROM ZAKAZ"), (Rows{{"200001"}}));
}

TEST_F(Procedures, DelSmenaPeriodHonoursTheStatusLimit) {
    // Puts the same six shifts back before each run, as a run deletes some of them. The dates
    // include the first and the last day of the period, which shows that both ends belong to it.
    const auto setup = [&] {
        exec("DELETE FROM SMENA");
        shift(1001, 1, 0, "'2024-05-10'");
        shift(1011, 11, 0, "'2024-05-01'");
        shift(1012, 12, 0, "'2024-05-31'");
        shift(1021, 21, 0, "'2024-05-15'");
        shift(1022, 22, 0, "'2024-05-20'");
        shift(1111, 11, 0, "'2024-06-01'");  // after the period
    };
    // The procedure takes dates, so it is called here directly and not through call. It returns
    // the keys of the shifts that are left after the commit.
    const auto run = [&](int status) {
        db::Transaction tr(t_.db());
        tr.StartTransaction();
        db::StoredProc p(t_.db(), tr);
        p.StoredProcName = "DEL_SMENA_PERIOD";
        p.ParamByName("ST").AsDateTime(text::encode_date(2024, 5, 1));
        p.ParamByName("EN").AsDateTime(text::encode_date(2024, 5, 31));
        p.ParamByName("STATUS").AsInt64(status);
        p.ExecProc();
        tr.Commit();
        return rows("SELECT KOD FROM SMENA ORDER BY KOD");
    };
    setup();
    // With a limit of 30 only statuses 21 and 22 go. With 20, in the second run, 11 and 12 go as
    // well. The open shift 1001 stays both times although its date is inside the period, and 1111
    // stays because its date is outside.
    EXPECT_EQ(run(30), (Rows{{"1001"}, {"1011"}, {"1012"}, {"1111"}}));
    setup();
    EXPECT_EQ(run(20), (Rows{{"1001"}, {"1111"}}));
}

TEST_F(Procedures, DelZakazRemovesTheOrderAndItsLinesOnly) {
    shift(100001, 1);
    order(200001, 100001);
    line(200001, 10, 1);
    line(200001, 20, 1);
    order(200002, 100001);
    line(200002, 30, 1);
    call("DEL_ZAKAZ", {{"KOD_ZAKAZA", 200001}});
    EXPECT_EQ(rows("SELECT KOD FROM ZAKAZ"), (Rows{{"200002"}}));
    EXPECT_EQ(rows("SELECT KOD_ZAKAZ, CENA FROM ZAKAZ_STR"), (Rows{{"200002", "30"}}));
}

// Both orders are paid on the same account, so the shift's totals and the account's sum each start
// at 40. Deleting the one worth 30 must bring both down to 10, which means that DEL_ZAKAZ
// recalculates them as well as removing rows.
TEST_F(Procedures, DeletingAClosedOrderTakesItOutOfTheTotals) {
    exec("INSERT INTO LS (KOD, FIO, SUMMA) VALUES (300001, 'A', 0)");
    shift(100001, 1);
    order(200001, 100001, 1, 1, "300001");
    line(200001, 10, 1);
    order(200002, 100001, 1, 2, "300001");
    line(200002, 30, 1);
    close(200001, 0, 3);
    close(200002, 0, 3);
    EXPECT_EQ(totals(100001)[0][0], "40");
    EXPECT_EQ(one("SELECT SUMMA FROM LS"), "40");
    call("DEL_ZAKAZ", {{"KOD_ZAKAZA", 200002}});
    EXPECT_EQ(totals(100001), (Rows{{"10", "10", "0", "0", "0", "10", "10", "0"}}));
    EXPECT_EQ(one("SELECT SUMMA FROM LS"), "10");
}

TEST_F(Procedures, UpdateZakazRecomputesTheOrderAndTheShift) {
    shift(100001, 11);
    order(200001, 100001);
    // 10 x 3 = 30, and half of it is discounted, leaving 15. The line of 5 x 2 added later has no
    // discount, so the order becomes 40 and 25, and the shift's SKIDKA 15.
    line(200001, 10, 3, 50, 1);
    close(200001, 0, 3);
    EXPECT_EQ(totals(100001)[0][0], "30");
    // A correction of the closed order: one more line.
    line(200001, 5, 2);
    // The lines were changed by plain SQL, which leaves the stored sums as they were; this call
    // brings the order and then the named shift into line with them.
    call("UPDATE_ZAKAZ", {{"KOD_ZAKAZA", 200001}, {"KOD_SMENA", 100001}});
    EXPECT_EQ(rows("SELECT SUMMA, NEW_SUMMA FROM ZAKAZ WHERE KOD = 200001"), (Rows{{"40", "25"}}));
    EXPECT_EQ(totals(100001), (Rows{{"40", "25", "0", "0", "0", "25", "25", "15"}}));
    // All lines gone: sums of no rows are 0.
    exec("DELETE FROM ZAKAZ_STR");
    call("UPDATE_ZAKAZ", {{"KOD_ZAKAZA", 200001}, {"KOD_SMENA", 100001}});
    EXPECT_EQ(rows("SELECT SUMMA, NEW_SUMMA FROM ZAKAZ WHERE KOD = 200001"), (Rows{{"0", "0"}}));
}

TEST_F(Procedures, UpdateZakazAlsoRefreshesTheSettlingShiftAndTheAccount) {
    exec("INSERT INTO LS (KOD, FIO, SUMMA) VALUES (300001, 'A', 0)");
    shift(100001, 11);
    shift(100002, 1);
    order(200001, 100001, 1, 1, "300001");
    line(200001, 10, 1);
    close(200001, 0, 2);
    close(200001, 100002, 10);
    EXPECT_EQ(totals(100002)[0][4], "10");
    line(200001, 10, 1);
    // Only the order's own shift is passed. The shift where the debt was settled and the account
    // must follow by themselves: SEND_TO_LS of the first, TAKE_FROM_LS of the second and the
    // account's sum all go from 10 to 20.
    call("UPDATE_ZAKAZ", {{"KOD_ZAKAZA", 200001}, {"KOD_SMENA", 100001}});
    EXPECT_EQ(totals(100001)[0][3], "20");
    EXPECT_EQ(totals(100002)[0][4], "20");
    EXPECT_EQ(one("SELECT SUMMA FROM LS"), "20");
}

TEST_F(Procedures, EnDisSkidkaSwitchesTheLinesAndTheOrderFlag) {
    order(200001, 100001, 1, 1, "300001");
    line(200001, 100, 1, 10, 1);
    line(200001, 50, 2, 20, 1);
    order(200002, 100001);
    line(200002, 10, 1, 10, 1);
    // Switching off touches just this order's lines; the line of 200002 keeps its 9. The percents
    // themselves are kept, which is why switching on again gives 90 + 80 = 170 without setting
    // them anew.
    call("EN_DIS_SKIDKA", {{"KOD_ZAKAZA", 200001}, {"ENABLE_DISABLE", 0}});
    EXPECT_EQ(rows("SELECT KOD_ZAKAZ, ENABLE_PERCENT, MY_SUMMA FROM ZAKAZ_STR ORDER BY KOD"),
              (Rows{{"200001", "0", "100"}, {"200001", "0", "100"}, {"200002", "1", "9"}}));
    EXPECT_EQ(rows("SELECT FLAG_SKIDKA, SUMMA, NEW_SUMMA FROM ZAKAZ WHERE KOD = 200001"), (Rows{{"0", "200", "200"}}));
    call("EN_DIS_SKIDKA", {{"KOD_ZAKAZA", 200001}, {"ENABLE_DISABLE", 1}});
    EXPECT_EQ(rows("SELECT FLAG_SKIDKA, SUMMA, NEW_SUMMA FROM ZAKAZ WHERE KOD = 200001"), (Rows{{"1", "200", "170"}}));
}

TEST_F(Procedures, ToLsRecordsTheAccountAndDiscountsTheLines) {
    // Dishes capping the discount at 5 % and at 50 %.
    exec("INSERT INTO MENU_STR (KOD, NAME, CENA, MAX_PERCENT) VALUES (400001, 'Суп', 100, 5)");
    exec("INSERT INTO MENU_STR (KOD, NAME, CENA, MAX_PERCENT) VALUES (400002, 'Чай', 10, 50)");
    // The two account types differ in the dish's cap. With 1 the cap applies: 100 less 5 % is 95,
    // 20 less 10 % is 18, and 1 less 10 % is 0.9, in all 113.9. With 2 the full 10 % holds for the
    // first dish too: 90 + 18 + 0.9 = 108.9. The line without a dish has no cap to meet and gets
    // 10 % either way.
    for (int tip : {1, 2}) {
        SCOPED_TRACE(tip);
        // The order is made again under the same key for each type, so the lines and the order of
        // the previous round must go first.
        exec("DELETE FROM ZAKAZ_STR");
        exec("DELETE FROM ZAKAZ");
        order(200001, 100001);
        line(200001, 100, 1, 0, 0, "400001");
        line(200001, 10, 2, 0, 0, "400002");
        line(200001, 1, 1, 0, 0, "NULL");  // a dish no longer in any menu
        call("TO_LS", {{"KOD_LS", 300001}, {"KOD_ZAKAZA", 200001}, {"TIP_LS", tip}, {"PERCENT", 10}});
        EXPECT_EQ(rows("SELECT KOD_LS, TIP_LS, PERCENT, FLAG_SKIDKA, SUMMA, NEW_SUMMA FROM ZAKAZ"),
                  (Rows{{"300001", std::to_string(tip), "10", "1", "121", tip == 1 ? "113.9" : "108.9"}}));
        EXPECT_EQ(rows("SELECT PERCENT, ENABLE_PERCENT FROM ZAKAZ_STR ORDER BY KOD"),
                  (Rows{{tip == 1 ? "5" : "10", "1"}, {"10", "1"}, {"10", "1"}}));
    }
}

TEST_F(Procedures, DelLsDeletesTheAccountRowOnly) {
    exec("INSERT INTO LS (KOD, FIO) VALUES (300001, 'A')");
    exec("INSERT INTO LS (KOD, FIO) VALUES (300002, 'B')");
    order(200001, 100001, 3, 1, "300001");
    call("DEL_LS", {{"KOD_LS", 300001}});
    EXPECT_EQ(rows("SELECT KOD FROM LS"), (Rows{{"300002"}}));
    // The order keeps the key of the deleted account, so code that reads an order must expect a
    // KOD_LS without a row in LS.
    EXPECT_EQ(rows("SELECT KOD_LS FROM ZAKAZ"), (Rows{{"300001"}}));
}

class MenuProcedures : public Procedures {
protected:
    // Two lists, each with two groups of two dishes, every dish limited.
    void SetUp() override {
        // Keys are built from digits, so that they show where a row belongs: list 1 is 10, its
        // groups are 110 and 120, and the dishes of group 110 are 111 and 112. List 2 follows with
        // 20, 210, 220 and 211 to 222.
        for (int list : {1, 2}) {
            const std::string l = std::to_string(list);
            exec("INSERT INTO SPISOK_MENU (KOD, NAME_MENU, STATUS) VALUES (" + l + "0, 'list " + l + "', 1)");
            for (int group : {1, 2}) {
                const std::string g = l + std::to_string(group);
                exec("INSERT INTO MENU_GROUP (KOD, KOD_SPISOK_MENU, NAME_GROUP, STATUS) VALUES (" + g + "0, " + l +
                     "0, 'g', '1')");
                for (int dish : {1, 2})
                    exec("INSERT INTO MENU_STR (KOD, KOD_MENU, KOD_MENU_GROUP, NAME, STATUS, LIMIT) VALUES (" + g +
                         std::to_string(dish) + ", " + l + "0, " + g + "0, 'd', '1', 3)");
            }
        }
    }
    Rows groups() { return rows("SELECT KOD, STATUS FROM MENU_GROUP ORDER BY KOD"); }
    Rows dishes() { return rows("SELECT KOD, STATUS, LIMIT FROM MENU_STR ORDER BY KOD"); }
    // For the procedures whose second parameter is the one-character MYSTATUS, which call cannot
    // pass. The name of the key parameter differs between them and is therefore an argument.
    void run_status(const std::string& proc, const std::string& keyName, std::int64_t key, const char* status) {
        db::Transaction tr(t_.db());
        tr.StartTransaction();
        db::StoredProc p(t_.db(), tr);
        p.StoredProcName = proc;
        p.ParamByName(keyName).AsInt64(key);
        p.ParamByName("MYSTATUS").AsString(status);
        p.ExecProc();
        tr.Commit();
    }
};

TEST_F(MenuProcedures, DeletingAListOrAGroupTakesItsDishes) {
    // The group goes first, then the whole list, so the second call meets a list that has already
    // lost a group. The rows of list 2 must survive both.
    call("DEL_MENUGROUP_RECORD", {{"KODGROUP", 120}});
    EXPECT_EQ(groups(), (Rows{{"110", "1"}, {"210", "1"}, {"220", "1"}}));
    EXPECT_EQ(rows("SELECT KOD FROM MENU_STR ORDER BY KOD"), (Rows{{"111"}, {"112"}, {"211"}, {"212"}, {"221"}, {"222"}}));
    call("DEL_MENUSPIS_RECORD", {{"KODSPISOK", 10}});
    EXPECT_EQ(rows("SELECT KOD FROM SPISOK_MENU"), (Rows{{"20"}}));
    EXPECT_EQ(groups(), (Rows{{"210", "1"}, {"220", "1"}}));
    EXPECT_EQ(rows("SELECT KOD FROM MENU_STR ORDER BY KOD"), (Rows{{"211"}, {"212"}, {"221"}, {"222"}}));
}

TEST_F(MenuProcedures, LimitsAndOpenClosedStates) {
    // The limit is cleared to NULL, not to 0, and only in list 20; the dishes of list 10 keep
    // their 3. Closing group 110 changes the group and its two dishes but leaves its neighbour 120
    // open.
    call("DELLIMIT", {{"KODSPISOK", 20}});
    run_status("OPEN_CLOSE_GROUP", "KODGROUP", 110, "0");
    EXPECT_EQ(groups(), (Rows{{"110", "0"}, {"120", "1"}, {"210", "1"}, {"220", "1"}}));
    EXPECT_EQ(dishes(), (Rows{{"111", "0", "3"}, {"112", "0", "3"}, {"121", "1", "3"}, {"122", "1", "3"},
                              {"211", "1", kNull}, {"212", "1", kNull}, {"221", "1", kNull}, {"222", "1", kNull}}));
    run_status("OPEN_CLOSE_ALL", "KODSPISOK", 20, "0");
    // List 10 is opened as a whole, which also reopens group 110, closed above. Each list has four
    // dishes, hence four of either status.
    run_status("OPEN_CLOSE_ALL", "KODSPISOK", 10, "1");
    EXPECT_EQ(groups(), (Rows{{"110", "1"}, {"120", "1"}, {"210", "0"}, {"220", "0"}}));
    EXPECT_EQ(rows("SELECT STATUS, COUNT(*) FROM MENU_STR GROUP BY STATUS ORDER BY STATUS"), (Rows{{"0", "4"}, {"1", "4"}}));
}

TEST_F(MenuProcedures, AddZakazStrCompletesALineFromTheOpenShiftsMenu) {
    // The same outside code 777 is given to one dish in each list. Only the menu of the open shift
    // can decide between them: the closed shift uses list 10 and the open one list 20, so dish 211
    // must be chosen, with 211 x 2 = 422 as the sum.
    exec("UPDATE MENU_STR SET KOD_BLUDO_MEROV_PROGRAM = 777, NAME = 'Борщ ' || KOD, CENA = KOD WHERE KOD IN (111, 211)");
    exec("UPDATE MENU_GROUP SET KOD_PARTNER_MEROV_PROGRAM = 9, NAME_PARTNER_MEROV_PROGRAM = 'Кухня', NAME_GROUP = 'Супы'"
         " WHERE KOD = 210");
    shift(100001, 11);
    exec("UPDATE SMENA SET KOD_MENU = 10 WHERE KOD = 100001");
    shift(100002, 1);
    exec("UPDATE SMENA SET KOD_MENU = 20 WHERE KOD = 100002");
    exec("INSERT INTO ZAKAZ_STR (KOD, KOD_ZAKAZ, KOD_BLUDO_MEROV, KOLVO) VALUES (1, 5, 777, 2)");
    exec("INSERT INTO ZAKAZ_STR (KOD, KOD_ZAKAZ, KOD_BLUDO_MEROV, KOLVO) VALUES (2, 5, 778, 2)");
    call("ADD_ZAKAZ_STR", {{"KOD", 1}});
    // Code 778 is in no menu. The line must be left as it was, without an error, and its SUMMA
    // stays NULL because it has no price.
    call("ADD_ZAKAZ_STR", {{"KOD", 2}});
    EXPECT_EQ(rows("SELECT KOD_BLUDO, NAME_BLUDO, CENA, KOD_GROUP, NAME_GROUP, KOD_PARTNER, NAME_PARTNER, STATUS,"
                   " PERCENT, SUMMA FROM ZAKAZ_STR ORDER BY KOD"),
              (Rows{{"211", "Борщ 211", "211", "210", "Супы", "9", "Кухня", "1", "0", "422"},
                    {kNull, kNull, kNull, kNull, kNull, kNull, kNull, kNull, kNull, kNull}}));
}

TEST_F(Procedures, MyDateTimeReturnsTheServerTimeWithoutAFetch) {
    db::Transaction tr(t_.db());
    tr.Params = {"read", "read_committed", "rec_version", "nowait"};
    db::StoredProc p(t_.db(), tr);
    p.StoredProcName = "MYDATETIME";
    // The output parameter is read straight after ExecProc, with no query opened on the procedure.
    // No StartTransaction is called here, unlike in the other tests.
    p.ExecProc();
    db::Query q(t_.db(), tr);
    q.SQL = {"SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE"};
    q.Open();
    const double server = q.Fields(0).AsDateTime().days;
    // Times are counted in days, so 5.0 / 86400 allows a difference of five seconds between the
    // procedure and the query that follows it.
    EXPECT_NEAR(p.FieldByName("MYTIME").AsDateTime().days, server, 5.0 / 86400);
}

}  // namespace
