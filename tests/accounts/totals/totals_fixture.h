#pragma once
// Closed shifts with orders of every status and their lines, written as
// plain rows, and the shift totals worked out here from those rows, so that
// what the program stores and shows can be compared with an independent sum.

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/program_test.h"

namespace test {

struct FixtureLine {
    std::int64_t merov;  // the costing program's dish code
    double cena, kolvo;
    int percent;  // applied to the line's price
};

struct FixtureOrder {
    std::int64_t kod = 0, shift = 0, settledIn = 0, account = 0;
    int status = 0, number = 0, markupPercent = 0;
    double kassaSumma = 0;
    std::vector<FixtureLine> lines;
};

struct ExpectedShift {
    double summa = 0, newSumma = 0, nacenka = 0, sendToLs = 0, takeFromLs = 0, realKassa = 0;
    double skidka() const { return summa - newSumma; }
    double kassa() const { return newSumma + takeFromLs - sendToLs + nacenka; }
};

class TotalsTest : public ProgramTest {
public:
    TotalsTest();

    std::int64_t shiftA = 0, shiftB = 0, shiftOpen = 0, account = 0, waiter = 0;
    std::vector<FixtureOrder> orders;

    // The order of that number in shift A.
    FixtureOrder& OrderNo(int number);
    // Rewrites one line's quantity in the rows and in the model.
    void SetQuantity(FixtureOrder& o, std::size_t line, double kolvo);
    // The stored sums of an order from its lines, as the order window leaves them.
    void StoreOrderSums(const FixtureOrder& o);
    ExpectedShift Expected(std::int64_t shift) const;
    // The SMENA row's stored totals, as the database holds them.
    ExpectedShift Stored(std::int64_t shift);

    static double Cents(double v) { return std::nearbyint(v * 100) / 100; }
    static double Summa(const FixtureOrder& o);
    static double NewSumma(const FixtureOrder& o);
    static double Markup(const FixtureOrder& o) { return Cents(Summa(o) * o.markupPercent / 100); }
    static double Kassa(const FixtureOrder& o) { return NewSumma(o) + Markup(o) - o.kassaSumma; }

private:
    std::int64_t AddFixtureOrder(FixtureOrder o);
};

}  // namespace test
