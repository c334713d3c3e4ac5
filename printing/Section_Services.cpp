#include "printing/Section_Services.h"

namespace section_services {

namespace {
std::vector<KitchenNotice>& Log() {
    static std::vector<KitchenNotice> log;
    return log;
}

KitchenNotice Notice(db::Query& line, int section, bool deleted) {
    KitchenNotice n;
    n.lineKod = line.FieldByName("KOD").AsInt64();
    n.dish = line.FieldByName("NAME_BLUDO").AsString();
    n.section = section;
    n.deleted = deleted;
    return n;
}
}  // namespace

void PrintSectionCom(db::Query& line, int section, bool deleted) {
    KitchenNotice n = Notice(line, section, deleted);
    n.serial = true;
    Log().push_back(n);
}

void PrintSectionShablon(db::Query& line, int section, int, const std::string& printer, bool deleted) {
    KitchenNotice n = Notice(line, section, deleted);
    n.printer = printer;
    Log().push_back(n);
}

const std::vector<KitchenNotice>& Printed() { return Log(); }
void ClearPrinted() { Log().clear(); }

}  // namespace section_services
