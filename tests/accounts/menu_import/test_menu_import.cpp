// Receiving menu files: a file of each format, built here from the layout,
// becomes exactly the expected menu list, groups and dishes; every broken
// file is refused with its message and leaves the database as it was.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Unit_Base.h"
#include "orders/Unit_Menu.h"
#include "tests/accounts/menu_import/menu_files.h"
#include "tests/support/program_test.h"

namespace {

using accounts::menu_import::kPlainMarkers;
using accounts::menu_import::kSealedMarkers;

// Builds menu files in memory, damages some of them, writes them to one file per process and hands
// that file to Form_Menu, then judges the result by the last message, the database rows and the
// log. Plain takes lines and encodes them itself, while Sealed takes finished bytes, so a test can
// damage a container after sealing it. Accepted files are checked by their rows, refused ones by
// comparing Counts before and after. Imports within a test share one database and one path, so
// each runs on what the earlier ones left.
class MenuImport : public test::ProgramTest {
protected:
    MenuImport() : ProgramTest(Start::Sheets) {}
    // Each test process has its own file: the cases run side by side.
    const std::string path_ = testing::TempDir() + "menu_import_" + std::to_string(::getpid()) + ".mnu";
    ~MenuImport() override { std::filesystem::remove(path_); }
    std::string Write(const std::string& bytes) {
        // The stream is a temporary destroyed at the end of this statement, so the bytes are
        // flushed and the file closed before the importer opens it. Binary mode keeps CR LF and
        // scrambled bytes as they are, and opening truncates, so a short case keeps no tail of a
        // longer one.
        std::ofstream(path_, std::ios::binary) << bytes;
        return path_;
    }
    void Plain(const std::vector<std::string>& lines) { Form_Menu->ImportMenuFilePlain(Write(menufiles::Text(lines))); }
    void Sealed(const std::string& bytes) { Form_Menu->ImportMenuFileScrambled(Write(bytes)); }
    // Joins the counts with bars so that one comparison covers all four tables. MY_LOG is among
    // them because a refused file must not add a log line either.
    std::string Counts() {
        return one("SELECT COUNT(*) FROM SPISOK_MENU") + "|" + one("SELECT COUNT(*) FROM MENU_GROUP") + "|" +
               one("SELECT COUNT(*) FROM MENU_STR") + "|" + one("SELECT COUNT(*) FROM MY_LOG");
    }
    std::string LastMessage() {
        const std::vector<std::string> m = Messages();
        return m.empty() ? std::string() : m.back();
    }
};

TEST_F(MenuImport, AFileOfEachFormatGivesExactlyItsMenuGroupsAndDishes) {
    for (const bool sealed : {false, true}) {
        SCOPED_TRACE(sealed);
        // The highest key so far, or 0 in an empty table. The second pass runs on the database the
        // first one filled, so its list is recognised by a key that differs from this.
        const std::string before = one("SELECT COALESCE(MAX(KOD), 0) FROM SPISOK_MENU");
        // Dish codes are group * 10 + dish, here 11 to 13 and 21 to 23. The third dish of group 2
        // is thus 23, with S_KOD 4623 and the price written as 103.50 and read back as 103.5.
        const std::vector<std::string> lines = menufiles::Menu(sealed ? kSealedMarkers : kPlainMarkers, 2, 3);
        if (sealed)
            Sealed(menufiles::Seal(menufiles::Text(lines)));
        else
            Plain(lines);
        EXPECT_EQ(LastMessage(), "Меню успешно принято !!!");
        const std::string list = one("SELECT MAX(KOD) FROM SPISOK_MENU");
        // Stops here when no list was added, since the queries below would otherwise check the
        // previous pass's rows.
        ASSERT_NE(list, before);
        EXPECT_EQ(rows("SELECT KOD_MENU, DATE_MENU, NAME_MENU, STATUS FROM SPISOK_MENU WHERE KOD = " + list),
                  (test::Rows{{"501", "15.03.2024", "Импорт", "2"}}));
        EXPECT_EQ(rows("SELECT KOD_GROUP_MEROV_PROGRAM, NAME_GROUP, MY_SORT, KOD_PARTNER_MEROV_PROGRAM,"
                       " NAME_PARTNER_MEROV_PROGRAM, STATUS FROM MENU_GROUP WHERE KOD_SPISOK_MENU = " + list +
                       " ORDER BY KOD"),
                  (test::Rows{{"1", "Группа 1", "1", "7", "Кухня", "1"}, {"2", "Группа 2", "2", "7", "Кухня", "1"}}));
        // Each dish under the group whose block precedes it.
        EXPECT_EQ(rows("SELECT G.KOD_GROUP_MEROV_PROGRAM, S.KOD_BLUDO_MEROV_PROGRAM, S.NAME, S.CENA, S.VIHOD, S.DOP,"
                       " S.STATUS, S.MAX_PERCENT, S.SECTION, S.S_KOD, S.MY_TIME, S.MY_ALARM FROM MENU_STR S"
                       " JOIN MENU_GROUP G ON G.KOD = S.KOD_MENU_GROUP WHERE S.KOD_MENU = " + list +
                       " ORDER BY S.KOD_BLUDO_MEROV_PROGRAM"),
                  (test::Rows{{"1", "11", "Блюдо 11", "101.5", "250 г", "описание", "1", "10", "2", "4611", "15", "5"},
                              {"1", "12", "Блюдо 12", "102.5", "250 г", "описание", "1", "10", "2", "4612", "15", "5"},
                              {"1", "13", "Блюдо 13", "103.5", "250 г", "описание", "1", "10", "2", "4613", "15", "5"},
                              {"2", "21", "Блюдо 21", "101.5", "250 г", "описание", "1", "10", "2", "4621", "15", "5"},
                              {"2", "22", "Блюдо 22", "102.5", "250 г", "описание", "1", "10", "2", "4622", "15", "5"},
                              {"2", "23", "Блюдо 23", "103.5", "250 г", "описание", "1", "10", "2", "4623", "15", "5"}}));
        EXPECT_EQ(NewLogLines().back(), "Меню|Принято меню из \"Merovik\"");
        // The menu window shows the new list.
        EXPECT_EQ(Form_Base->QMenuSpisok.FieldByName("KOD").AsString(), list);
    }
}

TEST_F(MenuImport, PricesNamesAndLimitsAreConvertedByTheLayout) {
    // A group without dishes; its end marker is taken off so that the two dish blocks can follow
    // the group, and is put back after them.
    std::vector<std::string> l = menufiles::Menu(kPlainMarkers, 1, 0);
    l.pop_back();
    std::string longName;
    // 120 letters, of which 100 are expected to stay. Each takes one byte in CP1251 but two in
    // UTF-8, so a cut at 100 UTF-8 bytes would leave only 50.
    for (int i = 0; i < 120; ++i) longName += "Щ";
    for (const auto& d : {menufiles::Dish("1", longName, "12,50"), menufiles::Dish("2", "Б", "12.50", "7")})
        l.insert(l.end(), d.begin(), d.end());
    l.push_back("<@@@>");
    Plain(l);
    // Reads the whole table without naming a list, so the expected two rows hold only if no dishes
    // were there before the import.
    EXPECT_EQ(rows("SELECT CHAR_LENGTH(NAME), CENA, MAX_PERCENT FROM MENU_STR ORDER BY KOD_BLUDO_MEROV_PROGRAM"),
              (test::Rows{{"100", "12.5", "10"}, {"1", "12.5", "7"}}));
}

TEST_F(MenuImport, ABrokenFileIsRefusedWithItsMessageAndWritesNothing) {
    // Taken once for all cases, so a row left by one refused file also fails the cases after it.
    const std::string before = Counts();
    const auto plain = [](int groups, int dishes) { return menufiles::Menu(kPlainMarkers, groups, dishes); };
    std::vector<std::string> blankStart = plain(1, 1);
    blankStart[0] = "<!!!> ";
    std::vector<std::string> noEnd = plain(1, 2);
    noEnd.pop_back();
    std::vector<std::string> percent = plain(1, 1);
    // Counted from the end: the end marker is at size - 1 and the dish's eleven lines at size - 12
    // to size - 2, which makes size - 6 the seventh, the discount limit.
    percent[percent.size() - 6] = "10.5";
    std::vector<std::string> groupThenEnd = plain(1, 1);
    groupThenEnd.insert(groupThenEnd.end() - 1, "<###>");
    std::vector<std::string> shortDish = plain(1, 1);
    // Drops the tenth line of the dish, so the end marker comes where its eleventh line belongs.
    shortDish.erase(shortDish.end() - 3);
    std::vector<std::string> badDate = plain(1, 1);
    badDate[3] = "2";
    badDate[2] = "30";
    std::vector<std::string> noGroup = plain(1, 1);
    // The start marker and five header lines fill indexes 0 to 5, so 6 is the first group marker.
    noGroup[6] = "<@@@>";
    std::vector<std::string> badSection = plain(1, 1);
    badSection[badSection.size() - 5] = "кухня";
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::string message;
    } plainCases[] = {
        {"a blank after the start marker", blankStart, "Файл не является файлом меню программы Merovik"},
        {"no group marker after the header", noGroup, "Файл не является файлом меню программы Merovik"},
        {"no end marker", noEnd, "Произошла ошибка при приёме меню !!!"},
        {"a fractional discount limit", percent, "Произошла ошибка при приёме меню !!!"},
        {"a group marker before the end", groupThenEnd, "Произошла ошибка при приёме меню !!!"},
        {"a dish block one line short", shortDish, "Произошла ошибка при приёме меню !!!"},
        {"30 February", badDate, "Произошла ошибка при приёме меню !!!"},
        {"a section the database cannot take", badSection, "Произошла ошибка при приёме меню !!!"},
    };
    for (const auto& c : plainCases) {
        SCOPED_TRACE(c.what);
        Plain(c.lines);
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(Counts(), before);
    }

