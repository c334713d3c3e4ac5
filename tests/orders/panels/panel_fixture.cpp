/*
 * Prepares an open shift dated 15 March 2024 with one menu and one group, and redirects the links
 * the dish panels call, so that a click on a panel button ends in a recorded call and not in an
 * order line. The shift rows are inserted before QSmenaOpen is reopened, because the query shows
 * only what existed when it was opened. The helpers write straight to the tables.
 */
#include "tests/orders/panels/panel_fixture.h"

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "orders/PanelLinks.h"
#include "orders/PanelRows.h"

namespace test {

PanelTest::PanelTest() : ProgramTest(Start::Sheets) {
    menu = AddMenuList("Меню дня", 1);
    shift = AddShift(1, "2024-03-15", menu);
    soups = AddGroup("Супы");
    Form_Base->QSmenaOpen.Close();
    Form_Base->QSmenaOpen.Open();
    QuickPanelLoaded = false;
    TouchPanelLoaded = false;
    // A key of 0 asks for a new line and gets the next number from 5001 on. For an existing line
    // the same key comes back, or 0 when the quantity is 0, meaning the line is gone. The call is
    // recorded even when it is then refused.
    orders::panels::Links().WriteLine = [this](db::Query& dish, std::int64_t key, double q) {
        calls.push_back({dish.FieldByName("KOD_BLUDO_MEROV_PROGRAM").AsInt64(), key, q});
        if (refuse) return orders::panels::LineWrite{false, 0};
        if (key == 0) return orders::panels::LineWrite{true, nextKey++};
        return orders::panels::LineWrite{true, q == 0 ? 0 : key};
    };
    orders::panels::Links().OrderStopped = [] { return false; };
    orders::panels::Links().ShowTotals = [this] { ++totals; };
}

// The links hold lambdas that capture this fixture, so they must be emptied before it disappears.
PanelTest::~PanelTest() { orders::panels::Links() = {}; }

std::int64_t PanelTest::AddGroup(const std::string& name) {
    exec("INSERT INTO MENU_GROUP (KOD, KOD_SPISOK_MENU, NAME_GROUP) VALUES (GEN_ID(MY_GEN, 1), " +
         std::to_string(menu) + ", '" + name + "')");
    return std::stoll(one("SELECT MAX(KOD) FROM MENU_GROUP"));
}

std::int64_t PanelTest::AddDish(std::int64_t group, std::int64_t code, const std::string& name, double price,
                                const std::string& status) {
    exec("INSERT INTO MENU_STR (KOD, KOD_MENU, KOD_MENU_GROUP, KOD_BLUDO_MEROV_PROGRAM, NAME, CENA, STATUS) VALUES "
         "(GEN_ID(MY_GEN, 1), " +
         std::to_string(menu) + ", " + std::to_string(group) + ", " + std::to_string(code) + ", '" + name + "', " +
         std::to_string(price) + ", '" + status + "')");
    return std::stoll(one("SELECT MAX(KOD) FROM MENU_STR"));
}

void PanelTest::StoreButton(const std::string& key, std::int64_t code, int n, double colour) {
    exec("INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM, MEMO_PARAM, INTEGER_PARAM, FLOAT_PARAM) VALUES ('" + key +
         "', '" + std::to_string(code) + "', 'старое имя', " + std::to_string(n) + ", " + std::to_string(colour) + ")");
}

db::Query& PanelTest::OpenShiftOrders() {
    db::Query& orders = Form_Base->QZakaz;
    orders.Close();
    std::vector<std::string> lines;
    // The last two lines of the query are replaced by a join and a filter on the shift. Writing i
    // + 2 < Count avoids the unsigned wrap that Count - 2 would give on a short query.
    for (std::size_t i = 0; i + 2 < orders.SQL.Count(); ++i) lines.push_back(orders.SQL[i]);
    orders.SQL = {};
    for (const std::string& l : lines) orders.SQL.Add(l);
    orders.SQL.Add("LEFT OUTER Join LS On Zakaz.Kod_LS = LS.Kod");
    orders.SQL.Add("where Zakaz.KOD_SMENA = :K");
    orders.ParamByName("K").AsInt64(shift);
    orders.Open();
    return orders;
}

}  // namespace test
