#include <stdexcept>

#include "core/schema/upgrade/Upgrade.h"

namespace upgrade {

// Built without the automation layer: step 5 cannot make its workbook.
void MakeSectionWorkbook(const std::filesystem::path&) {
    throw std::runtime_error("this build has no spreadsheet automation (\"Excel.Application\")");
}

}  // namespace upgrade
