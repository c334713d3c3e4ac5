#pragma once
// Windows and controls by the names the program gives them, for the
// routines that work through a fixed list of them ("Form_Main.CB_DelZ"):
// the settings load and the grid sizing. A window is found among the
// running application's forms by its name or its class name ("Form_Main"
// or "TForm_Main").

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/ui/ui.h"

namespace core::forms {

// A name in a list that names no existing window or control, or one of
// another kind: a fault of the program, not of the data.
class LookupError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The window, or null when the application has none of that name.
ui::Form* FindForm(std::string_view formName);
ui::Form& FormNamed(std::string_view formName);

// The component "Form_X.Name"; throws LookupError when either is missing.
ui::Object& ComponentAt(std::string_view path);

// The error for a component found that is not of the kind asked for.
LookupError WrongKind(std::string_view path);

template <class T>
T& ControlAt(std::string_view path) {
    if (auto* c = dynamic_cast<T*>(&ComponentAt(path))) return *c;
    throw WrongKind(path);
}

}  // namespace core::forms
