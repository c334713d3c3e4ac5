#pragma once
// A waiter of the workstations load (workstation_load.h) started with
// VORLANTO_WS_WAY takes every new order that way instead of through the
// shift sheet's "Новый":
//   fast-food  the touch panel of "ФастФуд 2", the main window hidden, as a
//              cashier has it from the login on: "Новый", one to three dish
//              cells (now and then a portion taken back), "Чек" paid exactly;
//              an order with nothing sold is cancelled on the panel
//   pre-order  a pre-order made on the pre-order sheet and taken into the
//              shift ("Перевести в смену"), then opened from the shift sheet
//              and served there: dishes and the close; a pre-order the
//              shift refused is taken in at the next try
// Each close that went through is written "closed K MS", as the waiter's.

#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>

#include "platform/ui/headless.h"
#include "tests/orders/workstations/workstation_load.h"

class TForm_Zakaz;

namespace load {

// What the waiter's process lends the other ways.
struct WaiterLife {
    std::ostream& out;
    std::mt19937& rnd;
    // Whether to take another order: false once the time is up; waits while
    // the shift chief asks the waiters to pause.
    std::function<bool()> working;
    // The waiter's pause between two orders.
    std::function<void()> idle;
    // Dishes, their changes and the close of the order the order window shows.
    std::function<void(TForm_Zakaz&)> takeOrder;
};

// The orders taken `way` until the time is up; false when there is no such way.
bool TakeOrdersBy(const std::string& way, ui::HeadlessHost& host, const WaiterLife& life);

// For the fast-food way: the load's dishes get codes in the menu its shifts
// open with, and the touch panel one cell for each.
void PrepareTouchPanel(test::TempDatabase& db, const Setup& setup);

}  // namespace load
