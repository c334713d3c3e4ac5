// The dish panels' stored rows on the database objects they are given,
// linked without a window: which stored buttons come back, and the writes of
// one button row.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/RecordWriter.h"
#include "orders/PanelRows.h"
#include "tests/support/temp_database.h"
#include "tests/support/write_context.h"

namespace {

class PanelRowsOnTheirOwn : public ::testing::Test {
protected:
    PanelRowsOnTheirOwn() {
        t.exec("DELETE FROM MY_PARAM WHERE NAME_PARAM STARTING WITH 'Panel'");
        // Menu 7: tea (code 22) on, soup (code 11) switched off; menu 8: coffee (code 33).
        t.exec("INSERT INTO MENU_STR (KOD, KOD_MENU, KOD_BLUDO_MEROV_PROGRAM, NAME, CENA, STATUS)"
               " VALUES (9001, 7, 22, 'Чай', 30, '1')");
        t.exec("INSERT INTO MENU_STR (KOD, KOD_MENU, KOD_BLUDO_MEROV_PROGRAM, NAME, CENA, STATUS)"
               " VALUES (9002, 7, 11, 'Борщ', 120, '0')");
        t.exec("INSERT INTO MENU_STR (KOD, KOD_MENU, KOD_BLUDO_MEROV_PROGRAM, NAME, CENA, STATUS)"
               " VALUES (9003, 8, 33, 'Кофе', 50, '1')");
    }
    void Stored(const std::string& key, int number, std::int64_t code, int colour = 0) {
        t.exec("INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM, INTEGER_PARAM, FLOAT_PARAM) VALUES ('" + key + "', '" +
               std::to_string(code) + "', " + std::to_string(number) + ", " + std::to_string(colour) + ")");
    }
    std::vector<std::string> Loaded(std::int64_t menu, int maxButton) {
        std::vector<std::string> out;
        for (const auto& b : orders::panels::LoadStoredButtons(t.db(), read, menu, "Panel", maxButton))
            out.push_back(std::to_string(b.number) + " " + b.dishName + " " + std::to_string(b.colour));
        return out;
    }

    test::TempDatabase t;
    test::WriteObjects objects{t};
    db::Transaction& read = objects.read;
    db::Transaction& write = objects.write;
    const WriteContext& ctx = objects.ctx;
};

TEST_F(PanelRowsOnTheirOwn, OnlyButtonsWhoseDishIsOnInThatMenuComeBack) {
    Stored("Panel1", 1, 22, 255);
    Stored("Panel2", 2, 11);   // its dish is switched off: stays stored, not shown
    Stored("Panel3", 3, 33);   // a dish of another menu
    Stored("Panel04", 4, 22);  // not a button's name
    Stored("Panel5", 9, 22);   // the key's number counts, not INTEGER_PARAM
    Stored("Panel1", 1, 22);   // a second row of one button: the first wins
    Stored("Panel12", 12, 22); // beyond the panel's buttons
    EXPECT_EQ(Loaded(7, 10), (std::vector<std::string>{"1 Чай 255", "5 Чай 0"}));
    EXPECT_EQ(Loaded(8, 10), (std::vector<std::string>{"3 Кофе 0"}));
    EXPECT_TRUE(Loaded(0, 10).empty()) << "no shift open";
    EXPECT_EQ(t.rows("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM STARTING WITH 'Panel'"), (test::Rows{{"7"}}));
}

TEST_F(PanelRowsOnTheirOwn, TheDishOfAButtonIsLookedUpInTheGivenMenu) {
    db::Query q(t.db(), read);
    EXPECT_TRUE(orders::panels::FindTodaysDish(q, read, 7, 22));
    EXPECT_EQ(q.FieldByName("NAME").AsString(), "Чай");
    EXPECT_FALSE(orders::panels::FindTodaysDish(q, read, 7, 11)) << "switched off";
    EXPECT_FALSE(orders::panels::FindTodaysDish(q, read, 7, 33)) << "another menu";
}

TEST_F(PanelRowsOnTheirOwn, AButtonRowIsReplacedInTheCallersUnit) {
    Stored("Panel1", 1, 22);
    core::writer::StartWrite(write);
    orders::panels::DeleteButtonRow(ctx, "Panel1");
    orders::panels::InsertButtonRow(ctx, "Panel1", 33, "Кофе", 1, 128);
    EXPECT_EQ(t.rows("SELECT STRING_PARAM FROM MY_PARAM WHERE NAME_PARAM = 'Panel1'"), (test::Rows{{"22"}}))
        << "nothing committed by the rows themselves";
    write.Commit();
    EXPECT_EQ(t.rows("SELECT STRING_PARAM, MEMO_PARAM, INTEGER_PARAM, FLOAT_PARAM FROM MY_PARAM"
                     " WHERE NAME_PARAM = 'Panel1'"),
              (test::Rows{{"33", "Кофе", "1", "128"}}));
}

}  // namespace
