// The generic record writer and the audit log: the statements they build,
// what reaches the database, and the write convention around them.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Unit_Main.h"
#include "platform/ui/headless.h"
#include "platform/db/db.h"
#include "platform/text/codepage.h"
#include "platform/text/datetime.h"
#include "tests/support/temp_database.h"

namespace {

// Sets the name and the type code and no value, which is enough for the statement texts. Tests
// that write to the database fill the member that fits the type afterwards, such as StrValue or
// FloatValue.
R_Field field(std::string name, std::int32_t type) {
    R_Field f;
    f.Name = std::move(name);
    f.FieldType = type;
    return f;
}

// Count follows from the list, so a test that needs a Count at odds with the filled fields changes
// it afterwards. The key matters to updates, which name it in their WHERE; an insert gets a new
// key, so the default 0 does for it.
R_Record record(std::string table, std::vector<R_Field> fields, std::int64_t kod = 0) {
    R_Record r;
    r.TableName = std::move(table);
    r.KOD = kod;
    r.Count = static_cast<std::int32_t>(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) r.Fields[i] = std::move(fields[i]);
    return r;
}

using Lines = std::vector<std::string>;

// --- statement texts ---------------------------------------------------------

struct StatementCase {
    // One record yields both texts, compared line by line: a line broken at another place fails
    // even if the SQL means the same.
    const char* what;
    R_Record rec;
    Lines insert;
    Lines update;
};

std::vector<StatementCase> statement_cases() {
    std::vector<StatementCase> cases;
    // The key is 2^32 + 5, so a cut to 32 bits would show as 5 in the WHERE. The insert passes its
    // key as :PKOD, while the update writes the digits into the text. The kFieldNull column gets
    // the word NULL and no parameter, so there is nothing to bind for it.
    cases.push_back({"every type once, the last one NULL",
                     record("ZAKAZ",
                            {field("INFO_ZAKAZ", kFieldString), field("KOD_SMENA", kFieldInteger),
                             field("SUMMA", kFieldFloat), field("DATE_OPEN", kFieldDate),
                             field("TIME_OPEN", kFieldTime), field("NAME_NACENKA", kFieldNull)},
                            4294967301LL),
                     {"INSERT INTO ZAKAZ (KOD,", "  INFO_ZAKAZ,", "  KOD_SMENA,", "  SUMMA,", "  DATE_OPEN,",
                      "  TIME_OPEN,", "  NAME_NACENKA)", "VALUES (:PKOD,", "  :PINFO_ZAKAZ,", "  :PKOD_SMENA,",
                      "  :PSUMMA,", "  :PDATE_OPEN,", "  :PTIME_OPEN,", "  NULL)"},
                     {"UPDATE ZAKAZ SET", "  INFO_ZAKAZ = :PINFO_ZAKAZ,", "  KOD_SMENA = :PKOD_SMENA,",
                      "  SUMMA = :PSUMMA,", "  DATE_OPEN = :PDATE_OPEN,", "  TIME_OPEN = :PTIME_OPEN,",
                      "  NAME_NACENKA = NULL", "WHERE KOD = 4294967301"}});
    // Type 7 stands in the middle of the list here, which shows that a literal NULL does not
    // disturb the commas or the parameters around it.
    cases.push_back({"seven fields, the fifth of type 7",
                     record("MENU_STR",
                            {field("NAME", 1), field("VIHOD", 1), field("CENA", 3), field("MAX_PERCENT", 2),
                             field("LIMIT", 7), field("STATUS", 1), field("SECTION", 2)},
                            12),
                     {"INSERT INTO MENU_STR (KOD,", "  NAME,", "  VIHOD,", "  CENA,", "  MAX_PERCENT,", "  LIMIT,",
                      "  STATUS,", "  SECTION)", "VALUES (:PKOD,", "  :PNAME,", "  :PVIHOD,", "  :PCENA,",
                      "  :PMAX_PERCENT,", "  NULL,", "  :PSTATUS,", "  :PSECTION)"},
                     {"UPDATE MENU_STR SET", "  NAME = :PNAME,", "  VIHOD = :PVIHOD,", "  CENA = :PCENA,",
                      "  MAX_PERCENT = :PMAX_PERCENT,", "  LIMIT = NULL,", "  STATUS = :PSTATUS,",
                      "  SECTION = :PSECTION", "WHERE KOD = 12"}});
    // With a single field the first line of the list is also the last: it closes the bracket, or
    // ends the SET, without a comma. The negative key keeps its sign in the WHERE.
    cases.push_back({"one field; entries beyond Count are ignored",
                     [] {
                         R_Record r = record("LS", {field("FIO", 1), field("JUNK", 1)}, -3);
                         // Lowered after record() has set it to 2, so that the second entry is
                         // filled but not counted.
                         r.Count = 1;
                         return r;
                     }(),
                     {"INSERT INTO LS (KOD,", "  FIO)", "VALUES (:PKOD,", "  :PFIO)"},
                     {"UPDATE LS SET", "  FIO = :PFIO", "WHERE KOD = -3"}});
    return cases;
}

TEST(RecordStatements, TextsAsTheDatabaseReceivesThem) {
    for (const StatementCase& c : statement_cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(InsertRecordSQL(c.rec), c.insert);
        EXPECT_EQ(UpdateRecordSQL(c.rec), c.update);
    }
}

// Values travel as parameters, but table and column names become part of the statement's text, so
// the builders have to check the names themselves. Both must refuse the same records.
TEST(RecordStatements, RecordsThatCannotMakeAStatementAreRefused) {
    struct Bad {
        const char* what;
        R_Record rec;
    };
    // The column "FIO = 1, SUMMA" shows why: placed unchecked into an UPDATE it would read as two
    // assignments. In the case of 61 fields just one is filled, so the refusal has to come from
    // Count before the entries are read.
    std::vector<Bad> bad = {
        {"no field", record("LS", {})},
        {"61 fields", [] { R_Record r = record("LS", {field("FIO", 1)}); r.Count = 61; return r; }()},
        {"blank in a column", record("LS", {field("FIO = 1, SUMMA", 1)})},
        {"quote in the table", record("LS'", {field("FIO", 1)})},
        {"empty table", record("", {field("FIO", 1)})},
        {"column of digits", record("LS", {field("1A", 1)})},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        EXPECT_THROW(InsertRecordSQL(b.rec), db::Error);
        EXPECT_THROW(UpdateRecordSQL(b.rec), db::Error);
    }
}

// --- against the database -------------------------------------------------------

// The data module's objects as the writer sees them.
class WriterTest : public ::testing::Test {
protected:
    // Both transactions belong to one attachment, and both queries run in the write transaction,
    // so a record and its audit line are committed or rolled back together.
    WriterTest()
        : read_(t_.db()), write_(t_.db()), qwrite1_(t_.db(), write_), qwritelog_(t_.db(), write_) {
        // The reading side sees what others have committed and gets an error at once, instead of
        // waiting, when it meets a lock.
        read_.Params = {"read_committed", "rec_version", "nowait"};
        // In Firebird "consistency" locks tables as a whole: others may read a table this
        // transaction has written, but not write to it until it ends.
        write_.Params = {"write", "consistency"};
        // The read transaction is open from the start; the write transaction is left closed,
        // because StartWrite opens it for an action.
        read_.StartTransaction();
        // The writer gets addresses, not values, so a test that sets user_kod_ or user_fio_ later
        // still finds them in its audit line.
        main_.Writer = {&read_, &write_, &qwrite1_, &qwritelog_, &user_kod_, &user_fio_};
    }

