#include "printing/Unit_HelpLabel.h"

#include "printing/LeaveButton.h"

TForm_HelpLabel* Form_HelpLabel = nullptr;

TForm_HelpLabel::TForm_HelpLabel() : ui::Form("Form_HelpLabel") {
    Caption("Печать этикеток");
    Memo1.ReadOnly(true);
    LeaveButton(BtnClose, "Закрыть", ui::mrCancel);
    Layout();
}

void TForm_HelpLabel::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 560, 420);
    L::Fill(Memo1, L::Margin, L::ButtonHeight + L::Gap);
    L::ButtonsBottomRight(*this, {&BtnClose});
}
