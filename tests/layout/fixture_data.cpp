/*
 * Fills a Firebird database with one connected set of rows, then brings the running program in
 * line with it. The rows go in by plain SQL, parents before children: menu and dishes, accounts,
 * shifts, orders with their lines, then a template, print jobs and the log. Where a key is needed
 * later it is read back as the table's highest KOD, so the order of the statements matters.
 * ReadAgain then reopens the shared queries on the new rows, and LogInAsAdministrator works the
 * login window from a timer.
 */
#include "tests/layout/fixture_data.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Vhod.h"

namespace layouttest {

namespace {

std::string S(long long v) { return std::to_string(v); }

// Orders below name a dish by its index in kDishes, so a row put in the middle of the table would
// change what they contain and the sums that follow. Add new dishes at the end.
struct Dish {
    const char* group;
    const char* name;
    const char* price;  // as SQL writes it: fractions catch a missing money format
    double value;
};

// Bread comes free with the soup and sour cream costs half a rouble: the
// amounts of 0 and below 1 that a display format may show without a digit
// before the separator.
const Dish kDishes[] = {{"Супы", "Борщ", "185", 185},        {"Супы", "Солянка", "250.5", 250.5},
                        {"Горячее", "Плов", "260", 260},     {"Горячее", "Котлета по-киевски", "320", 320},
                        {"Напитки", "Морс", "90.25", 90.25}, {"Напитки", "Чай", "60", 60},
                        {"Супы", "Хлеб", "0", 0},            {"Супы", "Сметана", "0.5", 0.5}};

}  // namespace

void FillDatabase(test::TempDatabase& db) {
    // First column of the first row as a number. at() throws when the query gives no row, so a
    // missing parent stops the filling here.
    auto one = [&](const std::string& sql) { return std::stoll(db.rows(sql).at(0).at(0)); };
    // Right only while the new row still has the highest KOD, so the key has to be read before
    // another row goes into the same table.
    auto last = [&](const char* table) { return one(std::string("SELECT MAX(KOD) FROM ") + table); };
    const long long admin = one("SELECT KOD FROM PERSON WHERE LOGIN = 'Администратор'");
    db.exec("INSERT INTO PERSON (FIO, LOGIN, STATUS_PERSON) VALUES ('Иванова Анна', 'Иванова', 1)");
    const long long waiter = last("PERSON");

    db.exec("INSERT INTO SPISOK_MENU (KOD, KOD_MENU, NAME_MENU, DATE_MENU, STATUS) VALUES (GEN_ID(MY_GEN, 1), 0,"
            " 'Обеденное меню', CURRENT_DATE, 1)");
    const long long menu = last("SPISOK_MENU");
    std::vector<long long> dishKeys;
    // Each dish a code of its own, as the panel's cells name their dishes.
    const auto dishCode = [](const Dish& d) { return 901 + static_cast<long long>(&d - kDishes); };
    std::map<std::string, long long> groups;
    // By reference on purpose: dishCode subtracts the address of kDishes from that of d, which a
    // copy would break. Борщ at index 0 gets 901, Сметана at index 7 gets 908.
    for (const Dish& d : kDishes) {
        // A missing group is added with key 0, which therefore means not yet inserted. That entry
        // already counts in groups.size(), so Супы gets MY_SORT 1 and Горячее 2; Хлеб later finds
        // the key of Супы and adds no group.
        long long& group = groups[d.group];
        if (group == 0) {
            db.exec("INSERT INTO MENU_GROUP (KOD, KOD_SPISOK_MENU, NAME_GROUP, MY_SORT, STATUS) VALUES (GEN_ID(MY_GEN, 1), " +
                    S(menu) + ", '" + d.group + "', " + S(static_cast<long long>(groups.size())) + ", '1')");
            group = last("MENU_GROUP");
        }
        db.exec("INSERT INTO MENU_STR (KOD, KOD_MENU, KOD_MENU_GROUP, KOD_BLUDO_MEROV_PROGRAM, NAME, CENA, MAX_PERCENT,"
                " STATUS, SECTION, MY_TIME, MY_ALARM, LIMIT) VALUES (GEN_ID(MY_GEN, 1), " +
                S(menu) + ", " + S(group) + ", " + S(dishCode(d)) + ", '" + d.name + "', " + d.price +
                ", 100, '1', 1, 15, 3, 20)");
        // Keeps dishKeys parallel to kDishes, as addOrder indexes both with the same number. It
        // also has to come before the cell's insert, which numbers the cells from the new size:
        // the first dish gives '2anel1' with code 901.
        dishKeys.push_back(last("MENU_STR"));
        // A cell of the fast-food panel each, in the menu's order.
        db.exec("INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM, INTEGER_PARAM, FLOAT_PARAM) VALUES ('2anel" +
                S(static_cast<long long>(dishKeys.size())) + "', '" + S(dishCode(d)) + "', " +
                S(static_cast<long long>(dishKeys.size())) + ", 0)");
    }

    // Accounts, each with a deferred payment (below).
    db.exec("INSERT INTO LS (FIO, PASPORT, SUMMA, STATUS, PERCENT, TIP, TIP_SKIDKI, DATE_REG) VALUES"
            " ('ООО Ромашка', 'ИНН 7701000001', 1520.5, '1', 5, 1, 1, CURRENT_DATE)");
    // Read before the second account goes in, as MAX(KOD) would then give that one.
    const long long account = last("LS");
    db.exec("INSERT INTO LS (FIO, PASPORT, SUMMA, STATUS, PERCENT, TIP, TIP_SKIDKI, DATE_REG) VALUES"
            " ('Петров Пётр', '4510 123456', 300, '1', 0, 1, 2, CURRENT_DATE)");
    const long long guest = last("LS");

    // Orders and their lines; the order's sums are its lines' sums.
    auto addOrder = [&](long long shift, long long person, int status, int number, const std::string& info,
                        const std::string& date, const char* time, long long ls,
                        std::vector<std::pair<int, const char*>> lines, int percent = 0) {
        // An ls of 0 stands for no account: KOD_LS and TIP_LS become NULL and FLAG_SKIDKA 0.
        const std::string lsText = ls ? S(ls) : std::string("NULL");
        // The status decides what else is filled: from 2 up the order gets a closing date, equal
        // to its opening date, and a fixed closing time; only 3 also names the closing shift. The
        // date is pasted unquoted because it is an SQL expression such as CURRENT_DATE - 1, while
        // the time is a quoted literal.
        db.exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_SMENA_CLOSE, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ,"
                " INFO_ZAKAZ, DATE_OPEN, TIME_OPEN, DATE_CLOSE, TIME_CLOSE, KOD_LS, TIP_LS, PERCENT, FLAG_SKIDKA) VALUES"
                " (GEN_ID(MY_GEN, 1), " + S(shift) + ", " + (status == 3 ? S(shift) : "NULL") + ", " + S(menu) +
                ", " + S(person) + ", " + S(status) + ", " + S(number) + ", '" + info + "', " + date + ", '" + time +
                "', " + (status >= 2 ? date : "NULL") + ", " + (status >= 2 ? "'15:30:00'" : "NULL") + ", " + lsText +
                ", " + (ls ? "1" : "NULL") + ", " + S(percent) + ", " + (ls ? "1" : "0") + ")");
        const long long order = last("ZAKAZ");
        for (auto [dish, kolvo] : lines) {
            const Dish& d = kDishes[dish];
            // The line carries its own copy of the dish's name and price, and the order's percent.
            // Its SUMMA and MY_SUMMA are not given here; the update below reads them from the
            // table.
            db.exec("INSERT INTO ZAKAZ_STR (KOD, KOD_ZAKAZ, KOD_BLUDO, NAME_BLUDO, PERCENT, ENABLE_PERCENT, CENA, KOLVO,"
                    " STATUS, SECTION, PRINT_SECTION, NAME_PARTNER) VALUES (GEN_ID(MY_GEN, 1), " +
                    S(order) + ", " + S(dishKeys[dish]) + ", '" + d.name + "', " + S(percent) + ", " +
                    (percent ? "1" : "0") + ", " + d.price + ", " + kolvo + ", 1, 1, 0, 'Кухня')");
        }
        // Has to follow the last line's insert. COALESCE is for the order without lines, where SUM
        // gives NULL and the order should hold 0.
        db.exec("UPDATE ZAKAZ SET SUMMA = (SELECT COALESCE(SUM(SUMMA), 0) FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + S(order) +
                "), NEW_SUMMA = (SELECT COALESCE(SUM(MY_SUMMA), 0) FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + S(order) +
                ") WHERE KOD = " + S(order));
        return order;
    };

