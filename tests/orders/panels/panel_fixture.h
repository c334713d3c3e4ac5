#pragma once
// An open shift with a menu of a few dishes, and a recording stand-in for the
// order-line writer, so that what a panel asks of the writer can be read back.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "tests/support/program_test.h"

namespace test {

struct WriterCall {
    std::int64_t dishCode;
    std::int64_t lineKey;
    double quantity;
    bool operator==(const WriterCall&) const = default;
};

class PanelTest : public ProgramTest {
public:
    PanelTest();
    ~PanelTest() override;

    // A group of the open shift's menu and a dish in it (STATUS '1' is on).
    std::int64_t AddGroup(const std::string& name);
    std::int64_t AddDish(std::int64_t group, std::int64_t code, const std::string& name, double price = 100,
                         const std::string& status = "1");
    // A stored button row as the set-up writes one.
    void StoreButton(const std::string& key, std::int64_t code, int n, double colour = 0);

    // QZakaz as the shift sheet leaves it: the open shift's orders.
    db::Query& OpenShiftOrders();

    std::int64_t menu = 0, shift = 0, soups = 0;

    // What the panels handed to the order-line writer.
    std::vector<WriterCall> calls;
    bool refuse = false;
    std::int64_t nextKey = 5001;
    int totals = 0;
};

}  // namespace test