    const std::string body = menufiles::Text(menufiles::Menu(kSealedMarkers, 1, 2));
    std::string flipped = menufiles::Seal(body);
    // The header takes 15 + 10 = 25 bytes, so index 40 lies in the body. Scrambling is an XOR, so
    // flipping the lowest bit here changes the unscrambled byte, and with it the byte sum, by
    // exactly 1.
    flipped[40] = static_cast<char>(flipped[40] ^ 1);
    std::string letter = menufiles::Seal(body);
    letter[3] = 'x';
    // 24 bytes is one short of the header. The sealed plain file has a correct sum and fails only
    // on its markers, hence the other message; the unsealed one begins with a marker instead of
    // seed digits.
    const struct {
        const char* what;
        std::string bytes;
        std::string message;
    } sealedCases[] = {
        {"24 bytes", menufiles::Seal(body).substr(0, 24), accounts::menu_import::kBrokenText},
        {"a letter in the header", letter, accounts::menu_import::kBrokenText},
        {"one byte of the body changed", flipped, accounts::menu_import::kBrokenText},
        {"a plain file sealed", menufiles::Seal(menufiles::Text(plain(1, 1))), accounts::menu_import::kNotMenuText},
        {"a plain file unsealed", menufiles::Text(plain(1, 1)), accounts::menu_import::kBrokenText},
    };
    for (const auto& c : sealedCases) {
        SCOPED_TRACE(c.what);
        Sealed(c.bytes);
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(Counts(), before);
    }
    // No copy of a file is left beside it.
    EXPECT_FALSE(std::filesystem::exists(path_ + ".tmp"));
}

}  // namespace
