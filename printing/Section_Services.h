#pragma once
// Kitchen-section services the order screens call. Small stand-ins until the
// kitchen printing itself lands: the dialog's section boxes are set up from the
// sections' modes, and tickets are recorded (tests read the record), not printed.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/db.h"

class TForm_Section;

namespace section_services {

// Sections whose mode (TForm_MyPrint.RGS<k>) is 1 are unavailable: both of
// their boxes are unticked and disabled; any other section prints (first box
// ticked and enabled, second unticked but enabled).
void PrepareSections(TForm_Section& section);

struct KitchenNotice {
    std::int64_t lineKod = 0;
    std::string dish;
    int section = 0;
    bool serial = false;        // on the section's serial printer (else a template on a printer)
    std::string printer;        // the printer's name for a template
    bool deleted = false;
};

// The ticket of the current line of `line` on section `section`'s serial printer.
void PrintSectionCom(db::Query& line, int section, bool deleted);
// The ticket through the kitchen template at `scalePercent`, printed on `printer`.
void PrintSectionShablon(db::Query& line, int section, int scalePercent, const std::string& printer, bool deleted);

const std::vector<KitchenNotice>& Printed();
void ClearPrinted();

}  // namespace section_services
