#include "printing/Unit_PrinterSelect.h"

TForm_PrinterSelect* Form_PrinterSelect = nullptr;

TForm_PrinterSelect::TForm_PrinterSelect() : ui::Form("Form_PrinterSelect") {
    Caption("Выбор принтера");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    Layout();
}

void TForm_PrinterSelect::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 420, 320);
    L::Fill(M_Printers, L::Margin, L::ButtonHeight + L::Gap);
    L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}
