/*
 * Routes the dish panels' calls to a replaceable function when one is set in the shared links, and
 * otherwise to the order window's forms. Each call looks at the links afresh, so a replacement
 * takes effect at once.
 */
#include "orders/PanelLinks.h"

#include "core/Unit_Base.h"
#include "orders/Unit_Prg.h"
#include "orders/Unit_Sdacha.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"

namespace orders::panels {

OrderLinks& Links() {
    // Built on first use and shared by all callers, since it is returned by reference.
    static OrderLinks links;
    return links;
}

LineWrite WriteLine(db::Query& dish, std::int64_t lineKey, double quantity) {
    if (Links().WriteLine) return Links().WriteLine(dish, lineKey, quantity);
    LineWrite w;
    w.lineKey = lineKey;
    w.done = Form_Vibor->SetZakazStr(dish, w.lineKey, quantity);
    return w;
}

bool OrderStopped() { return Links().OrderStopped ? Links().OrderStopped() : Form_Zakaz->CheckZakazStatus(); }

void ShowTotals() {
    if (Links().ShowTotals)
        Links().ShowTotals();
    else
        Form_Zakaz->ShowSumma();
}

void PrepareChange(double total) {
    if (Links().PrepareChange) {
        Links().PrepareChange(total);
        return;
    }
    // The panel's order is open, so the dialog may close it.
    Form_Sdacha->Prepare(total, true);
}

db::Query& DishQuery() { return Form_Prg->QDish; }

std::int64_t OpenShiftMenu() {
    db::Query& open = Form_Base->QSmenaOpen;
    // A closed query is ruled out first; both cases give 0, which LoadStoredButtons takes as no
    // menu.
    if (!open.Active() || open.IsEmpty()) return 0;
    return open.FieldByName("KOD_MENU").AsInt64();
}

}  // namespace orders::panels
