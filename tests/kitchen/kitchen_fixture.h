#pragma once
// An order with one line in each of sections 1, 2 and 3 (Борщ 2, Чай 1,
// Салат 1.5), its header fixed ("N7 Стол 3, <waiter> 12:34" at a fixed clock),
// and the section set-ups the tickets go to: a serial printer on a
// pseudo-terminal, a printer, the kitchen monitor, or no printing.

#include <memory>
#include <string>

#include "tests/orders/window/window_fixture.h"
#include "tests/platform/serial/test_support.h"

namespace kitchen_test {

enum class Way { Serial, Printer, Monitor, None };

class KitchenTest : public test::OrderWindowTest {
public:
    KitchenTest();
    ~KitchenTest() override;

    // Section n prints as given; a serial section on `pty` with `width` characters.
    void Section(int n, Way s, PtyPair* pty = nullptr, const std::string& printer = "", int width = 20);
    // Section n's serial printer on a device that is not there; its path.
    std::string SwitchedOff(int n);
    // PRINT_SECTION of the three lines, in their order: "1 1 0".
    std::string Marks();
    // The dialog prepared and its OK pressed, as the "Секции" button and OK would.
    void PrintTickets();
    // What a serial printer received: everything up to the end of one ticket.
    static std::string Ticket(PtyPair& pty);
    // Text as the printer takes it (code page 866).
    static std::string Cp866(const std::string& utf8);
    // The serial ticket's header line with its extra line feed.
    std::string Header() const;
    // One serial ticket line of `width` characters.
    static std::string Row(const std::string& name, const std::string& qty, int width = 20);
    static std::string End() { return std::string(7, '\n'); }

    std::int64_t line[3] = {};
    std::string fio;
};

}  // namespace kitchen_test
