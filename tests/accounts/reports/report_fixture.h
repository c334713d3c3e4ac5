#pragma once
// Known orders for the report tests: three shifts (two closed, one open),
// two waiters, two personal accounts and dishes of two partners, with a
// deferred order of the first shift settled in the second, one deferred and
// never paid, an empty order closed by an amount and an open order. The
// tests compute what a report must show from Orders() with their own loops
// and compare it with the printed or filled document.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/core/shifts/sheet_fixture.h"

namespace report_test {

struct Line {
    std::string partner, group, name;
    std::int64_t code;  // the costing program's dish code
    double cena, kolvo;
    int percent;  // line discount in per cent
    double Summa() const { return cena * kolvo; }
    double MySumma() const { return cena * (100 - percent) / 100 * kolvo; }
};

struct Order {
    int shift;       // index of the opening shift (0..2)
    int shiftClose;  // index of the shift that took the money, -1 none
    int status;      // ZAKAZ.STATUS
    int waiter;      // 0 or 1
    int account;     // -1 none, 0 or 1
    std::string dateOpen, dateClose;  // "YYYY-MM-DD"; dateClose empty when unpaid
    double nacenka, kassaSumma;       // markup, discount by sum (negative: an empty order's amount)
    std::vector<Line> lines;

    double Summa() const;
    double MySumma() const;
};

struct Dish {
    std::string group, name;
    std::int64_t code;
    double cena;
};

const std::vector<Order>& Orders();
const std::vector<Dish>& Menu();
inline const char* const kShiftDates[3] = {"2024-05-10", "2024-05-11", "2024-05-12"};
inline const char* const kWaiters[2] = {"Иванов", "Петрова"};
inline const char* const kAccounts[2] = {"Альфа", "Бета"};
inline const char* const kAccountInfo[2] = {"Гости", "Офис"};

// Sums over the orders that pass `take`.
double Sum(const std::function<bool(const Order&)>& take, const std::function<double(const Order&)>& value);
double LineSum(const std::function<bool(const Order&)>& take, const std::function<bool(const Line&)>& line,
               const std::function<double(const Line&)>& value);

class ReportTest : public test::SheetTest {
protected:
    ReportTest();

    std::int64_t shift[3] = {};
    std::int64_t waiter[2] = {};
    std::int64_t account[2] = {};
    std::int64_t menuList = 0;
    std::vector<std::int64_t> order;  // keys, as Orders()
};

}  // namespace report_test