    // Reads through a second attachment, made at first use. It shows what has been committed,
    // while a query inside the write transaction would also see unfinished work.
    test::Rows other(const std::string& sql) {
        if (!other_) other_ = t_.attach();
        return test::TempDatabase::rows(*other_, sql);
    }
    // A definition committed by the other attachment.
    void define(const std::string& sql) {
        if (!other_) other_ = t_.attach();
        db::Transaction ddl(*other_);
        db::Query d(*other_, ddl);
        d.SQL = {sql};
        d.ExecSQL();
        // Firebird carries out a change of definition at commit, so the index is not switched
        // before this line.
        ddl.Commit();
    }

    // Members are built in this order and destroyed in reverse. The database comes first because
    // the transactions and queries take it in their constructors and must be gone before it.
    test::TempDatabase t_;
    db::Transaction read_, write_;
    db::Query qwrite1_, qwritelog_;
    std::int64_t user_kod_ = 0;
    std::string user_fio_;
    // The main window is a window: it needs a running application.
    ui::HeadlessHost host_;
    ui::Application app_{host_};
    // Declared after the transactions and queries its Writer points to, so it is destroyed before
    // them.
    TForm_Main main_;
    std::unique_ptr<db::Database> other_;
};

TEST_F(WriterTest, InsertWritesEveryFieldTypeAndReturnsTheNewKey) {
    R_Record r = record("ZAKAZ", {field("INFO_ZAKAZ", kFieldString), field("KOD_SMENA", kFieldInteger),
                                  field("SUMMA", kFieldFloat), field("DATE_OPEN", kFieldDate),
                                  field("TIME_OPEN", kFieldTime), field("NAME_NACENKA", kFieldNull),
                                  field("KOD_MENU", 0)});
    r.Fields[0].StrValue = "Столик №5 «у окна»";
    // Above the 32-bit range, so a value cut on its way to the parameter would come back as
    // another number.
    r.Fields[1].IntValue = 9000000000LL;
    r.Fields[2].FloatValue = 1234.56;
    r.Fields[3].DateValue = text::encode_date(2024, 2, 29);
    // The date part is 30.12.1899, day zero of the Delphi date count, which leaves a plain time of
    // day.
    r.Fields[4].TimeValue = text::encode({1899, 12, 30, 13, 45, 30});
    r.Fields[5].StrValue = "ignored";
    r.Fields[6].IntValue = 77;  // code 0: its parameter stays unbound, NULL

    core::writer::StartWrite(write_);
    // A step of 0 reads the generator without moving it. The insert should take the very next
    // value, hence before + 1 below.
    const std::int64_t before = std::stoll(t_.rows("SELECT GEN_ID(MY_GEN, 0) FROM RDB$DATABASE")[0][0]);
    const std::int64_t key = main_.InsertRecord(r);
    EXPECT_EQ(key, before + 1);
    // InsertRecord leaves the transaction open, so the test commits here before it reads the row
    // back.
    write_.Commit();

    // STATUS is not among the record's fields; its 1 is filled in by the database.
    EXPECT_EQ(t_.rows("SELECT INFO_ZAKAZ, KOD_SMENA, SUMMA, DATE_OPEN, TIME_OPEN, NAME_NACENKA, KOD_MENU, STATUS "
                      "FROM ZAKAZ WHERE KOD = " + std::to_string(key)),
              (test::Rows{{"Столик №5 «у окна»", "9000000000", "1234.56", "29.02.2024", "13:45:30", test::kNull,
                           test::kNull, "1"}}));
}

TEST_F(WriterTest, ARecordStartedAnewCarriesNothingOfItsLastWrite) {
    // The shared record's field 1 last held a password hash as stored bytes;
    // a text written there next is program text again, and no field beyond
    // the new count nor the old key reaches the insert.
    R_Record r = record("PERSON", {field("FIO", kFieldString), field("PASS", kFieldString)}, 42);
    r.Fields[1].StrValue = "\xC0\xE1\xE2";
    // Raw marks the value as stored bytes rather than program text. Left on, it would make the
    // next text written to this field be handled as bytes too.
    r.Fields[1].Raw = true;

    // The new use of the record: Start names the table and the count, then Set takes an index, a
    // column and a type and returns the field, so the value can be assigned in the same statement.
    r.Start("ZAKAZ", 2);
    r.Set(0, "KOD_SMENA", kFieldInteger).IntValue = 7;
    r.Set(1, "INFO_ZAKAZ", kFieldString).StrValue = "Стол 5";
    // Looked at before the write, so a leftover key or mark is told apart from a fault in the
    // insert itself.
    EXPECT_EQ(r.KOD, 0);
    EXPECT_FALSE(r.Fields[1].Raw);
    core::writer::StartWrite(write_);
    const std::int64_t key = main_.InsertRecord(r);
    write_.Commit();
    EXPECT_EQ(t_.rows("SELECT KOD_SMENA, INFO_ZAKAZ FROM ZAKAZ WHERE KOD = " + std::to_string(key)),
              (test::Rows{{"7", "Стол 5"}}));
}

TEST_F(WriterTest, UpdateAddressesAKeyAboveThe32BitRangeExactly) {
    // Two rows whose keys agree in their low 32 bits.
    const std::int64_t big = (std::int64_t{1} << 32) + 6;
    t_.exec("INSERT INTO LS (KOD, FIO, SUMMA) VALUES (6, 'low', 1)");
    t_.exec("INSERT INTO LS (KOD, FIO, SUMMA) VALUES (" + std::to_string(big) + ", 'high', 1)");

    R_Record r = record("LS", {field("FIO", kFieldString), field("SUMMA", kFieldFloat), field("PASPORT", kFieldNull)},
                        big);
    r.Fields[0].StrValue = "Иванов";
    r.Fields[1].FloatValue = 0.5;
    core::writer::StartWrite(write_);
    main_.UpdateRecord(r);
    write_.Commit();
    EXPECT_EQ(t_.rows("SELECT KOD, FIO, SUMMA, PASPORT FROM LS ORDER BY KOD"),
              (test::Rows{{"6", "low", "1", test::kNull}, {std::to_string(big), "Иванов", "0.5", test::kNull}}));
}

TEST_F(WriterTest, InsertTakesKeysAboveThe32BitRange) {
    // The next value is 4294967301, or 5 once cut to 32 bits, so both the returned key and the
    // stored one are checked.
    t_.exec("SET GENERATOR MY_GEN TO 4294967300");
    R_Record r = record("LS", {field("FIO", kFieldString)});
    r.Fields[0].StrValue = "A";
    core::writer::StartWrite(write_);
    EXPECT_EQ(main_.InsertRecord(r), 4294967301LL);
    write_.Commit();
    EXPECT_EQ(t_.rows("SELECT KOD FROM LS"), (test::Rows{{"4294967301"}}));
}

TEST_F(WriterTest, ActionBecomesVisibleToOthersOnlyWithItsAuditLine) {
    user_kod_ = 5000000000LL;
    user_fio_ = "Петрова А.";
    // One record serves two inserts in the same action: the values change in between, and the
    // second insert still draws a key of its own.
    R_Record r = record("SKIDKA_NAKOPL", {field("SUMMA", kFieldFloat), field("PERCENT", kFieldInteger)});

    core::writer::StartWrite(write_);
    r.Fields[0].FloatValue = 1000;
    r.Fields[1].IntValue = 3;
    const std::int64_t k1 = main_.InsertRecord(r);
    r.Fields[0].FloatValue = 5000;
    r.Fields[1].IntValue = 5;
    const std::int64_t k2 = main_.InsertRecord(r);
    EXPECT_EQ(k2, k1 + 1);

    // Both rows are written but not committed, so the other attachment must find the table empty.
    EXPECT_TRUE(other("SELECT KOD FROM SKIDKA_NAKOPL").empty());
    // WriteLog adds the audit line and commits, which ends the action. Code that still has records
    // to write must do so before this call.
    main_.WriteLog("Настройка", "Добавлены ступени накопительной скидки");
    EXPECT_FALSE(write_.InTransaction());

    EXPECT_EQ(other("SELECT KOD, SUMMA, PERCENT FROM SKIDKA_NAKOPL ORDER BY KOD"),
              (test::Rows{{std::to_string(k1), "1000", "3"}, {std::to_string(k2), "5000", "5"}}));
    // The key and the name come from user_kod_ and user_fio_ as they are at the time of the call;
    // the key is above the 32-bit range here as well.
    EXPECT_EQ(other("SELECT K_LOGIN, NAME_PERSON, ARM, TEXT FROM MY_LOG WHERE DATE_L = CURRENT_DATE"),
              (test::Rows{{"5000000000", "Петрова А.", "Настройка", "Добавлены ступени накопительной скидки"}}));
}

// Nobody has set the user, so the fixture's 0 and empty name go into the line. The name comes back
// as an empty text, not as NULL.
TEST_F(WriterTest, LogBeforeLoginNamesUserZero) {
    core::writer::StartWrite(write_);
    main_.WriteLog("Система", "Открытие программы \"Vorlanto\"");
    EXPECT_EQ(t_.rows("SELECT K_LOGIN, NAME_PERSON, ARM, TEXT FROM MY_LOG"),
              (test::Rows{{"0", "", "Система", "Открытие программы \"Vorlanto\""}}));
}

// The limits are 50 characters for the name and the area and 250 for the text. Counted in bytes,
// 250 would keep just 125 of these two-byte letters.
TEST_F(WriterTest, LogCutsLongTextsToTheirColumnsInCharacters) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "Абвгдежзий";  // 300 characters, 600 bytes of UTF-8
    user_fio_ = std::string(60, 'F');
    // Seven Cyrillic letters and 60 dashes make 67 characters in 74 bytes; the cut at 50
    // characters keeps the letters and 43 dashes.
    const std::string area = "Область" + std::string(60, '-');
    core::writer::StartWrite(write_);
    main_.WriteLog(area, text);
    EXPECT_EQ(t_.rows("SELECT NAME_PERSON, ARM, TEXT FROM MY_LOG"),
              (test::Rows{{std::string(50, 'F'), text::utf8_prefix(area, 50), text::utf8_prefix(text, 250)}}));
}

