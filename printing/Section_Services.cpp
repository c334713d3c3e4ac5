/*
 * Sets the section boxes of the dialog from the sections' modes, and appends kitchen tickets to
 * one in-memory list that Printed reads and ClearPrinted empties.
 */
#include "printing/Section_Services.h"

#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Section.h"

namespace section_services {

void PrepareSections(TForm_Section& s) {
    // Index k - 1 in both arrays holds the boxes of section k, so mode 1 of section 3 disables
    // CBS3_1 and CBS3_2.
    ui::CheckBox* first[5] = {&s.CBS1_1, &s.CBS2_1, &s.CBS3_1, &s.CBS4_1, &s.CBS5_1};
    ui::CheckBox* all[5] = {&s.CBS1_2, &s.CBS2_2, &s.CBS3_2, &s.CBS4_2, &s.CBS5_2};
    for (int k = 1; k <= 5; ++k) {
        const bool unavailable = Form_MyPrint->RGS(k).ItemIndex() == 1;
        first[k - 1]->Checked(!unavailable);
        first[k - 1]->Enabled(!unavailable);
        all[k - 1]->Checked(false);
        all[k - 1]->Enabled(!unavailable);
    }
}


namespace {
std::vector<KitchenNotice>& Log() {
    static std::vector<KitchenNotice> log;
    return log;
}

// Copies the line's fields at once, since the query may later move to another row.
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
    // The scale is not recorded; serial stays false, which marks the notice as a template ticket.
    KitchenNotice n = Notice(line, section, deleted);
    n.printer = printer;
    Log().push_back(n);
}

const std::vector<KitchenNotice>& Printed() { return Log(); }
void ClearPrinted() { Log().clear(); }

}  // namespace section_services
