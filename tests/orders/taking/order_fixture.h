#pragma once
// The whole program logged in as the administrator, with an open shift on a
// menu of one group and its basket order, the shift sheet showing; helpers to
// add dishes, orders and lines as another workstation would.

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"
#include "tests/support/program_test.h"

namespace test {

class OrderTest : public ProgramTest {
public:
    // On an embedded database, or made with `options` (a server one: see ProgramTest).
    explicit OrderTest(TempDatabaseOptions options = {});

    std::int64_t Shift() const { return shift_; }
    std::int64_t Menu() const { return menu_; }
    std::int64_t Group() const { return group_; }
    std::int64_t Basket() const { return basket_; }

    // A dish of the group; limit "NULL" for none.
    std::int64_t AddDish(const std::string& name, double price, const std::string& limit = "NULL",
                         int maxPercent = 100, int section = 1);
    std::int64_t AddOrderFor(std::int64_t person, int number, int status = 1, const std::string& kodLs = "NULL");
    std::int64_t AddLine(std::int64_t order, std::int64_t dish, const std::string& name, double price, double qty,
                         int printSection = 0);
    // A settings check box set as the start-up load sets it (nothing written).
    static void Silently(ui::CheckBox& box, bool on);
    // The shift sheet shown again (the list rebuilt) with `kod` current.
    void ShowList(std::int64_t kod = 0);
    // Makes `order` the current order with its lines loaded, as the opener does.
    void LoadOrder(std::int64_t order);
    // The dish list of the dish-choice window on `dish`.
    void LoadDish(std::int64_t dish);

private:
    std::int64_t shift_ = 0, menu_ = 0, group_ = 0, basket_ = 0;
};

}  // namespace test