    // A closed shift of yesterday with one paid order.
    db.exec("INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, DATE_CLOSE, TIME_CLOSE, KOD_PERSON, KOD_MENU,"
            " KOD_MENU_MEROV, KOLVO_ZAKAZOV, SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV, TAKE_FROM_LS, SEND_TO_LS, NUMBER_ZAKAZ,"
            " REAL_KASSA) VALUES (GEN_ID(MY_GEN, 1), 3, CURRENT_DATE - 1, '09:00:00', CURRENT_DATE - 1, '23:00:00', " +
            S(admin) + ", " + S(menu) + ", 0, 1, 1980.5, 1980.5, 0, 0, 1, 1980.5)");
    const long long closedShift = last("SMENA");
    // Lines of 4 x 320, 2 x 260 and 2 x 90.25 make 1280 + 520 + 180.5 = 1980.5, the sum written
    // into the shift above. Change the two together.
    addOrder(closedShift, waiter, 3, 1, "Стол 2", "CURRENT_DATE - 1", "13:10:00", 0, {{3, "4"}, {2, "2"}, {4, "2"}});

    // The open shift.
    db.exec("INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, KOD_PERSON, KOD_MENU, KOD_MENU_MEROV, KOLVO_ZAKAZOV,"
            " SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV, TAKE_FROM_LS, SEND_TO_LS, NUMBER_ZAKAZ) VALUES (GEN_ID(MY_GEN, 1), 1,"
            " CURRENT_DATE, '09:00:00', " + S(admin) + ", " + S(menu) + ", 0, 7, 0, 0, 0, 0, 7)");
    // The seven orders added to this shift carry the numbers 1 to 7, matching the 7 in its
    // KOLVO_ZAKAZOV and NUMBER_ZAKAZ.
    const long long shift = last("SMENA");
    addOrder(shift, waiter, 1, 1, "Стол 3", "CURRENT_DATE", "12:01:00", 0, {{0, "1"}, {1, "2"}, {4, "1.5"}});
    // The one order with a percent: 260 + 3 x 60 = 440 before the 10 percent.
    addOrder(shift, admin, 1, 2, "Стол 4", "CURRENT_DATE", "12:02:00", 0, {{2, "1"}, {5, "3"}}, 10);
    addOrder(shift, waiter, 3, 3, "Стол 5", "CURRENT_DATE", "12:03:00", 0, {{3, "1"}, {5, "1"}});
    const long long deferred =
        addOrder(shift, waiter, 2, 4, "Банкет", "CURRENT_DATE", "12:04:00", account, {{1, "4"}, {3, "4"}});
    // Just sat down: nothing ordered yet. Bread and sour cream paid, and
    // the same put on a guest's account.
    addOrder(shift, waiter, 1, 5, "Стол 6", "CURRENT_DATE", "12:05:00", 0, {});
    addOrder(shift, admin, 3, 6, "Стол 7", "CURRENT_DATE", "12:06:00", 0, {{6, "2"}, {7, "1"}});
    addOrder(shift, admin, 2, 7, "Стол 8", "CURRENT_DATE", "12:07:00", guest, {{6, "1"}, {7, "1"}});

