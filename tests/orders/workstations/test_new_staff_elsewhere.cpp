// A cashier added on workstation B while workstation A runs with the staff
// list it read before; the cashier logs in on A and makes a new order on
// its fast-food panel, then on its shift sheet: each order, and its audit
// line, is that cashier's, never the list's first employee's. OS processes
// of the program on the Firebird server.

#include <gtest/gtest.h>

#include <string>

#include "platform/shell/lsan_suppressions.h"
#include "tests/orders/workstations/receipt_mark_world.h"
#include "tests/support/firebird_env.h"

namespace {

using namespace marktest;

// The number a line "NAME N" of the process's output gives, or -1.
std::int64_t Said(const load::Process& p, const std::string& name) {
    std::ifstream in(p.out);
    for (std::string l; std::getline(in, l);)
        if (l.rfind(name + " ", 0) == 0) return std::stoll(l.substr(name.size() + 1));
    return -1;
}

TEST(NewStaffElsewhere, ACashierAddedOnAnotherWorkstationGetsTheOrdersItMakesHere) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    const std::string fio = "Сидорова Ольга";
    auto options = [&](const char* id) {
        load::StartOptions o{{}, Machine(w.root, id, std::string("kassa-") + id)};
        o.env.insert(o.env.end(), {{"VORLANTO_WS_FIO", fio}, {"VORLANTO_WS_LOGIN", "sidorova"},
                                   {"VORLANTO_WS_GO", w.root + "/go"}});
        return o;
    };
    // A runs, its staff list read before the cashier exists.
    load::Process a = w.Task("new-orders", 0, w.waiter, 0, options("aaaa"));
    Reaped reapA(a);
    ASSERT_TRUE(Eventually([&] { return Saw(a, "ready"); })) << a.out;
    load::Process b = w.Task("add-cashier", 1, w.chief, 0, options("bbbb"));
    Reaped reapB(b);
    ASSERT_EQ(load::Wait(b), 0) << b.out;
    b.pid = 0;
    const std::int64_t cashier = Said(b, "added");
    ASSERT_GT(cashier, 0) << b.out;
    EXPECT_EQ(w.db.rows("SELECT FIO, STATUS_PERSON FROM PERSON WHERE KOD = " + std::to_string(cashier)),
              (test::Rows{{fio, "2"}}));

    Touch(w.root + "/go");
    ASSERT_EQ(load::Wait(a), 0) << a.out;
    a.pid = 0;
    EXPECT_EQ(Said(a, "logged in"), cashier);
    const std::int64_t panel = Said(a, "panel"), sheet = Said(a, "sheet");
    EXPECT_GT(panel, 0);
    EXPECT_GT(sheet, 0);
    EXPECT_EQ(Join(load::Read(a.out).messages), "");
    const std::string k = std::to_string(cashier);
    EXPECT_EQ(w.db.rows("SELECT KOD, KOD_PERSON FROM ZAKAZ WHERE NUMBER_ZAKAZ > 1 ORDER BY NUMBER_ZAKAZ"),
              (test::Rows{{std::to_string(panel), k}, {std::to_string(sheet), k}}));
    EXPECT_EQ(w.db.rows("SELECT K_LOGIN, NAME_PERSON, TEXT FROM MY_LOG WHERE TEXT STARTING WITH 'Новый заказ' "
                        "ORDER BY KOD"),
              (test::Rows{{k, fio, "Новый заказ,  № 2, обслуживает < " + fio + " >"},
                          {k, fio, "Новый заказ,  № 3, обслуживает < " + fio + " >"}}));
}

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) { return load::TestMain(argc, argv); }
