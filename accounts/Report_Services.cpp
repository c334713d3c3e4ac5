#include "accounts/Report_Services.h"

#include "accounts/Unit_Itogi.h"
#include "accounts/Unit_ItogiPrint.h"

namespace report_services {

namespace {
std::vector<std::int64_t>& Log() {
    static std::vector<std::int64_t> log;
    return log;
}
}  // namespace

void PrintShiftTotals() {
    if (Form_ItogiPrint && Form_ItogiPrint->BtnOK.OnClick) {
        Form_ItogiPrint->BtnOK.OnClick(Form_ItogiPrint->BtnOK);
        return;
    }
    if (Form_Itogi && Form_Itogi->QSmenaI.Active() && !Form_Itogi->QSmenaI.IsEmpty())
        Log().push_back(Form_Itogi->QSmenaI.FieldByName("KOD").AsInt64());
}

const std::vector<std::int64_t>& Requested() { return Log(); }
void ClearRequested() { Log().clear(); }

}  // namespace report_services
