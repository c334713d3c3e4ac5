#pragma once
// A new database of the program's schema for a bench, forced writes off,
// attached as SYSDBA through the embedded engine.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "core/schema/schema.h"
#include "platform/db/db.h"

namespace bench {

inline std::unique_ptr<db::Database> CreateBenchDatabase(const std::filesystem::path& file) {
    core::schema::CreateOptions o;
    o.forcedWrites = false;
    core::schema::CreateDatabase(file, o);
    auto database = std::make_unique<db::Database>(file.string());
    database->Params = {"user_name=SYSDBA", "lc_ctype=WIN1251"};
    database->Open();
    return database;
}

// The administrator and one open menu, which the order and report benches
// build their rows on; runs in the caller's transaction.
inline void InsertAdministratorAndMenu(db::Query& q, std::int64_t person, std::int64_t menu) {
    q.SQL.SetText("INSERT INTO PERSON (KOD, FIO, LOGIN, STATUS_PERSON) VALUES (" + std::to_string(person) +
                  ", 'Администратор', 'admin', 0)");
    q.ExecSQL();
    q.SQL.SetText("INSERT INTO SPISOK_MENU (KOD, NAME_MENU, DATE_MENU, STATUS) VALUES (" + std::to_string(menu) +
                  ", 'Обед', CURRENT_DATE, 1)");
    q.ExecSQL();
}

// A new bench database (as above) with a transaction and a statement to
// fill it by; texts may hold the ":name" of EXECUTE BLOCK variables.
struct Filler {
    std::unique_ptr<db::Database> database;
    db::Transaction tr;
    db::Query q;

    explicit Filler(const std::filesystem::path& file)
        : database(CreateBenchDatabase(file)), tr(*database), q(*database, tr) {
        q.ParamCheck = false;
    }
    void exec(const std::string& sql) {
        q.SQL.SetText(sql);
        q.ExecSQL();
    }
};

// `dishes` dishes of the menu list `menu` in groups of six ("Группа n",
// keys from 100), each "Блюдо d" (key 200 + d) of the costing-program code
// 900 + d at the price 50 + d.
inline void InsertDishes(Filler& f, std::int64_t menu, int dishes) {
    f.exec("EXECUTE BLOCK AS DECLARE D INTEGER = 0; BEGIN"
           " WHILE (D < " + std::to_string(dishes) + ") DO BEGIN"
           "  IF (MOD(D, 6) = 0) THEN INSERT INTO MENU_GROUP (KOD, KOD_SPISOK_MENU, NAME_GROUP, MY_SORT, STATUS)"
           "   VALUES (100 + :D / 6, " + std::to_string(menu) + ", 'Группа ' || (:D / 6), :D / 6, '1');"
           "  INSERT INTO MENU_STR (KOD, KOD_MENU, KOD_MENU_GROUP, KOD_BLUDO_MEROV_PROGRAM, NAME, CENA, STATUS)"
           "   VALUES (200 + :D, " + std::to_string(menu) + ", 100 + :D / 6, 900 + :D, 'Блюдо ' || :D, 50 + :D, '1');"
           "  D = D + 1; END END");
}

// One day of trade in one statement: a shift opened `dayOffset` days from
// today (closed, or `open`), its `orders` paid orders closed in it, each
// with `lines` lines of the dishes above, taken by the waiters
// firstWaiter .. firstWaiter + waiters - 1 in turn; every fiftieth order
// has a discount by sum.
struct TradeDay {
    int dayOffset = 0;
    bool open = false;
    int orders = 0, lines = 0, dishes = 0, waiters = 1;
    std::int64_t chief = 0, firstWaiter = 0, menu = 0;
};
inline void InsertTradeDay(Filler& f, const TradeDay& t) {
    const std::string day = "DATEADD(" + std::to_string(t.dayOffset) + " DAY TO CURRENT_DATE)";
    f.exec("EXECUTE BLOCK AS\n"
           "DECLARE I INTEGER = 0; DECLARE SM BIGINT; DECLARE Z BIGINT; DECLARE L INTEGER; DECLARE D INTEGER;\n"
           "BEGIN\n"
           "  SM = GEN_ID(MY_GEN, 1);\n"
           "  INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, KOD_PERSON, KOD_MENU, KOLVO_ZAKAZOV,"
           " SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV, TAKE_FROM_LS, SEND_TO_LS, NUMBER_ZAKAZ) VALUES (:SM, " +
           std::string(t.open ? "1" : "11") + ", " + day + ", '09:00', " + std::to_string(t.chief) + ", " +
           std::to_string(t.menu) + ", 0, 0, 0, 0, 0, " + std::to_string(t.orders) + ");\n"
           "  WHILE (I < " + std::to_string(t.orders) + ") DO BEGIN\n"
           "    I = I + 1; Z = GEN_ID(MY_GEN, 1);\n"
           "    INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_SMENA_CLOSE, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ,"
           " INFO_ZAKAZ, DATE_OPEN, TIME_OPEN, DATE_CLOSE, TIME_CLOSE, SUMMA, NEW_SUMMA, KASSA_SUMMA) VALUES (:Z,"
           " :SM, :SM, " + std::to_string(t.menu) + ", " + std::to_string(t.firstWaiter) + " + MOD(:I, " +
           std::to_string(t.waiters) + "), 3, :I, 'Стол', " + day + ", '10:00', " + day +
           ", '11:00', 0, 0, IIF(MOD(:I, 50) = 0, 10, 0));\n"
           "    L = 0;\n"
           "    WHILE (L < " + std::to_string(t.lines) + ") DO BEGIN\n"
           "      L = L + 1; D = MOD(:I * 7 + L * 13, " + std::to_string(t.dishes) + ");\n"
           "      INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, KOD_BLUDO, KOD_BLUDO_MEROV, NAME_BLUDO, NAME_GROUP,"
           " NAME_PARTNER, PERCENT, ENABLE_PERCENT, CENA, KOLVO, STATUS, SECTION) VALUES (:Z, 200 + :D,"
           " 900 + :D, 'Блюдо ' || :D, 'Группа ' || (:D / 6), 'Партнёр ' || (:D / 20), MOD(:I, 3) * 5, 1,"
           " 50 + :D, 1 + MOD(:L, 2), 1, 1);\n"
           "    END\n"
           "  END\n"
           "END");
}

}  // namespace bench
