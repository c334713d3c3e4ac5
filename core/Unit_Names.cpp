#include "core/Unit_Names.h"

#include "core/Unit_Main.h"
#include "platform/ui/layout.h"

TForm_Names* Form_Names = nullptr;

TForm_Names::TForm_Names() : ui::Form("Form_Names") {
    Caption("Таблица наименований");
    SetBounds(0, 0, 420, 460);
    L_Hint.AutoSize(false);
    L_Hint.WordWrap(true);
    L_Hint.Caption(
        "Впишите названия столов или гостей, по одному в строке, и нажмите \"Записать\". Их предлагает "
        "поле \"Чей заказ\" нового заказа, когда включено \"Название клиента\".");
    L_Hint.SetBounds(12, 8, 390, 3 * ui::layout::LabelHeight);
    Memo_Names.SetBounds(12, L_Hint.Top() + L_Hint.Height() + ui::layout::Gap, 390, 296);
    Memo_Names.ScrollBars(ui::ScrollStyle::Both);
    Memo_Names.WordWrap(false);
    Btn_Clear.Caption("Удалить всё");
    Btn_Save.Caption("Записать");
    Btn_Save.ModalResult(ui::mrOk);
    Btn_Cancel.Caption("Отмена");
    Btn_Cancel.ModalResult(ui::mrCancel);
    Btn_Cancel.Cancel(true);
    Btn_Clear.OnClick = ui::method(this, &TForm_Names::Btn_ClearClick);
    // Scaled and centred like the windows that open it, so its text is as
    // large as theirs.
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    // OK and Cancel at the bottom right, the other button at the bottom left.
    const int buttonsTop = ui::layout::ButtonsBottomRight(*this, {&Btn_Save, &Btn_Cancel});
    Btn_Clear.SetBounds(ui::layout::Margin, buttonsTop, 120, ui::layout::ButtonHeight);
}

void TForm_Names::Btn_ClearClick(ui::Object&) { Memo_Names.Lines().Clear(); }
