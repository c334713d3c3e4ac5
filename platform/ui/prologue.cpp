/*
 * Scales forms to the screen and centres them. FormPrologue runs the whole sequence: scale along
 * one axis against the design size, shrink if the result exceeds the work area, then centre over
 * the main form. Centring comes last because it depends on the final size.
 */
#include "platform/ui/prologue.h"

#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/form.h"

namespace ui {

Size WorkArea(Size screen) { return {screen.width, std::max(1, screen.height - TitleBarHeight)}; }

// Only shrinks; a form that fits is left alone. Cross-multiplying in long long compares the two
// ratios without rounding or int overflow. For a 1000 x 700 work area and a 1200 x 1000 form,
// 1000000 exceeds 840000, so height decides and the factor is 700 / 1000.
void FitToWorkArea(Form& form, Size screen) {
    const Size work = WorkArea(screen);
    if (form.Width() <= work.width && form.Height() <= work.height) return;
    // One factor for both sides, the tighter one: the window keeps its shape.
    if (static_cast<long long>(work.width) * form.Height() <= static_cast<long long>(work.height) * form.Width())
        form.ScaleBy(work.width, form.Width());
    else
        form.ScaleBy(work.height, form.Height());
}

bool IsWideScreen(Size screen) {
    // width / height > 4 / 3, in integers.
    return static_cast<long long>(screen.width) * 3 > static_cast<long long>(screen.height) * 4;
}

void ScaleToScreen(Form& form, Size screen, bool wideScreen) {
    if (wideScreen)
        form.ScaleBy(screen.height, DesignScreenHeight);
    else
        form.ScaleBy(screen.width, DesignScreenWidth);
}

void ScaleToApplicationScreen(Form& form, bool scaleForms, bool wideScreen) {
    if (!scaleForms) return;
    const Size screen = Application::instance().screenSize();
    ScaleToScreen(form, screen, wideScreen);
    FitToWorkArea(form, screen);
}

void CenterOnScreen(Form& form) {
    const Size work = WorkArea(Application::instance().screenSize());
    // The floor of 0 keeps the top left corner on screen when the form is larger than the work
    // area.
    form.SetBounds(std::max(0, (work.width - form.Width()) / 2), std::max(0, (work.height - form.Height()) / 2),
                   form.Width(), form.Height());
}

void FormPrologue(Form& form, const Form& mainForm, bool scaleForms, bool wideScreen) {
    // Without scaling the form is not centred either and keeps its own position.
    if (!scaleForms) return;
    ScaleToApplicationScreen(form, scaleForms, wideScreen);
    form.CenterOver(mainForm);
}

}  // namespace ui
