// The simulator as a server library: libvorlanto_fiscal_sim.so.
#include "platform/fiscal_sim/fiscal_sim.h"

namespace {
automation::ServerModule& module() {
    static automation::ServerModule m({{fiscal_sim::kClass, &fiscal_sim::create}});
    return m;
}
}  // namespace

VORLANTO_AUTOMATION_SERVER(module())
