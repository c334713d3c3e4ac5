#pragma once
// The dish panels' links into the order window and the line writer, and the
// data module's objects they work on.

#include <cstdint>
#include <functional>

#include "platform/db/db.h"

namespace orders::panels {

// The order-line writer's answer: done is false when the dish's limit refused
// the quantity; lineKey is the new line's key after an add, the given key after
// a change, 0 after a delete.
struct LineWrite {
    bool done = false;
    std::int64_t lineKey = 0;
};

// The order window and the line writer as the panels use them: unset, they are
// TForm_Vibor.SetZakazStr, TForm_Zakaz.CheckZakazStatus and TForm_Zakaz.ShowSumma
// (and the change dialog's own fields); a test may put its own in.
struct OrderLinks {
    std::function<LineWrite(db::Query& dish, std::int64_t lineKey, double quantity)> WriteLine;
    // True: the order was deleted or closed meanwhile, the caller stops.
    std::function<bool()> OrderStopped;
    std::function<void()> ShowTotals;
    // Readies the change dialog for a fresh entry against `total`.
    std::function<void(double total)> PrepareChange;
};
OrderLinks& Links();
// Through the links when set, else the order window's own routines.
LineWrite WriteLine(db::Query& dish, std::int64_t lineKey, double quantity);
bool OrderStopped();
void ShowTotals();
void PrepareChange(double total);

// The panels' own query for the pressed dish: the line writer works with the
// shared read queries itself, so the dish row must not sit in one of them.
db::Query& DishQuery();

// The open shift's menu key, 0 when no shift is open.
std::int64_t OpenShiftMenu();

}  // namespace orders::panels
