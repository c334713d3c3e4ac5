#pragma once
// Scaling and centring of windows designed for an 800 x 600 screen: the
// first steps of the creation handlers of most windows.

#include "platform/ui/types.h"

namespace ui {

class Form;

// The design screen the windows were laid out on.
constexpr int DesignScreenWidth = 800;
constexpr int DesignScreenHeight = 600;

// Wider than 4:3 (an exact 4:3 screen is not wide).
bool IsWideScreen(Size screen);

// Scales a window to the screen: by height / 600 on a wide screen, else by
// width / 800.
void ScaleToScreen(Form& form, Size screen, bool wideScreen);

// The common form prologue: only when `scaleForms` is set, scale `form` to
// the running application's screen and centre it over `mainForm`.
void FormPrologue(Form& form, const Form& mainForm, bool scaleForms, bool wideScreen);

}  // namespace ui
