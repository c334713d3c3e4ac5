#include "core/Unit_String.h"

#include "accounts/Unit_TableInfoLS.h"
#include "core/Unit_Main.h"
#include "platform/text/codepage.h"
#include "platform/ui/layout.h"

TForm_String* Form_String = nullptr;

namespace {

// A line of the account information table.
constexpr std::size_t kMaxInfoLength = 100;

}  // namespace

TForm_String::TForm_String() : ui::Form("Form_String") {
    BorderStyle(ui::BorderStyle::Dialog);
    SetBounds(0, 0, 520, 130);
    Edit1.SetBounds(16, 16, 480, 28);
    Edit1.Font().Height(-16);
    Edit1.Font().Style(ui::fsBold);
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn1.ModalResult(ui::mrNone);  // closes once the text is checked
    BitBtn1.Caption("OK");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    BitBtn2.Caption("Отмена");
    OnShow = ui::method(this, &TForm_String::FormShow);
    // Scaled and centred like the windows that open it, so its text is as
    // large as theirs.
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    BitBtn1.OnClick = ui::method(this, &TForm_String::BitBtn1Click);
    // OK and Cancel at the bottom right.
    ui::layout::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}

void TForm_String::FormShow(ui::Object&) {
    FocusControl(Edit1);
}

void TForm_String::BitBtn1Click(ui::Object&) {
    const std::size_t length = text::utf8_length(Edit1.Text());
    if (Form_TableInfoLS && Form_TableInfoLS->Showing() && length > kMaxInfoLength) {
        ui::ShowMessage("Длинна записи не более 100 символов !  У вас получилось " + std::to_string(length) +
                        " символов.");
        FocusControl(Edit1);
        return;
    }
    ModalResult(ui::mrOk);
}
