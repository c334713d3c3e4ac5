#pragma once
// Stand-in for the shift-totals report until the reports land: runs the report
// dialog's OK handler when it has one, else records the shift it was asked for.

#include <cstdint>
#include <vector>

namespace report_services {

// The totals report ("Итоги реализаций смен") of the shift current in
// Form_Itogi->QSmenaI, as the report dialog's OK runs it.
void PrintShiftTotals();

// Shifts the stand-in was asked to report on.
const std::vector<std::int64_t>& Requested();
void ClearRequested();

}  // namespace report_services
