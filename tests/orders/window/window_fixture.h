#pragma once
// An open shift with a menu of three dishes and an order with two lines,
// loaded into the order window the way the shift sheet's opener loads it
// (the window itself is not shown: the handlers run as its buttons would).

#include <cstdint>
#include <string>

#include "tests/support/program_test.h"

namespace test {

class OrderWindowTest : public ProgramTest {
public:
    explicit OrderWindowTest(const BeforeStart& beforeStart = {}, TempDatabaseOptions options = {});
    ~OrderWindowTest() override;

    std::int64_t Shift() const { return shift_; }
    std::int64_t Menu() const { return menu_; }
    std::int64_t Group() const { return group_; }
    std::int64_t Order() const { return order_; }
    // Dishes "Борщ" 120 (code 11), "Чай" 30 (code 22), "Салат" 80 (not active, code 33).
    std::int64_t Dish(int i) const { return dishes_[i]; }

    std::int64_t AddLine(std::int64_t order, std::int64_t dish, const std::string& name, double price, double kolvo,
                         int printSection = 0);
    std::int64_t AddAccount(const std::string& fio, const std::string& useNac = "N");
    void Set(const std::string& column, const std::string& value);
    std::string OrderColumn(const std::string& column);
    // Reloads QZakaz (the shift sheet's list) and QZakazStr on the order, sets
    // CanEdit as the opener does and runs the window's FormShow.
    void Load(std::int64_t order, bool canEdit = true);
    void Load() { Load(order_); }

private:
    std::int64_t shift_ = 0, menu_ = 0, group_ = 0, order_ = 0;
    std::int64_t dishes_[3] = {};
};

}  // namespace test
