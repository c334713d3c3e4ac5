#include "printing/Unit_SelectSab.h"

TForm_SelectSab* Form_SelectSab = nullptr;

TForm_SelectSab::TForm_SelectSab() : ui::Form("Form_SelectSab") {
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
