/*
 * Fills the database with three shifts and their orders and keeps the same orders in memory as a
 * model. The constructor writes each row through AddFixtureOrder and stores its key in `orders`.
 * Expected then adds up the model without touching the database, while Stored reads the SMENA row,
 * and tests compare the two. That works only while model and tables agree, so a quantity has to be
 * changed through SetQuantity.
 */
#include "tests/accounts/totals/totals_fixture.h"

#include "core/CreateForms.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"

namespace test {

namespace {
std::string S(std::int64_t v) { return std::to_string(v); }
std::string D(double v) { return std::to_string(v); }
}  // namespace

TotalsTest::TotalsTest() : ProgramTest(Start::Sheets) {
    BindFormDatasets(Form_Base->MyDB, Form_Base->TransactionRead);
    waiter = AddPerson("Петров", kStatusStaff);
    exec("INSERT INTO LS (KOD, FIO, SUMMA, STATUS, PERCENT, TIP) VALUES (GEN_ID(MY_GEN, 1), 'Иванов', 0, '1', 0, 1)");
    account = std::stoll(one("SELECT MAX(KOD) FROM LS"));
    shiftA = AddShift(12, "2024-03-10");
    shiftB = AddShift(11, "2024-03-11");
    shiftOpen = AddShift(1, "2024-03-12");
    // Statuses 12 and 11 match and get closing data; the open shift, with status 1, does not.
    exec("UPDATE SMENA SET KOD_MENU_MEROV = 900, DATE_CLOSE = DATE_OPEN + 1, TIME_CLOSE = '02:00:00' WHERE STATUS > 10");
    // Stored totals that no rule would give: every recomputation shows.
    exec("UPDATE SMENA SET SUMMA_ZAKAZOV = 1, NEW_SUMMA_ZAKAZOV = 1, TAKE_FROM_LS = 1, SEND_TO_LS = 1, NACENKA = 1,"
         " REAL_KASSA = 1");
    const std::vector<FixtureOrder> rows = {
        // Shift A: the basket, a closed order with a discount, a deferred order
        // with a markup, one settled in shift B, one still open.
        {0, shiftA, 0, 0, 3, 0, 0, 0, {}},
        {0, shiftA, 0, 0, 3, 1, 0, 0, {{501, 100, 2, 10}, {502, 12.5, 2, 0}}},
        {0, shiftA, 0, account, 2, 2, 10, 0, {{501, 100, 1, 0}, {503, 40, 3, 0}}},
        {0, shiftA, shiftB, account, 4, 3, 0, 0, {{501, 80, 1, 0}}},
        {0, shiftA, 0, 0, 1, 4, 0, 0, {{502, 12.5, 5, 0}}},
        // Shift B: a closed order with a discount by sum.
        {0, shiftB, 0, 0, 3, 1, 0, 5, {{504, 30, 1, 0}}},
    };
    for (FixtureOrder o : rows) {
        // AddFixtureOrder works on its own copy, so the key must be put into this one before it
        // joins the model.
        o.kod = AddFixtureOrder(o);
        orders.push_back(o);
    }
    // The basket went in with status 3 like a closed order. Table and model are both set to 0
    // here, so Expected leaves it out.
    exec("UPDATE ZAKAZ SET STATUS = 0, SUMMA = 0, NEW_SUMMA = 0 WHERE NUMBER_ZAKAZ = 0");
    orders[0].status = 0;
}

std::int64_t TotalsTest::AddFixtureOrder(FixtureOrder o) {
    const std::int64_t kod = AddOrder(o.shift, o.status, o.number);
    // The closing shift is the settling one if given, else the order's own shift for status 3,
    // else NULL. In shift A, order 3 gets shift B, order 1 gets shift A and order 2 gets NULL.
    exec("UPDATE ZAKAZ SET KOD_PERSON = " + S(waiter) + ", KOD_LS = " + (o.account ? S(o.account) : "NULL") +
         ", KOD_SMENA_CLOSE = " + (o.settledIn ? S(o.settledIn) : o.status == 3 ? S(o.shift) : "NULL") +
         ", PERCENT_NACENKA = " + S(o.markupPercent) + ", KASSA_SUMMA = " + D(o.kassaSumma) +
         ", TIME_OPEN = '1" + S(o.number) + ":00:00' WHERE KOD = " + S(kod));
    for (const FixtureLine& l : o.lines)
        exec("INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, KOD_BLUDO_MEROV, NAME_BLUDO, CENA, KOLVO, PERCENT, ENABLE_PERCENT,"
             " STATUS) VALUES (" + S(kod) + ", " + S(l.merov) + ", 'Блюдо " + S(l.merov) + "', " + D(l.cena) + ", " +
             D(l.kolvo) + ", " + S(l.percent) + ", 1, 1)");
    o.kod = kod;
    StoreOrderSums(o);
    return kod;
}

void TotalsTest::StoreOrderSums(const FixtureOrder& o) {
    exec("UPDATE ZAKAZ SET SUMMA = " + D(Summa(o)) + ", NEW_SUMMA = " + D(NewSumma(o)) + " WHERE KOD = " + S(o.kod));
}

FixtureOrder& TotalsTest::OrderNo(int number) {
    for (FixtureOrder& o : orders)
        if (o.shift == shiftA && o.number == number) return o;
    throw std::out_of_range("no such order");
}

void TotalsTest::SetQuantity(FixtureOrder& o, std::size_t line, double kolvo) {
    o.lines.at(line).kolvo = kolvo;
    // The line is found by its dish code, so a dish may appear only once in an order. The sums in
    // ZAKAZ stay as they were.
    const std::string key =
        one("SELECT MIN(KOD) FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + S(o.kod) + " AND KOD_BLUDO_MEROV = " +
            S(o.lines[line].merov));
    exec("UPDATE ZAKAZ_STR SET KOLVO = " + D(kolvo) + " WHERE KOD = " + key);
}

double TotalsTest::Summa(const FixtureOrder& o) {
    double s = 0;
    for (const FixtureLine& l : o.lines) s += Cents(l.cena * l.kolvo);
    return s;
}

double TotalsTest::NewSumma(const FixtureOrder& o) {
    double s = 0;
    // Each line is rounded before it is added: 100 less 10 % times 2 gives 180, and 12.5 * 2 gives
    // 25, so 205.
    for (const FixtureLine& l : o.lines) s += Cents(l.cena * (100 - l.percent) / 100 * l.kolvo);
    return s;
}

ExpectedShift TotalsTest::Expected(std::int64_t shift) const {
    ExpectedShift e;
    double kassa = 0;
    for (const FixtureOrder& o : orders) {
        if (o.shift == shift && o.status > 1) {
            e.summa += Summa(o);
            e.newSumma += NewSumma(o);
            e.nacenka += Markup(o);
            kassa += Kassa(o);
        }
        // An order with status 4 counts twice: as sent in the shift that took it and as taken in
        // the shift that settled it.
        if (o.shift == shift && (o.status == 2 || o.status == 4)) e.sendToLs += NewSumma(o) + Markup(o);
        if (o.settledIn == shift && o.status == 4) e.takeFromLs += NewSumma(o) + Markup(o);
    }
    e.realKassa = kassa - e.sendToLs + e.takeFromLs;
    return e;
}

ExpectedShift TotalsTest::Stored(std::int64_t shift) {
    const Rows r = rows("SELECT SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV, NACENKA, SEND_TO_LS, TAKE_FROM_LS, REAL_KASSA"
                        " FROM SMENA WHERE KOD = " + S(shift));
    ExpectedShift e;
    // The pointers must stay in the order of the SELECT's columns, since values are matched by
    // position alone.
    double* f[] = {&e.summa, &e.newSumma, &e.nacenka, &e.sendToLs, &e.takeFromLs, &e.realKassa};
    for (int i = 0; i < 6; ++i) *f[i] = std::stod(r.at(0).at(i));
    return e;
}

}  // namespace test
