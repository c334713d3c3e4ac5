#pragma once
// Small routines the order-entry windows share: reopening the shared
// datasets, questions, the write statement on QWrite1, the current order's
// fields and the number entry of the on-screen keypads.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/db/db.h"
#include "platform/ui/ui.h"

namespace zakaz_ui {

void CloseIfOpen(db::Query& q);
void Reopen(db::Query& q);
// Closes, reopens with every row fetched and moves to the row of that key.
bool ReopenAt(db::Query& q, std::int64_t kod);
bool HasRow(const db::Query& q);
bool Showing(const ui::Form* f);
// OK and Cancel; true for OK.
bool Confirm(const std::string& text, const std::string& caption);
// Focuses the control when it can take the focus (a hidden window cannot).
void Focus(ui::Control& c);

// A statement of the shared write transaction on QWrite1, not yet run.
db::Query& WriteStatement(std::initializer_list<std::string> lines);
// A reading statement on QRead1, opened.
db::Query& ReadStatement(std::initializer_list<std::string> lines);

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

// "0.00" of the system's locale.
std::string Money(double v);

}  // namespace zakaz_ui
