/*
 * Builds a window whose read-only memo fills the space above its single button, which is set up to
 * leave with the cancel result.
 */
#include "printing/Unit_PrintHelp.h"

#include "printing/LeaveButton.h"

TForm_PrintHelp* Form_PrintHelp = nullptr;

TForm_PrintHelp::TForm_PrintHelp() : ui::Form("Form_PrintHelp") {
    Caption("Правила настройки шаблонов");
    Memo1.ReadOnly(true);
    LeaveButton(BtnClose, "Закрыть", ui::mrCancel);
    Layout();
}

void TForm_PrintHelp::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 560, 420);
    L::Fill(Memo1, L::Margin, L::ButtonHeight + L::Gap);
    L::ButtonsBottomRight(*this, {&BtnClose});
}
