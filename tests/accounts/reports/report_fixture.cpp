#include "tests/accounts/reports/report_fixture.h"

#include <cstdio>

namespace report_test {

namespace {

const Line kBorsch10{"Кухня", "Супы", "Борщ", 501, 120, 2, 10};
const Line kTea{"Бар", "Напитки", "Чай", 503, 30, 1, 0};

std::string Num(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.4f", v);
    return b;
}

std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

}  // namespace

double Order::Summa() const {
    double s = 0;
    for (const Line& l : lines) s += l.Summa();
    return s;
}

double Order::MySumma() const {
    double s = 0;
    for (const Line& l : lines) s += l.MySumma();
    return s;
}

const std::vector<Order>& Orders() {
    static const std::vector<Order> orders = {
        // Shift 1: a plain order, an account order with markup and a discount by sum.
        {0, 0, 3, 0, -1, "2024-05-10", "2024-05-10", 0, 0, {kBorsch10, kTea}},
        {0, 0, 3, 1, 0, "2024-05-10", "2024-05-10", 20, 15,
         {{"Кухня", "Горячее", "Плов", 502, 250, 1, 0}, {"Бар", "Напитки", "Сок", 504, 60, 2, 5}}},
        // Deferred in shift 1, settled in shift 2.
        {0, 1, 4, 1, 1, "2024-05-10", "2024-05-11", 0, 0,
         {{"Кухня", "Супы", "Борщ", 501, 120, 1, 0}, {"Бар", "Напитки", "Чай", 503, 30, 2, 0}}},
        // Shift 2: an empty order closed by an amount; a deferred order never paid.
        {1, 1, 3, 0, -1, "2024-05-11", "2024-05-11", 0, -100, {}},
        {1, -1, 2, 0, 0, "2024-05-11", "", 0, 0, {{"Кухня", "Горячее", "Плов", 502, 250, 2, 0}}},
        // Shift 3 (open): a paid order of the other account, and an open order.
        {2, 2, 3, 1, 1, "2024-05-12", "2024-05-12", 10, 0,
         {{"Бар", "Напитки", "Сок", 504, 60, 1, 0}, {"Кухня", "Супы", "Борщ", 501, 120, 1, 5}}},
        {2, -1, 1, 0, -1, "2024-05-12", "", 0, 0, {{"Бар", "Напитки", "Чай", 503, 30, 3, 0}}},
    };
    return orders;
}

const std::vector<Dish>& Menu() {
    static const std::vector<Dish> menu = {
        {"Супы", "Борщ", 501, 120}, {"Горячее", "Плов", 502, 250}, {"Напитки", "Чай", 503, 30},
        {"Напитки", "Сок", 504, 60}};
    return menu;
}

double Sum(const std::function<bool(const Order&)>& take, const std::function<double(const Order&)>& value) {
    double s = 0;
    for (const Order& o : Orders())
        if (take(o)) s += value(o);
    return s;
}

double LineSum(const std::function<bool(const Order&)>& take, const std::function<bool(const Line&)>& line,
               const std::function<double(const Line&)>& value) {
    double s = 0;
    for (const Order& o : Orders())
        if (take(o))
            for (const Line& l : o.lines)
                if (line(l)) s += value(l);
    return s;
}

ReportTest::ReportTest() {
    exec("DELETE FROM LS");
    menuList = AddMenuList("Основное", 1, "2024-05-01");
    int sort = 0;
    std::string lastGroup;
    std::int64_t groupKod = 0;
    for (const Dish& d : Menu()) {
        if (d.group != lastGroup) {
            exec("INSERT INTO MENU_GROUP (KOD, KOD_SPISOK_MENU, NAME_GROUP, MY_SORT) VALUES (GEN_ID(MY_GEN, 1), " +
                 std::to_string(menuList) + ", " + Quoted(d.group) + ", " + std::to_string(++sort) + ")");
            groupKod = std::stoll(one("SELECT MAX(KOD) FROM MENU_GROUP"));
            lastGroup = d.group;
        }
        exec("INSERT INTO MENU_STR (KOD, KOD_MENU, KOD_MENU_GROUP, KOD_BLUDO_MEROV_PROGRAM, NAME, VIHOD, CENA, STATUS) "
             "VALUES (GEN_ID(MY_GEN, 1), " + std::to_string(menuList) + ", " + std::to_string(groupKod) + ", " +
             std::to_string(d.code) + ", " + Quoted(d.name) + ", '250', " + Num(d.cena) + ", '1')");
    }
    for (int i = 0; i < 3; ++i) {
        shift[i] = AddShift(i < 2 ? 11 : 1, kShiftDates[i], menuList);
        if (i < 2)
            exec(std::string("UPDATE SMENA SET DATE_CLOSE = '") + kShiftDates[i] + "' WHERE KOD = " +
                 std::to_string(shift[i]));
    }
    for (int i = 0; i < 2; ++i) waiter[i] = AddPerson(kWaiters[i], 3);
    for (int i = 0; i < 2; ++i) {
        exec("INSERT INTO LS (KOD, FIO, PASPORT, SUMMA, PERCENT, TIP, TIP_SKIDKI, DATE_REG) VALUES (GEN_ID(MY_GEN, 1), " +
             Quoted(kAccounts[i]) + ", " + Quoted(kAccountInfo[i]) + ", 0, 0, 1, 1, '2024-05-01')");
        account[i] = std::stoll(one("SELECT MAX(KOD) FROM LS"));
    }
    int number = 0;
    for (const Order& o : Orders()) {
        const std::string close = o.shiftClose < 0 ? "NULL" : std::to_string(shift[o.shiftClose]);
        const std::string ls = o.account < 0 ? "NULL" : std::to_string(account[o.account]);
        const std::string dateClose = o.dateClose.empty() ? "NULL" : Quoted(o.dateClose);
        exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_SMENA_CLOSE, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, "
             "INFO_ZAKAZ, DATE_OPEN, TIME_OPEN, DATE_CLOSE, TIME_CLOSE, KOD_LS, SUMMA, NEW_SUMMA, NACENKA, "
             "KASSA_SUMMA) VALUES (GEN_ID(MY_GEN, 1), " +
             std::to_string(shift[o.shift]) + ", " + close + ", " + std::to_string(menuList) + ", " +
             std::to_string(waiter[o.waiter]) + ", " + std::to_string(o.status) + ", " + std::to_string(++number) +
             ", 'Стол', " + Quoted(o.dateOpen) + ", '12:00:00', " + dateClose + ", " +
             (o.dateClose.empty() ? "NULL" : "'13:00:00'") + ", " + ls + ", " + Num(o.Summa()) + ", " +
             Num(o.MySumma()) + ", " + Num(o.nacenka) + ", " + Num(o.kassaSumma) + ")");
        const std::int64_t z = std::stoll(one("SELECT MAX(KOD) FROM ZAKAZ"));
        order.push_back(z);
        for (const Line& l : o.lines)
            exec("INSERT INTO ZAKAZ_STR (KOD, KOD_ZAKAZ, KOD_BLUDO_MEROV, NAME_BLUDO, NAME_GROUP, NAME_PARTNER, CENA, "
                 "KOLVO, PERCENT, ENABLE_PERCENT) VALUES (GEN_ID(MY_GEN, 1), " +
                 std::to_string(z) + ", " + std::to_string(l.code) + ", " + Quoted(l.name) + ", " + Quoted(l.group) +
                 ", " + Quoted(l.partner) + ", " + Num(l.cena) + ", " + Num(l.kolvo) + ", " +
                 std::to_string(l.percent) + ", 1)");
    }
}

}  // namespace report_test
