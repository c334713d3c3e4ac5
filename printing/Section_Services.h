#pragma once
// Stand-in for the kitchen-ticket operations the order screens call until the
// kitchen printing lands: each call is recorded (tests read the record) and
// nothing is printed.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/db.h"

namespace section_services {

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
