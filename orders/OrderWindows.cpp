/*
 * Reads the current order and the main window's state for the order windows, and builds and drives
 * their on-screen keypads. The order readers take their values from the row on which QZakaz
 * stands, so they follow that shared query as it moves. A keypad's keys are captioned and tagged
 * first, then placed in a grid. NumberEntry then edits the field's text while keeping the window's
 * separator flag in step with it.
 */
#include "orders/OrderWindows.h"

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "platform/text/format.h"
#include "platform/ui/layout.h"

namespace orders {

void Focus(ui::Control& c) {
    if (c.CanFocus()) c.SetFocus();
}

std::int64_t OrderKod() {
    db::Query& z = Form_Base->QZakaz;
    // Without a row the key is 0, so callers can test for "no order" without touching the query.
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
    // decimalTyped is a reference to the window's own flag, which is why these const methods can
    // change it.
    if (decimalTyped) return;
    field.Text(field.Text() + std::string(1, text::locale().decimal_separator));
    decimalTyped = true;
}

void NumberEntry::Back() const {
    std::string t = field.Text();
    if (t.empty()) return;
    // Tested before the character goes: once the separator is deleted, another may be typed.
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

void PlaceKeypad(const DigitKeys& keys, ui::Control* separator, ui::Control* back, ui::Rect area,
                 std::initializer_list<ui::Control*> extra, int gap) {
    const std::vector<ui::Control*> column(extra);
    const int cols = column.empty() ? 3 : 4;
    auto extraAt = [&](std::size_t row) { return row < column.size() ? column[row] : nullptr; };
    std::vector<ui::Control*> cells;
    // -1 stands for the separator key and -2 for back; the other numbers index keys.
    const int rows[4][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}, {0, -1, -2}};
    for (std::size_t r = 0; r < 4; ++r) {
        for (int d : rows[r]) cells.push_back(d >= 0 ? keys[d] : d == -1 ? separator : back);
        // A short extra column is padded with null, so each row keeps four cells and the grid
        // stays aligned.
        if (cols == 4) cells.push_back(extraAt(r));
    }
    ui::layout::Grid(cells, cols, area, gap);
}

void FieldsDialog(ui::Form& f, int width, int top, int labelWidth, std::initializer_list<ui::layout::FieldRow> rows,
                  std::initializer_list<ui::Control*> buttons) {
    using namespace ui::layout;
    f.SetBounds(f.Left(), f.Top(), width, f.Height());
    const int bottom = Fields(f, rows, Margin, top, labelWidth);
    // The height follows from where the field rows ended, and is set before the buttons are placed
    // against the bottom edge.
    f.Height(bottom + 2 * Gap + ButtonHeight + Margin);
    ButtonsBottomRight(f, buttons);
}

void TouchFont(std::initializer_list<ui::Control*> controls, int points) {
    for (ui::Control* c : controls) {
        c->Font().Size(points);
        c->Font().Style(ui::fsBold);
    }
}

int KeyDigit(int key) {
    // Codes 48 to 57 are the main row and 96 to 105 the numeric pad, so 103 gives 7.
    if (key >= 48 && key <= 57) return key - 48;
    if (key >= 96 && key <= 105) return key - 96;
    return -1;
}

void KeyClick(ui::Control& button) { button.ClickIfEnabled(); }

}  // namespace orders