// Whatever a text holds, its audit line is one row of plain text: each
// control character (an escape sequence's ESC, a line break, a tab), each
// character CP1251 lacks and each broken UTF-8 byte is one "?", in the
// person's name, the area and the text alike.
TEST_F(WriterTest, LogLinesHoldNoControlCharacterAndNothingTheCodePageLacks) {
    // The number of question marks follows characters, not bytes: the four bytes of the emoji give
    // one, the two bytes of the C1 control give one, while CR and LF are two characters and give
    // two. The C1 literal is split in two because the 2 after it would otherwise be read as part
    // of the hex escape.
    const struct {
        const char *what, *text, *stored;
    } cases[] = {
        {"an escape sequence", "сбой \x1b[31mпорта\x1b[0m", "сбой ?[31mпорта?[0m"},
        {"line breaks and a tab", "строка 1\r\nстрока 2\tконец", "строка 1??строка 2?конец"},
        {"C1 and DEL", "a\xC2\x9B" "2Jb\x7F", "a?2Jb?"},
        {"an emoji", "emoji \xF0\x9F\x98\x80", "emoji ?"},
        {"a broken byte", "x\xFFy", "x?y"},
        {"plain Russian with its signs", "Заказ № 5 «Стол» — ёж", "Заказ № 5 «Стол» — ёж"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // WriteLog commits, so the line of the previous case is still there; without this the
        // query would return several rows.
        t_.exec("DELETE FROM MY_LOG");
        user_fio_ = std::string("Петрова\nА.");
        core::writer::StartWrite(write_);
        main_.WriteLog(std::string("Смена\x1b"), c.text);
        EXPECT_EQ(t_.rows("SELECT NAME_PERSON, ARM, TEXT FROM MY_LOG"),
                  (test::Rows{{"Петрова?А.", "Смена?", c.stored}}));
    }
}

// A failing write rolls the whole action back at once: nothing of it stays
// open, and no other attachment ever sees any of it.
TEST_F(WriterTest, FailedWriteLeavesNothing) {
    // The failing call is handed main_ and runs inside an action that has already written a good
    // record.
    struct Failure {
        const char* what;
        std::function<void(TForm_Main&)> fail;
    };
    // The first two fail in the database. The third is refused while the statement is being built,
    // and it must end the transaction just the same.
    const std::vector<Failure> failures = {
        {"insert into an unknown column",
         [](TForm_Main& m) { m.InsertRecord(record("LS", {field("NO_SUCH_COLUMN", kFieldString)})); }},
        {"update of an unknown table",
         [](TForm_Main& m) { m.UpdateRecord(record("NO_SUCH_TABLE", {field("FIO", kFieldString)}, 1)); }},
        {"a record the writer refuses", [](TForm_Main& m) { m.InsertRecord(record("LS", {})); }},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        core::writer::StartWrite(write_);
        R_Record r = record("LS", {field("FIO", kFieldString)});
        r.Fields[0].StrValue = "записан до ошибки";
        // This insert succeeds, so there is real work to undo when the next call fails.
        main_.InsertRecord(r);
        EXPECT_THROW(f.fail(main_), std::exception);
        // The writer has rolled back before the exception arrives, so a caller that catches it has
        // no transaction left to close.
        EXPECT_FALSE(write_.InTransaction());
        EXPECT_TRUE(other("SELECT KOD FROM LS").empty());
        EXPECT_TRUE(other("SELECT KOD FROM MY_LOG").empty());
    }
    // The next action runs normally.
    core::writer::StartWrite(write_);
    R_Record r = record("LS", {field("FIO", kFieldString)});
    r.Fields[0].StrValue = "после";
    main_.InsertRecord(r);
    // The log has to work as well after the three failures, and its commit makes the new row
    // visible to the other attachment.
    main_.WriteLog("Лицевые счета", "ok");
    EXPECT_EQ(other("SELECT FIO FROM LS"), (test::Rows{{"после"}}));
}

TEST_F(WriterTest, StartWriteDiscardsTheUnfinishedWorkOfAnEarlierAction) {
    core::writer::StartWrite(write_);
    R_Record r = record("LS", {field("FIO", kFieldString)});
    r.Fields[0].StrValue = "брошено";
    main_.InsertRecord(r);
    // The first action is still open here. StartWrite rolls it back instead of joining it, or the
    // commit in WriteLog would store the abandoned row along with the new one.
    core::writer::StartWrite(write_);
    r.Fields[0].StrValue = "записано";
    main_.InsertRecord(r);
    main_.WriteLog("Лицевые счета", "x");
    EXPECT_EQ(other("SELECT FIO FROM LS"), (test::Rows{{"записано"}}));
}

// A procedure of the unit that meets an index another attachment made
// inactive fails on this attachment however often it is prepared: the unit
// runs once more on a new attachment, where nothing of it was committed.
TEST_F(WriterTest, AUnitOutdatedByAnotherAttachmentsIndexWorkRunsOnceMoreIfNothingOfItIsDurable) {
    // The last argument makes AttachmentOutdated() true, the property by which the unit is run
    // again and which the catch below checks.
    const db::Error outdated("устарело", 0, 0, false, {}, true);
    struct Case {
        const char* what;
        bool commitFirst;     // the body commits its audit line before the procedure
        bool alwaysOutdated;  // the body fails so on every attachment
        // The first case runs twice and leaves one row, since the first run was rolled back. In
        // the second the row is already committed with its audit line, and another run would store
        // it twice, so it stays at one run. In the third both runs fail before they commit,
        // leaving two runs and no row.
        int runs, rows;
        bool fails;
    } cases[] = {
        {"nothing committed: once more, on a new attachment", false, false, 2, 1, false},
        {"its audit line committed first: to the caller", true, false, 1, 1, true},
        {"outdated again: to the caller after the second run", false, true, 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t_.exec("DELETE FROM LS");
        // The procedure compiled on this attachment with the index active.
        auto totals = [&] { core::writer::Statement(main_.Writer, {"EXECUTE PROCEDURE UPDATE_ACTIVE_SMENA (1)"}).ExecSQL(); };
        // Run once while the index is active, so the attachment holds the compiled procedure
        // before the other one switches the index off.
        core::writer::RunWriteUnit(write_, totals);
        define("ALTER INDEX ZAKAZ_KOD_SMENA INACTIVE");
        int runs = 0;
        // The whole body is repeated on a second run, including the insert, so runs counts the
        // attempts and the row count shows what lasted.
        auto unit = [&] {
            ++runs;
            R_Record r = record("LS", {field("FIO", kFieldString)});
            r.Fields[0].StrValue = "в единице";
            main_.InsertRecord(r);
            if (c.commitFirst) main_.WriteLog("Лицевые счета", "x");
            // Thrown in place of the procedure call, so the failure does not depend on the
            // attachment and the second run meets it too.
            if (c.alwaysOutdated) throw outdated;
            totals();
            main_.WriteLog("Лицевые счета", "y");
        };
        try {
            core::writer::RunWriteUnit(write_, unit);
            // Reached when the unit returned normally, which a case marked as failing must not do.
            EXPECT_FALSE(c.fails);
        } catch (const db::Error& e) {
            EXPECT_TRUE(c.fails) << e.what();
            EXPECT_TRUE(e.AttachmentOutdated()) << e.what();
        }
        EXPECT_EQ(runs, c.runs);
        // Counted from the other attachment, so the number is of committed rows.
        EXPECT_EQ(other("SELECT COUNT(*) FROM LS"), (test::Rows{{std::to_string(c.rows)}}));
        EXPECT_FALSE(write_.InTransaction());
        // Restored before the attachment is closed and opened again, so the next case starts with
        // a procedure compiled while the index is active.
        define("ALTER INDEX ZAKAZ_KOD_SMENA ACTIVE");
        // Each case on an attachment that compiles the procedure with the index.
        t_.db().Close();
        t_.db().Open();
        // Closing the attachment ended the read transaction, and the fixture's constructor started
        // it just once, so it has to be started again here.
        read_.StartTransaction();
    }
}

// A unit that ran on an attachment made again while the index was inactive
// starts, once the index is active again, on an attachment made once more,
// whose procedures read by the index.
TEST_F(WriterTest, AUnitStartsOnAnAttachmentThatCaughtUpWithAnIndexActiveAgain) {
    std::int64_t connection = 0;
    // Notes the number of the attachment before it runs the procedure. If the procedure fails and
    // the unit is repeated, the second run overwrites the number, so connection ends up naming the
    // attachment on which the unit succeeded.
    auto totals = [&] {
        db::Query& q = core::writer::Statement(main_.Writer, {"SELECT CURRENT_CONNECTION AS C FROM RDB$DATABASE"});
        q.Open();
        connection = q.FieldByName("C").AsInt64();
        q.Close();
        core::writer::Statement(main_.Writer, {"EXECUTE PROCEDURE UPDATE_ACTIVE_SMENA (1)"}).ExecSQL();
    };
    core::writer::RunWriteUnit(write_, totals);
    const std::int64_t first = connection;
    define("ALTER INDEX ZAKAZ_KOD_SMENA INACTIVE");
    // The compiled procedure meets the inactive index, so the unit moves to a new attachment, and
    // the changed number is the sign of it.
    core::writer::RunWriteUnit(write_, totals);
    const std::int64_t remade = connection;
    EXPECT_NE(remade, first);
    define("ALTER INDEX ZAKAZ_KOD_SMENA ACTIVE");
    t_.db().KeptStatementLife = std::chrono::seconds(0);
    core::writer::RunWriteUnit(write_, totals);
    // Compared with the attachment made while the index was off, not with the first: one more
    // change is needed now that the index is active again.
    EXPECT_NE(connection, remade);
    const std::int64_t caughtUp = connection;
    // With no further index work in between, the unit must stay where it is; a new attachment here
    // would mean that units keep reconnecting.
    core::writer::RunWriteUnit(write_, totals);
    EXPECT_EQ(connection, caughtUp) << "made again once";
}

}  // namespace
