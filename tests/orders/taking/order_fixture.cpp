/*
 * Sets up a small working day in the test database: a menu with one group, an open shift on it and
 * a basket order, then has the shift sheet list them. The Add helpers write plain SQL past the
 * windows' datasets, and ShowList, LoadOrder and LoadDish open those datasets again on the rows.
 * The keys of menu, group and shift go into later inserts, so the constructor's steps depend on
 * their order.
 */
#include "tests/orders/taking/order_fixture.h"

#include "core/CreateForms.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Vibor.h"

namespace test {

namespace {
std::string S(std::int64_t v) { return std::to_string(v); }
}  // namespace

OrderTest::OrderTest(TempDatabaseOptions options) : ProgramTest(Start::Sheets, {}, std::move(options)) {
    // The windows' own datasets read through the data module, as at start-up.
    BindFormDatasets(Form_Base->MyDB, Form_Base->TransactionRead);
    menu_ = AddMenuList("Обед", 1, "2024-03-01", 77);
    exec("INSERT INTO MENU_GROUP (KOD, KOD_SPISOK_MENU, KOD_GROUP_MEROV_PROGRAM, NAME_GROUP, MY_SORT, "
         "KOD_PARTNER_MEROV_PROGRAM, NAME_PARTNER_MEROV_PROGRAM, STATUS) VALUES (GEN_ID(MY_GEN, 1), " +
         S(menu_) + ", 5, 'Супы', 1, 7, 'Кухня', '1')");
    // The largest KOD is the row just inserted, since MY_GEN hands out rising keys; this holds
    // while nothing else inserts in between.
    group_ = std::stoll(one("SELECT MAX(KOD) FROM MENU_GROUP"));
    shift_ = AddShift(1, "2024-03-15", menu_);
    basket_ = AddOrderFor(AdminKod(), 0, 0);
    DataReady = true;
    ShowList();
    host().clearMessageBoxes();
}

// The name goes between quotes as it is, so a caller doubles its apostrophes; limit goes in
// unquoted, so "NULL" becomes an SQL null.
std::int64_t OrderTest::AddDish(const std::string& name, double price, const std::string& limit, int maxPercent,
                                int section) {
    exec("INSERT INTO MENU_STR (KOD, KOD_MENU, KOD_MENU_GROUP, KOD_BLUDO_MEROV_PROGRAM, NAME, CENA, MAX_PERCENT, "
         "LIMIT, STATUS, SECTION, MY_TIME, MY_ALARM) VALUES (GEN_ID(MY_GEN, 1), " +
         S(menu_) + ", " + S(group_) + ", 900, '" + name + "', " + std::to_string(price) + ", " + S(maxPercent) +
         ", " + limit + ", '1', " + S(section) + ", 15, 3)");
    return std::stoll(one("SELECT MAX(KOD) FROM MENU_STR"));
}

std::int64_t OrderTest::AddOrderFor(std::int64_t person, int number, int status, const std::string& kodLs) {
    // The order number doubles as the minute of opening: 3 gives 12:03:00, 12 gives 12:12:00, so
    // it has to stay within 0 to 59.
    exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN,"
         " TIME_OPEN, KOD_LS) VALUES (GEN_ID(MY_GEN, 1), " +
         S(shift_) + ", " + S(menu_) + ", " + S(person) + ", " + S(status) + ", " + S(number) +
         ", 'Стол', '2024-03-15', '12:" + (number < 10 ? "0" : "") + S(number) + ":00', " + kodLs + ")");
    return std::stoll(one("SELECT MAX(KOD) FROM ZAKAZ"));
}

std::int64_t OrderTest::AddLine(std::int64_t order, std::int64_t dish, const std::string& name, double price,
                                double qty, int printSection) {
    exec("INSERT INTO ZAKAZ_STR (KOD, KOD_ZAKAZ, KOD_BLUDO, NAME_BLUDO, PERCENT, ENABLE_PERCENT, CENA, KOLVO, STATUS, "
         "SECTION, PRINT_SECTION, NAME_PARTNER) VALUES (GEN_ID(MY_GEN, 1), " +
         S(order) + ", " + S(dish) + ", '" + name + "', 0, 0, " + std::to_string(price) + ", " + std::to_string(qty) +
         ", 1, 2, " + S(printSection) + ", 'Кухня')");
    return std::stoll(one("SELECT MAX(KOD) FROM ZAKAZ_STR"));
}

// DataReady is down only while the box changes, and is up afterwards whatever it was before.
void OrderTest::Silently(ui::CheckBox& box, bool on) {
    DataReady = false;
    box.Checked(on);
    DataReady = true;
}

void OrderTest::ShowList(std::int64_t kod) {
    // The sheet's show handler builds the list (the main window is hidden in
    // tests); the sheet enabled, as the login leaves it.
    Form_Main->Sheet_Smena.Enabled(true);
    Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Smena);
    Form_Main->Sheet_SmenaShow(Form_Main->Sheet_Smena);
    // With kod 0 the current row stays where the show handler left it.
    if (kod) Form_Base->QZakaz.Locate("KOD", db::Value(static_cast<long long>(kod)));
}

void OrderTest::LoadOrder(std::int64_t order) {
    ShowList(order);
    db::Query& lines = Form_Base->QZakazStr;
    // The query is closed before its text and parameter change, as an earlier call may have left
    // it open on another order.
    if (lines.Active()) lines.Close();
    lines.SQL = {"SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ ORDER BY KOD"};
    lines.ParamByName("KZ").AsInt64(order);
    lines.Open();
}

// Opening leaves the first group by partner and MY_SORT current, and OpenDishes follows it. A dish
// of 0 matches no key, which serves to open both lists only.
void OrderTest::LoadDish(std::int64_t dish) {
    db::Query& g = Form_Vibor->QGroup;
    if (g.Active()) g.Close();
    g.SQL = {"Select * from MENU_GROUP WHERE KOD_SPISOK_MENU = :KSM AND STATUS > '0' ORDER BY "
             "KOD_PARTNER_MEROV_PROGRAM, MY_SORT"};
    g.ParamByName("KSM").AsInt64(menu_);
    g.Open();
    Form_Vibor->OpenDishes();
    Form_Vibor->QStr.Locate("KOD", db::Value(static_cast<long long>(dish)));
}

}  // namespace test
