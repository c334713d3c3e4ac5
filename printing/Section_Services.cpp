#include "printing/Section_Services.h"

#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Section.h"

namespace section_services {

void PrepareSections(TForm_Section& s) {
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

}  // namespace section_services