    // A pre-order for tomorrow: it belongs to no shift yet.
    addOrder(2, admin, 1, 0, "Юбилей Смирновых", "CURRENT_DATE + 1", "18:00:00", 0, {{0, "10"}, {4, "10"}});

    // A template of the first template list, with two variables.
    db.exec("INSERT INTO PRINT_FORMS (OBRAZ, KOD_SPISKA, NAME_SHABLON, HEAD_YX, TAIL_YX, START_LINE, END_LINE, SETKA,"
            " DEFAUL, ZOOM, UNICNAME) SELECT 0, KOD_SPISOK, 'Меню на день', 'A1', 'A12', '5', '6', 0, 1, 100, 1"
            " FROM PRINT_SPISOK WHERE KOD = (SELECT MIN(KOD) FROM PRINT_SPISOK)");
    const long long form = last("PRINT_FORMS");
    // Only the first element spells out the tuple; the loop takes its type from it and the second
    // converts. Each variable starts and ends in the same column.
    for (auto [var, name, column] : {std::tuple{"NAME", "Наименование блюда", "A"}, {"CENA", "Цена", "D"}})
        db.exec(std::string("INSERT INTO PRINT_VARIABLES (KOD_FORMA, NAMEVAR, NAME, ENABLED, LOCATION, X_START, X_END)"
                            " VALUES (") + S(form) + ", '" + var + "', '" + name + "', 1, 1, '" + column + "', '" +
                column + "')");

