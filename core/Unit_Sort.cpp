/*
 * Offers three sort orders for the log and leaves the choice as an index in RadioGroup1, with the
 * first one preselected.
 */
#include "core/Unit_Sort.h"

#include "core/Unit_Main.h"
#include "platform/ui/layout.h"

TForm_Sort* Form_Sort = nullptr;

TForm_Sort::TForm_Sort() : ui::Form("Form_Sort") {
    Caption("Сортировка протокола");
    SetBounds(0, 0, 360, 190);
    RadioGroup1.SetBounds(8, 8, 336, 100);
    // The position is all that tells the orders apart, so code reading ItemIndex depends on this
    // sequence: 0, 1, 2.
    RadioGroup1.Items() = {"По дате и времени", "По действиям оператора, дате, времени",
                           "По дате, действиям оператора, времени"};
    RadioGroup1.ItemIndex(0);
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    // OK and Cancel at the bottom right.
    ui::layout::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}
