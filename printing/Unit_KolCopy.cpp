/*
 * Asks for a number of copies that the user changes with a spin button, since the field itself is
 * read-only. Each step reads the number back from the field's text, which is the one place it is
 * kept.
 */
#include "printing/Unit_KolCopy.h"

#include "core/Unit_Main.h"

#include "platform/text/format.h"

TForm_KolCopy* Form_KolCopy = nullptr;

namespace {

// Text that is not a number counts as 0, so from an empty field the first step up gives 1 and a
// step down does nothing.
std::int64_t Copies(const ui::Edit& e) {
    std::int64_t n = 0;
    return text::try_str_to_int(e.Text(), n) ? n : 0;
}

}  // namespace

TForm_KolCopy::TForm_KolCopy() : ui::Form("Form_KolCopy") {
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    Caption("Количество копий");
    E_NumberCopy.ReadOnly(true);
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    Label1.Caption("Сколько копий печатать:");
    SpinButton1.Hint("Больше или меньше копий");
    SpinButton1.OnUpClick = ui::method(this, &TForm_KolCopy::SpinButton1UpClick);
    SpinButton1.OnDownClick = ui::method(this, &TForm_KolCopy::SpinButton1DownClick);
    Layout();
}

void TForm_KolCopy::SpinButton1UpClick(ui::Object&) {
    // 5 becomes 6, and 6 stays.
    if (Copies(E_NumberCopy) < 6) E_NumberCopy.Text(std::to_string(Copies(E_NumberCopy) + 1));
}

void TForm_KolCopy::SpinButton1DownClick(ui::Object&) {
    if (Copies(E_NumberCopy) > 0) E_NumberCopy.Text(std::to_string(Copies(E_NumberCopy) - 1));
}

void TForm_KolCopy::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 300, 110);
    L::Fields(*this, {{&Label1, &E_NumberCopy, 60}}, L::Margin, 2 * L::Margin, 180);
    SpinButton1.SetBounds(E_NumberCopy.Left() + E_NumberCopy.Width() + 2, E_NumberCopy.Top(), 18, E_NumberCopy.Height());
    L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2}, 100);
}
