// What the database layer tells a user when it is misused or unreachable
// (a window shows the error's text as it stands): Russian, the program's
// own words; a name it quotes (a field, a parameter, a setting) is shown
// as written.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/latin_words.h"
#include "tests/support/temp_database.h"

namespace {

// The names of things the program works with, which a text may show as
// they are.
std::string EnglishIn(const std::string& text) {
    return test::LatinWordsIn(text, {"CP1251", "WIN1251", "lc_ctype", "ExecSQL", "OnCalcFields", "AsBytes", "BLOB"});
}

TEST(DbMessages, AreRussian) {
    test::TempDatabase t{test::TempDatabaseOptions::Empty()};
    t.script("CREATE TABLE P (KOD BIGINT NOT NULL PRIMARY KEY, FIO VARCHAR(50));");
    db::Database closed;
    db::Transaction closedTr(closed);
    db::Query off(closed, closedTr);
    db::Transaction tr(t.db());
    db::Query q(t.db(), tr);
    const struct {
        const char* what;
        std::function<void()> run;
        std::string text;  // "" where only the language is checked
    } cases[] = {
        {"a query on a database not connected",
         [&] {
             off.SQL.Add("SELECT 1 FROM RDB$DATABASE");
             off.Open();
         },
         "нет подключения к базе данных"},
        {"a transaction on a database not connected", [&] { closedTr.StartTransaction(); },
         "нет подключения к базе данных"},
        {"an empty statement",
         [&] {
             q.SQL.Clear();
             q.SQL.Add("  ");
             q.Open();
         },
         "текст запроса пуст"},
        {"a field of a closed dataset",
         [&] {
             q.Close();
             q.FieldByName("KOD");
         },
         ""},
        {"a field the row lacks",
         [&] {
             q.SQL.Clear();
             q.SQL.Add("SELECT KOD FROM P");
             q.Open();
             q.FieldByName("NOPE");
         },
         "поле \"NOPE\" не найдено"},
        {"a parameter the text lacks",
         [&] {
             q.Close();
             q.SQL.Clear();
             q.SQL.Add("SELECT KOD FROM P WHERE KOD = :K");
             q.ParamByName("X");
         },
         "параметр \"X\" не найден"},
        {"an unknown transaction setting",
         [&] {
             db::Transaction odd(t.db());
             odd.Params.Add("read_uncommitted_please");
             odd.StartTransaction();
         },
         ""},
        {"a statement the engine refuses",
         [&] {
             q.Close();
             q.SQL.Clear();
             q.SQL.Add("SELECT NOPE FROM P");
             q.Open();
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const db::Error& e) {
            const std::string text = e.what();
            if (!c.text.empty()) { EXPECT_EQ(text, c.text); }
            // The engine's own text comes after the layer's; the layer's
            // words around it are Russian.
            const std::string own = text.substr(0, text.find('\n'));
            if (std::string(c.what) != "a statement the engine refuses") EXPECT_EQ(EnglishIn(own), "") << text;
            else EXPECT_NE(text.find("Запрос: SELECT NOPE FROM P"), std::string::npos) << text;
        }
    }
}

}  // namespace
