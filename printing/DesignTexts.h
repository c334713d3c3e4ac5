#pragma once
// The fixed texts of directly printed bills and menus, one MY_PARAM row
// each: stored by the design windows' OK, put back by their Cancel. A key
// without its row keeps the control's text and stores nothing.

#include <string>
#include <vector>

#include "platform/ui/ui.h"

namespace printing::design_texts {

struct Text {
    enum class Kind { String, Memo, Tick } kind;
    std::string key;
    ui::Control* control;
    static Text String(std::string key, ui::Edit& e) { return {Kind::String, std::move(key), &e}; }
    static Text Memo(std::string key, ui::Memo& m) { return {Kind::Memo, std::move(key), &m}; }
    static Text Tick(std::string key, ui::CheckBox& c) { return {Kind::Tick, std::move(key), &c}; }
};

// Every text updated in one committed unit.
void Store(const std::vector<Text>& texts);
// The stored values back into the controls.
void Restore(const std::vector<Text>& texts);

}  // namespace printing::design_texts
