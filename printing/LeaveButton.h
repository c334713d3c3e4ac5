#pragma once
// The button that leaves a settings or help window, by a click or by Escape.

#include <string>

#include "platform/ui/ui.h"

inline void LeaveButton(ui::Button& b, const std::string& caption, int modalResult) {
    b.Caption(caption);
    b.ModalResult(modalResult);
    b.Cancel(true);
}
