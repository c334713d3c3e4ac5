#include "orders/OrderWindows.h"

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "platform/text/format.h"

namespace orders {

void Focus(ui::Control& c) {
    if (c.CanFocus()) c.SetFocus();
}

std::int64_t OrderKod() {
    db::Query& z = Form_Base->QZakaz;
    return HasRow(z) ? z.FieldByName("KOD").AsInt64() : 0;
}

int OrderStatus() { return static_cast<int>(Form_Base->QZakaz.FieldByName("STATUS").AsInteger()); }

std::string OrderNumber() { return Form_Base->QZakaz.FieldByName("NUMBER_ZAKAZ").AsString(); }

bool OrderHasAccount() {
    db::Field& f = Form_Base->QZakaz.FieldByName("KOD_LS");
    return !f.IsNull() && f.AsInt64() > 0;
}

bool ShiftSheetActive() { return Form_Main && Form_Main->PageControl1.ActivePage() == &Form_Main->Sheet_Smena; }
bool AccountsSheetActive() { return Form_Main && Form_Main->PageControl1.ActivePage() == &Form_Main->Sheet_LS; }
bool PreOrderSheetActive() { return Form_Main && Form_Main->PageControl1.ActivePage() == &Form_Main->Sheet_Zakaz; }
bool FastFood() { return Form_Main && Form_Main->CB_FastFood.Checked(); }

void NumberEntry::Digit(int d) const { field.Text(field.Text() + std::to_string(d)); }

void NumberEntry::Separator() const {
    if (decimalTyped) return;
    field.Text(field.Text() + std::string(1, text::locale().decimal_separator));
    decimalTyped = true;
}

void NumberEntry::Back() const {
    std::string t = field.Text();
    if (t.empty()) return;
    if (t.back() == text::locale().decimal_separator) decimalTyped = false;
    t.pop_back();
    field.Text(t);
}

void NumberEntry::Clear() const {
    field.Text("");
    decimalTyped = false;
}

void SetUpDigitKeys(const DigitKeys& keys, const ui::NotifyEvent& click, const ui::KeyEvent& key) {
    for (int d = 0; d < 10; ++d) {
        keys[d]->Caption(std::to_string(d));
        keys[d]->Tag(d);
        keys[d]->OnClick = click;
        if (key) keys[d]->OnKeyDown = key;
    }
}

int KeyDigit(int key) {
    if (key >= 48 && key <= 57) return key - 48;
    if (key >= 96 && key <= 105) return key - 96;
    return -1;
}

void KeyClick(ui::Control& button) {
    if (button.Enabled()) button.Click();
}

std::string Money(double v) { return text::format_float("0.00", v); }

}  // namespace orders