    // Table names, the cumulative-discount table, print jobs and the log.
    db.exec("INSERT INTO MY_PARAM (NAME_PARAM, MEMO_PARAM) VALUES ('NAME_CLIENT', 'Стол 1' || ASCII_CHAR(13) ||"
            " ASCII_CHAR(10) || 'Стол 2' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'Веранда')");
    db.exec("INSERT INTO SKIDKA_NAKOPL (SUMMA, PERCENT) VALUES (1000.5, 3)");
    db.exec("INSERT INTO SKIDKA_NAKOPL (SUMMA, PERCENT) VALUES (5000, 7)");
    // Keys grow with each insert, so the lowest one in this shift is order number 1, Стол 3.
    const long long firstOrder = one("SELECT MIN(KOD) FROM ZAKAZ WHERE KOD_SMENA = " + S(shift));
    db.exec("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (0, 10, " + S(firstOrder) +
            ", " + S(waiter) + ")");
    db.exec("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (0, 30, " + S(deferred) +
            ", " + S(waiter) + ")");
    // The texts are pasted between single quotes, so none may hold an apostrophe.
    for (const char* text : {"Открыта смена", "Заказ № 1 Обслуживает: Иванова Анна, добавлено блюдо < Борщ >",
                             "Заказ № 4 отложен на лицевой счёт ООО Ромашка",
                             "Закрыта смена Н/Смены Сидорова Ольга Петровна, Сумма 1101,5, Скидка 0, С Л/счетов 0, "
                             "На Л/Счета 0, Касса 1001,5, Скидка суммой 100, Наличные 901,5"})
        db.exec("INSERT INTO MY_LOG (K_LOGIN, NAME_PERSON, ARM, TEXT) VALUES (" + S(admin) +
                ", 'Администратор', 'Смена', '" + text + "')");
}

// Call it after FillDatabase, with Form_Base already created. Closing first makes Open run the
// query afresh instead of keeping the rows fetched at start-up.
void ReadAgain() {
    TForm_Base& b = *Form_Base;
    for (db::Query* q : {&b.QPerson, &b.QSkidka, &b.QSmena, &b.QLS, &b.QMenuSpisok, &b.Q_Protokol, &b.QSmenaOpen}) {
        q->Close();
        q->Open();
    }
}

void LogInAsAdministrator() {
    // Set before the click below, which does not return while the modal login window is open: the
    // timer fires inside that window's own event loop, fills the fields and presses the button
    // that ends it.
    QTimer::singleShot(200, [] {
        Form_Vhod->ComboBox1.Text("Администратор");
        Form_Vhod->Edit1.Text("");
        Form_Vhod->BitBtn1.Click();
    });
    Form_Main->Btn_Vhod.Click();
    QApplication::processEvents();
}

}  // namespace layouttest
