#include "core/Unit_Sort.h"

TForm_Sort* Form_Sort = nullptr;

TForm_Sort::TForm_Sort() : ui::Form("Form_Sort") {
    Caption("Сортировка протокола");
    RadioGroup1.ItemIndex(-1);
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
