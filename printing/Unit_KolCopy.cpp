#include "printing/Unit_KolCopy.h"

TForm_KolCopy* Form_KolCopy = nullptr;

TForm_KolCopy::TForm_KolCopy() : ui::Form("Form_KolCopy") {
    Caption("Количество копий");
    E_NumberCopy.ReadOnly(true);
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
