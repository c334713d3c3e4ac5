// The rows a new database starts with, and the tool that creates one.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/schema/schema.h"
#include "platform/db/db.h"
#include "tests/support/temp_database.h"

namespace {

using test::kNull;
using test::Rows;

const std::string kCrLf = "\r\n";

// The whole result is compared, so an extra row fails the test as surely as a missing one. A
// change to the seeded rows must be repeated here.
TEST(SchemaSeed, VersionAndSettingsRows) {
    test::TempDatabase t;
    EXPECT_EQ(t.rows("SELECT NUMBER_VER, NAME_VER FROM MY_VERSION ORDER BY NUMBER_VER DESC"),
              (Rows{{"59", "5.7.10 Retail"}}));

    // Every setting row that writers only update, and every row the upgrade
    // would have inserted, exists exactly once.
    const Rows expected = {
        {"ALLOW_NEW_LS", "0", kNull},
        {"DAYS", "60", kNull},
        {"DELSMENA_2", "0", kNull},
        {"DisMenuHead", kNull, kNull},
        {"DisMenuTab", kNull,
         "Наименование                                                                                Выход          Цена"},
        {"DisMenuTail", kNull, kNull},
        {"DisZakHead", kNull, kNull},
        {"DisZakItog", kNull, "ИТОГО:"},
        {"DisZakNac", kNull, "Наценка:"},
        {"DisZakSkid", kNull, "Скидка:"},
        {"DisZakTab", kNull, "N   Наименование                                 К-во     Цена       Сумма"},
        {"DisZakTabE", "1", kNull},
        {"DisZakTail", kNull, kNull},
        {"EDIT_SUMM", "0", kNull},
        {"LS_ONLY_CARD", "0", kNull},
        {"MY_ZAKAZ", "1", kNull},
        {"NAME_CLIENT", "0", kNull},
        {"NAME_KOP", kNull, "коп."},
        {"NAME_RUB", kNull, "руб."},
        {"NUMBER_COPY", "0", kNull},
        {"NUMBER_ZAKAZ", "0", kNull},
        {"N_TRACK", "2", kNull},
        {"ONLY_MEROV", "0", kNull},
        {"PERIOD", "0", kNull},
        {"PRINT_CLOSE_ZAKAZ", "0", kNull},
        {"PRINT_PARTNER", "0", kNull},
        {"ROD", "0", kNull},
        {"SIMPLY_ZAK", "0", kNull},
        {"SMENA_CLOSE", "0", kNull},
        {"USE_CARD", "0", kNull},
        {"USE_CARD_LS", "0", kNull},
        {"del_str_ns", "0", kNull},
        {"my_language", "0", kNull},
        {"nacenka", "0", " Без наценки"},
        {"print_del_str", "0", kNull},
        {"timealarm", "5", kNull},
    };
    // Sorting by raw bytes keeps the order independent of the column's collation. Capitals come
    // before the underscore, and that before small letters: DELSMENA_2 precedes DisMenuHead
    // because E is 0x45 and i is 0x69, NUMBER_ZAKAZ precedes N_TRACK, and del_str_ns follows
    // USE_CARD_LS. A new row in the expected list has to go where this order puts it.
    EXPECT_EQ(t.rows("SELECT NAME_PARAM, INTEGER_PARAM, STRING_PARAM FROM MY_PARAM"
                     " ORDER BY CAST(NAME_PARAM AS VARCHAR(20) CHARACTER SET OCTETS)"),
              expected);

    // Memo lines are separated by CR LF; the business name and addresses are
    // placeholders of our own.
    const std::string name = "Название предприятия";
    // Blank lines and leading spaces count in the comparison: the three line breaks after the name
    // in DisMenuHead leave two empty lines above the heading.
    EXPECT_EQ(t.rows("SELECT NAME_PARAM, MEMO_PARAM FROM MY_PARAM WHERE MEMO_PARAM IS NOT NULL ORDER BY 1"),
              (Rows{{"DisMenuHead", name + kCrLf + kCrLf + kCrLf +
                                        "                                                              М Е Н Ю"},
                    {"DisMenuTail", kCrLf + "                                                     Приятного аппетита" +
                                        kCrLf + kCrLf + "телефон администрации: Х-ХХХ-ХХХ" + kCrLf + "www.example.ru" +
                                        kCrLf + "info@example.ru"},
                    {"DisZakHead", name},
                    {"DisZakTail", "                            = С П А С И Б О =" + kCrLf + "www.example.ru" + kCrLf +
                                       "телефон администрации: X-XXX-XXX"},
                    {"NAME_CLIENT", ""}}));
}

TEST(SchemaSeed, TemplateListsWithoutTemplatesAndNoStaff) {
    test::TempDatabase t;
    EXPECT_EQ(t.rows("SELECT KOD_SPISOK, NAME_SPISOK FROM PRINT_SPISOK ORDER BY KOD_SPISOK"),
              (Rows{{"1", "Печать меню"},
                    {"2", "Печать заказа со скидкой"},
                    {"3", "Печать заказа без скидки"},
                    {"4", "Статистика лицевых счетов"},
                    {"5", "Итоги смен"},
                    {"6", "Печать секций"}}));
    // COUNT(*) gives one row even for an empty table, so the expected result is a single "0" and
    // not an empty list. The table name is streamed because the loop shares one assertion.
    for (const char* table : {"PERSON", "SMENA", "ZAKAZ", "ZAKAZ_STR", "SPISOK_MENU", "MENU_GROUP", "MENU_STR",
                              "MY_LOG", "SKIDKA_NAKOPL", "LS", "ACTIONS_TURN", "PRINT_FORMS", "PRINT_VARIABLES"})
        EXPECT_EQ(t.rows(std::string("SELECT COUNT(*) FROM ") + table), (Rows{{"0"}})) << table;
}

TEST(SchemaSeed, StatementsSplitAsWritten) {
    // Every CREATE PROCEDURE and CREATE TRIGGER body arrives whole.
    int procedures = 0, triggers = 0;
    for (const std::string& s : core::schema::Statements(core::schema::SchemaSql())) {
        if (s.find("CREATE PROCEDURE") != std::string::npos) {
            ++procedures;
            // The index of the last non-blank character, less 2, starts the final three
            // characters: with the D at index 40, substr(38, 3) reads "END". A body cut at an
            // inner semicolon would still be counted once as a procedure, but would fail here.
            EXPECT_EQ(s.substr(s.find_last_not_of(" \r\n\t") - 2, 3), "END") << s;
        }
        if (s.find("CREATE TRIGGER") != std::string::npos) ++triggers;
    }
    // The totals catch a statement lost or merged with another of its kind; they must change
    // whenever the schema gains or loses a procedure or trigger.
    EXPECT_EQ(procedures, 19);
    EXPECT_EQ(triggers, 15);
}

// --- vorlanto-mkdb ---------------------------------------------------------------

class Mkdb : public ::testing::Test {
protected:
    // The process id keeps test processes running side by side apart. Tests within one process get
    // the same folder name, so each relies on TearDown having emptied it.
    void SetUp() override {
        const char* base = std::getenv("VORLANTO_TEST_TMP");
        dir_ = std::filesystem::path(base ? base : "/tmp") / ("mkdb-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Returns the tool's exit code, and fills out, if given, with its stdout and stderr together.
    // The arguments reach the shell unquoted, so one string can carry several of them, but a path
    // in it must hold no spaces. Since cd runs first, a relative VORLANTO_MKDB would be looked up
    // from dir_.
    int run(const std::string& args, std::string* out = nullptr) {
        const std::string log = (dir_ / "out.txt").string();
        // Run in the test's folder, so that a file made from a bad argument lands there.
        const int rc = std::system(
            ("cd '" + dir_.string() + "' && " + std::string(VORLANTO_MKDB) + " " + args + " >" + log + " 2>&1").c_str());
        if (out) {
            std::ifstream in(log);
            *out = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        // std::system returns a wait status, from which the exit code must be extracted. A tool
        // ended by a signal gives -1, which no real exit code can equal.
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    std::filesystem::path dir_;
};

TEST_F(Mkdb, CreatesADatabaseOfVersion59) {
    const auto path = dir_ / "morvada.fdb";
    std::string out;
    // ASSERT stops the test here, since everything below needs the created file.
    ASSERT_EQ(run("--no-sample " + path.string(), &out), 0) << out;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits, leaving read and write for owner and group and nothing
    // for others.
    EXPECT_EQ(st.st_mode & 0777, 0660u);

    db::Database d(path.string());
    d.Params = {"user_name=SYSDBA", "lc_ctype=WIN1251"};
    d.Open();
    EXPECT_EQ(test::TempDatabase::rows(d, "SELECT MAX(NUMBER_VER) FROM MY_VERSION"), (Rows{{"59"}}));
    EXPECT_EQ(test::TempDatabase::rows(d, "SELECT MON$PAGE_SIZE, MON$SQL_DIALECT, MON$FORCED_WRITES FROM MON$DATABASE"),
              (Rows{{"8192", "3", "1"}}));
    EXPECT_EQ(test::TempDatabase::rows(d, "SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"),
              (Rows{{"WIN1251"}}));
    // A step of 0 reads the generator without advancing it; the value must be at least 3.
    EXPECT_GT(std::stoll(test::TempDatabase::rows(d, "SELECT GEN_ID(MY_GEN, 0) FROM RDB$DATABASE")[0][0]), 2);
}

TEST_F(Mkdb, RefusesAnExistingFileAndLeavesItAlone) {
    // The inner block closes the stream, so the text is on disk before the tool runs.
    const auto path = dir_ / "morvada.fdb";
    { std::ofstream(path) << "not a database"; }
    std::string out;
    EXPECT_EQ(run(path.string(), &out), 1);
    EXPECT_NE(out.find("already exists"), std::string::npos) << out;
    std::ifstream in(path);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "not a database");
    // Exit code 2 marks a bad command line, here a missing path, while 1 marks a creation that was
    // refused or failed.
    EXPECT_EQ(run("", &out), 2);
    EXPECT_NE(out.find("usage: vorlanto-mkdb PATH"), std::string::npos);
}

// Help and unknown options print the usage and create no file named after them.
TEST_F(Mkdb, OptionsItDoesNotKnowCreateNothing) {
    struct Case { std::string args; int rc; };
    for (const Case& c : {Case{"--help", 0}, Case{"-h", 0}, Case{"--force x.fdb", 2}, Case{"--no-sample", 2},
                          Case{"a.fdb b.fdb", 2}, Case{"--no-sample --no-sample a.fdb", 2}}) {
        std::string out;
        EXPECT_EQ(run(c.args, &out), c.rc) << c.args;
        EXPECT_NE(out.find("usage: vorlanto-mkdb PATH"), std::string::npos) << c.args << ": " << out;
    }
    // The relative names above resolve inside dir_, so a stray x.fdb or a.fdb would show up here.
    // Only the log written by run is expected.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
        if (e.path().filename() != "out.txt") left.push_back(e.path().filename().string());
    // The message is evaluated only on failure, so front() is never called on an empty list.
    EXPECT_TRUE(left.empty()) << left.front();
}

TEST_F(Mkdb, AFailedCreationLeavesNoFile) {
    const auto path = dir_ / "no-such-folder" / "x.fdb";
    std::string out;
    EXPECT_EQ(run(path.string(), &out), 1);
    EXPECT_NE(out.find("cannot create"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
