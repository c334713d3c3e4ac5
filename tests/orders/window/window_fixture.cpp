/*
 * Builds the order window's starting state in a temporary database and brings the program's global
 * forms in line with it. The constructor inserts the menu, shift, order and lines in that order,
 * because each needs the keys of those before it, and then calls Load. The helpers write and read
 * the database directly, so a test that changes rows through them calls Load again before it
 * expects the window to see them.
 */
#include "tests/orders/window/window_fixture.h"

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Zakaz.h"

namespace test {

namespace {
std::string S(std::int64_t v) { return std::to_string(v); }
}  // namespace

OrderWindowTest::OrderWindowTest(const BeforeStart& beforeStart, TempDatabaseOptions options)
    : ProgramTest(Start::Sheets, beforeStart, std::move(options)) {
    menu_ = AddMenuList("Обед", 1);
    exec("INSERT INTO MENU_GROUP (KOD_SPISOK_MENU, NAME_GROUP, MY_SORT, KOD_PARTNER_MEROV_PROGRAM, STATUS) VALUES (" +
         S(menu_) + ", 'Горячее', 1, 0, '1')");
    // The INSERT names no KOD, so the new key is read back as the highest one; this holds while
    // keys rise and nothing else inserts in between.
    group_ = std::stoll(one("SELECT MAX(KOD) FROM MENU_GROUP"));
    // Name, price, S_KOD and STATUS; the INSERT below takes the last two in swapped order.
    const char* dishes[3][4] = {{"Борщ", "120", "11", "1"}, {"Чай", "30", "22", "1"}, {"Салат", "80", "33", "0"}};
    for (int i = 0; i < 3; ++i) {
        exec("INSERT INTO MENU_STR (KOD, KOD_MENU_GROUP, NAME, CENA, MAX_PERCENT, LIMIT, STATUS, S_KOD, SECTION, MY_TIME)"
             " VALUES (GEN_ID(MY_GEN, 1), " + S(group_) + ", '" + dishes[i][0] + "', " + dishes[i][1] + ", 0, NULL, '" +
             dishes[i][3] + "', '" + dishes[i][2] + "', 1, 15)");
        dishes_[i] = std::stoll(one("SELECT MAX(KOD) FROM MENU_STR"));
    }
    shift_ = AddShift(1, "2024-03-15", menu_);
    order_ = AddOrder(shift_, 1, 7);
    exec("UPDATE ZAKAZ SET KOD_LS = NULL, KOD_MENU = " + S(menu_) + " WHERE KOD = " + S(order_));
    AddLine(order_, dishes_[0], "Борщ", 120, 2);
    AddLine(order_, dishes_[1], "Чай", 30, 1);
    Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Smena);
    // Reopened so that the dataset includes the shift just inserted by SQL.
    Form_Base->QSmenaOpen.Close();
    Form_Base->QSmenaOpen.Open();
    Form_Zakaz->CanEdit = true;
    // Set before Load, which runs FormShow and does not set this flag itself.
    Form_Zakaz->JustOpened = true;
    Load();
    // Drops messages from the setup, so a test sees just its own.
    host().clearMessageBoxes();
}

OrderWindowTest::~OrderWindowTest() = default;

std::int64_t OrderWindowTest::AddLine(std::int64_t order, std::int64_t dish, const std::string& name, double price,
                                      double kolvo, int printSection) {
    exec("INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, KOD_BLUDO, NAME_BLUDO, KOD_GROUP, PERCENT, ENABLE_PERCENT, CENA, KOLVO,"
         " STATUS, SECTION, PRINT_SECTION, MY_TIME) VALUES (" + S(order) + ", " + S(dish) + ", '" + name + "', " +
         S(group_) + ", 0, 0, " + std::to_string(price) + ", " + std::to_string(kolvo) + ", 1, 1, " +
         std::to_string(printSection) + ", 15)");
    return std::stoll(one("SELECT MAX(KOD) FROM ZAKAZ_STR"));
}

std::int64_t OrderWindowTest::AddAccount(const std::string& fio, const std::string& useNac) {
    exec("INSERT INTO LS (KOD, FIO, SUMMA, STATUS, PERCENT, TIP, USE_NAC) VALUES (GEN_ID(MY_GEN, 1), '" + fio +
         "', 0, '1', 10, 1, '" + useNac + "')");
    return std::stoll(one("SELECT MAX(KOD) FROM LS"));
}

// The value goes into the statement as raw SQL: NULL or a number works as it is, text must bring
// its own quotes.
void OrderWindowTest::Set(const std::string& column, const std::string& value) {
    exec("UPDATE ZAKAZ SET " + column + " = " + value + " WHERE KOD = " + S(order_));
}

std::string OrderWindowTest::OrderColumn(const std::string& column) {
    return one("SELECT " + column + " FROM ZAKAZ WHERE KOD = " + S(order_));
}

void OrderWindowTest::Load(std::int64_t order, bool canEdit) {
    // The shift sheet's list, as the opener finds it.
    Form_Main->Sheet_SmenaShow(Form_Main->Sheet_Smena);
    db::Query& z = Form_Base->QZakaz;
    // A failed ASSERT leaves Load only; the caller runs on with the lines not reloaded.
    ASSERT_TRUE(z.Locate("KOD", db::Value(static_cast<long long>(order))));
    db::Query& l = Form_Base->QZakazStr;
    l.Close();
    // Ordering by KOD keeps the lines in order of insertion, so First() lands on "Борщ".
    l.SQL = {"SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ ORDER BY KOD"};
    l.ParamByName("KZ").AsInt64(order);
    l.Open();
    Form_Zakaz->CanEdit = canEdit;
    Form_Zakaz->FormShow(*Form_Zakaz);
}

}  // namespace test
