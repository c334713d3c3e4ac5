#pragma once
// Scaling and centring of windows designed for an 800 x 600 screen: the
// first steps of the creation handlers of most windows.

#include "platform/ui/types.h"

namespace ui {

class Form;

// The design screen the windows were laid out on.
constexpr int DesignScreenWidth = 800;
constexpr int DesignScreenHeight = 600;

// The title bar a window manager puts above a window's client area: a
// window's client area may take the screen's height less this.
constexpr int TitleBarHeight = 30;

// What a window's client area may cover of the screen.
Size WorkArea(Size screen);

// Shrinks a window larger than the work area until it fits, its contents
// and fonts with it (a window laid out for more room than the screen has
// stays whole, if smaller, instead of reaching past the screen's edge).
void FitToWorkArea(Form& form, Size screen);

// Wider than 4:3 (an exact 4:3 screen is not wide).
bool IsWideScreen(Size screen);

// Scales a window to the screen: by height / 600 on a wide screen, else by
// width / 800.
void ScaleToScreen(Form& form, Size screen, bool wideScreen);

// The prologue's scaling alone, for windows that place themselves: only
// when `scaleForms` is set, scale `form` to the running application's screen
// and fit it to the work area. Every window's text then has one size.
void ScaleToApplicationScreen(Form& form, bool scaleForms, bool wideScreen);

// Centres a window in the running application's work area.
void CenterOnScreen(Form& form);

// The common form prologue: the scaling above, then centred over `mainForm`
// (only when `scaleForms` is set).
void FormPrologue(Form& form, const Form& mainForm, bool scaleForms, bool wideScreen);

}  // namespace ui
