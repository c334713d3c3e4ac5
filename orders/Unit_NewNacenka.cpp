/*
 * Asks for the name and whole-number value of one new markup or discount by sum, and writes
 * nothing to the database. The caller sets the captions and the Tag before showing it, and the Tag
 * decides the messages and the range. OK runs the checks in BitBtn1Click; only when they all pass
 * are Value and the modal result set.
 */
#include "orders/Unit_NewNacenka.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/Unit_Main.h"
#include "orders/OrderWindows.h"

TForm_NewNacenka* Form_NewNacenka = nullptr;

TForm_NewNacenka::TForm_NewNacenka() : ui::Form("Form_NewNacenka") {
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    // The dialog closes only when its fields pass the checks.
    BitBtn1.ModalResult(ui::mrNone);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    OnCreate = ui::method(this, &TForm_NewNacenka::FormCreate);
    BitBtn1.OnClick = ui::method(this, &TForm_NewNacenka::BitBtn1Click);

    // Each field under its label (the caller names both).
    using namespace ui::layout;
    SetBounds(0, 0, 360, 0);
    const int w = 360 - 2 * Margin;
    Label1.SetBounds(Margin, Margin, w, LabelHeight);
    Edit1.SetBounds(Margin, Margin + LabelHeight, w, FieldHeight);
    const int y2 = Edit1.Top() + FieldHeight + Gap;
    Label2.SetBounds(Margin, y2, w, LabelHeight);
    Edit2.SetBounds(Margin, y2 + LabelHeight, 120, FieldHeight);
    Height(Edit2.Top() + FieldHeight + 2 * Gap + ButtonHeight + Margin);
    ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}

void TForm_NewNacenka::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

void TForm_NewNacenka::BitBtn1Click(ui::Object&) {
    // Every Tag except kNewSumDiscount is treated as a markup, so the caller must set it before
    // each showing.
    const bool markup = Tag() != kNewSumDiscount;
    auto refuse = [](ui::Edit& e, const std::string& text) {
        ui::ShowMessage(text);
        if (e.CanFocus()) e.SetFocus();
    };
    if (Edit1.Text().empty()) return refuse(Edit1, markup ? "Нет названия новой наценки !" : "Нет названия новой скидки !");
    const std::string& n = Edit2.Text();
    if (n.empty()) return refuse(Edit2, markup ? "Нет процента наценки !" : "Нет суммы скидки !");
    // The table's column is an INTEGER; a discount by sum takes money off,
    // so it is at least 1 (the table's own row "no discount" holds the 0).
    const std::int64_t low = markup ? std::numeric_limits<std::int32_t>::min() : 1;
    const std::int64_t high = std::numeric_limits<std::int32_t>::max();
    const std::string wrong = markup ? "В поле \"Процент\" должно быть записано целое число !"
                                     : "В поле \"Сумма\" должно быть записано целое число от 1 до " +
                                           std::to_string(high) + " !";
    // A minus sign is taken off for markups only. For a discount it stays in digits and fails the
    // digit test, so "-5" is refused there.
    const bool negative = markup && n[0] == '-';
    const std::string digits = n.substr(negative ? 1 : 0);
    // A lone "-" leaves digits empty and is refused here.
    bool whole = !digits.empty();
    for (char c : digits) whole = whole && c >= '0' && c <= '9';
    if (!whole) {
        Edit2.Text("");
        return refuse(Edit2, wrong);
    }
    // Leading zeros aside, more than ten digits are out of range anyway.
    const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
    const std::string significant = digits.substr(first);
    const std::int64_t v = significant.size() > 10 ? high + 1 : significant.empty() ? 0 : std::stoll(significant);
    const std::int64_t value = negative ? -v : v;
    // A discount of "0" is a whole number but lies below low, which is 1, so it is refused; a
    // markup of 0 passes.
    if (value < low || value > high) {
        Edit2.Text("");
        return refuse(Edit2, markup ? "В поле \"Процент\" должно быть записано целое число от " + std::to_string(low) +
                                          " до " + std::to_string(high) + " !"
                                    : wrong);
    }
    // The range check above guarantees that the narrowing loses nothing.
    Value = static_cast<std::int32_t>(value);
    ModalResult(ui::mrOk);
}
