#pragma once
// What the order window and its keypads share beyond the dataset steps of
// OrderData.h: the current order's fields, the main window's sheets and the
// number entry of the on-screen keypads.

#include <array>
#include <initializer_list>
#include <cstdint>
#include <string>

#include "core/Amounts.h"
#include "orders/OrderData.h"
#include "platform/db/db.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui.h"

namespace orders {

// Focuses the control when it can take the focus (a hidden window cannot).
void Focus(ui::Control& c);

// The order current in QZakaz.
std::int64_t OrderKod();
int OrderStatus();
std::string OrderNumber();
// The order is on a personal account (KOD_LS set and above 0).
bool OrderHasAccount();

// Which sheet the main window shows.
bool ShiftSheetActive();
bool AccountsSheetActive();
bool PreOrderSheetActive();
bool FastFood();

// Number entry on a read-only field: one decimal separator at most.
struct NumberEntry {
    ui::Control& field;
    bool& decimalTyped;
    void Digit(int d) const;
    void Separator() const;
    void Back() const;
    void Clear() const;
};

// The ten digit keys of a keypad, 0 to 9: captioned and tagged with their
// digit, with the window's click (and key) handler.
using DigitKeys = std::array<ui::Button*, 10>;
void SetUpDigitKeys(const DigitKeys& keys, const ui::NotifyEvent& click, const ui::KeyEvent& key = {});
// The digit of a virtual key of the main row or the numeric pad; -1 for others.
int KeyDigit(int key);
// A key that stands for a button does what the button does only while the
// window lets the user press it: Click() runs the handler even of a
// disabled button, so a key must never reach one (deleting a line where the
// window disabled its delete button).
void KeyClick(ui::Control& button);

// Keypads laid out alike in every window: 7 8 9 / 4 5 6 / 1 2 3 over
// 0, separator and back, with `extra` keys as a further column on the
// right (top to bottom; null leaves a cell empty), filling `area`.
void PlaceKeypad(const DigitKeys& keys, ui::Control* separator, ui::Control* back, ui::Rect area,
                 std::initializer_list<ui::Control*> extra = {}, int gap = 6);
// A small dialog `width` wide: "label: field" lines from `top`, then its
// buttons at the bottom right (OK first); the window takes the height this
// needs.
void FieldsDialog(ui::Form& f, int width, int top, int labelWidth, std::initializer_list<ui::layout::FieldRow> rows,
                  std::initializer_list<ui::Control*> buttons);
// A large bold font for touch keys and the fields they fill.
void TouchFont(std::initializer_list<ui::Control*> controls, int points = 14);

// Amounts in the windows' money format.
using core::Money;

}  // namespace orders
