// Races of order taking between this workstation (the program) and another
// one (the test's own attachment), both on one database of the Firebird
// server: what the other does lands between two steps of a user here.

#include <string>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderData.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_Zakaz.h"
#include "tests/orders/taking/order_fixture.h"

namespace {

using test::Rows;

std::string S(std::int64_t v) { return std::to_string(v); }

class OrderRaces : public test::OrderTest {
protected:
    OrderRaces() : OrderTest(test::TempDatabaseOptions::Server()) {}
};

// ------------------------------------------------------------------ a new order after the shift turned

struct TurnCase {
    const char* name;
    bool closedOrderInOldList;  // else only the old shift's basket is listed
};

class NewOrderAfterShiftTurn : public OrderRaces, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(NewOrderAfterShiftTurn, TheWindowOpensTheOrderJustMadeAndTheSheetFollows) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const std::int64_t old = GetParam().closedOrderInOldList ? AddOrderFor(AdminKod(), 1, 3) : Basket();
    ShowList(old);
    ASSERT_TRUE(orders::LocateKod(Form_Base->QZakaz, old));
    // Another workstation closes the shift and opens the next one.
    exec("UPDATE SMENA SET STATUS = 10 WHERE KOD = " + S(Shift()));
    const std::int64_t next = AddShift(1, "2024-03-15", Menu());

    std::string shown;
    bool editable = false;
    host().expectModal<TForm_NewZakaz>([](TForm_NewZakaz& d) { d.BitBtn1.Click(); });
    host().expectModal<TForm_Zakaz>([&](TForm_Zakaz& z) {
        shown = Form_Base->QZakaz.FieldByName("KOD").AsString();
        editable = z.CanEdit;
        z.ModalResult(ui::mrOk);
    });
    Form_Main->Btn_NewZak.Click();

    const std::string made = one("SELECT KOD FROM ZAKAZ WHERE KOD_SMENA = " + S(next) + " AND NUMBER_ZAKAZ = 1");
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(shown, made);
    EXPECT_TRUE(editable);
    // The sheet lists the open shift's orders now.
    EXPECT_TRUE(orders::LocateKod(Form_Base->QZakaz, std::stoll(made)));
    EXPECT_FALSE(orders::LocateKod(Form_Base->QZakaz, old));
    EXPECT_EQ(Form_Base->QSmenaOpen.FieldByName("KOD").AsInt64(), next);
    // The old shift's orders are as they were.
    EXPECT_EQ(rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + S(old)), (Rows{{GetParam().closedOrderInOldList ? "3" : "0"}}));
}

INSTANTIATE_TEST_SUITE_P(Lists, NewOrderAfterShiftTurn,
                         ::testing::Values(TurnCase{"ClosedOrderListed", true}, TurnCase{"BasketOnly", false}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
