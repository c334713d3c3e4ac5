#include "platform/ui/prologue.h"

#include "platform/ui/application.h"
#include "platform/ui/form.h"

namespace ui {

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

void FormPrologue(Form& form, const Form& mainForm, bool scaleForms, bool wideScreen) {
    if (!scaleForms) return;
    ScaleToScreen(form, Application::instance().screenSize(), wideScreen);
    form.CenterOver(mainForm);
}

}  // namespace ui
