/*
 * Asks for a sum and a discount percent and closes with mrOk only when both texts pass. The checks
 * go from empty fields to allowed characters to the range of the percent, and the first failure
 * shows a message and puts the focus in the field at fault.
 */
#include "orders/Unit_Skidka.h"

#include <algorithm>

#include "core/Amounts.h"
#include "core/Unit_Main.h"
#include "orders/OrderWindows.h"
#include "platform/text/format.h"

TForm_Skidka* Form_Skidka = nullptr;

TForm_Skidka::TForm_Skidka() : ui::Form("Form_Skidka") {
    Caption("Новая строка таблицы скидок");
    Label1.Caption("Сумма");
    Label2.Caption("Скидка");
    BitBtn1.Caption("OK");
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    BitBtn3.Visible(false);
    BitBtn3.ModalResult(ui::mrOk);
    BitBtn1.OnClick = ui::method(this, &TForm_Skidka::BitBtn1Click);
    OnCreate = ui::method(this, &TForm_Skidka::FormCreate);
    orders::FieldsDialog(*this, 300, ui::layout::Margin, 70, {{&Label1, &Edit1}, {&Label2, &Edit2}},
                         {&BitBtn1, &BitBtn2});
}

void TForm_Skidka::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

namespace {

// The result is always true; the callers cast it to void so they can refuse and leave the handler
// in one statement.
bool Refuse(const char* text, ui::Edit& field) {
    ui::ShowMessage(text);
    orders::Focus(field);
    return true;
}

// An empty string passes, so the caller tests for empty fields first.
bool AllOf(const std::string& s, bool allowSeparator) {
    const char sep = text::locale().decimal_separator;
    return std::all_of(s.begin(), s.end(),
                       [&](char c) { return (c >= '0' && c <= '9') || (allowSeparator && c == sep); });
}

}  // namespace

void TForm_Skidka::BitBtn1Click(ui::Object&) {
    const char* const kNumber = "Введите число !!!";
    const char* const kPositive = "Только положиельные целые числа !!!";
    if (Edit1.Text().empty()) return void(Refuse(kNumber, Edit1));
    if (Edit2.Text().empty()) return void(Refuse(kNumber, Edit2));
    if (!AllOf(core::TypedNumber(Edit1.Text()), true)) return void(Refuse(kPositive, Edit1));
    // No separator is allowed in the percent: "7,5" is refused here, while the sum may have one.
    if (!AllOf(Edit2.Text(), false)) return void(Refuse(kPositive, Edit2));
    // Digits only: a text too long for a number is out of range too.
    std::int32_t percent = 0;
    // 1 and 100 pass, 0 and 101 do not; percent is compared only after the conversion succeeded.
    if (!text::try_str_to_int32(Edit2.Text(), percent) || percent < 1 || percent > 100)
        return void(Refuse("Числа в диапазоне от 1 до 100", Edit2));
    ModalResult(ui::mrOk);
}
