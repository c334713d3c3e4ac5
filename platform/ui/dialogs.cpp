/*
 * Passes each dialog's stored values to the application's host and returns whether the user
 * accepted them.
 */
#include "platform/ui/dialogs.h"

#include "platform/ui/application.h"

namespace ui {

namespace {
Host& host() { return Application::instance().host(); }
}  // namespace

bool ColorDialog::Execute() { return host().chooseColor(color_); }

bool FontDialog::Execute() {
    // The host edits a copy, so a cancelled dialog never touches font_, and set() notifies at most
    // once.
    FontData d = font_.data();
    if (!host().chooseFont(d)) return false;
    font_.set(d);
    return true;
}

bool OpenDialog::Execute() {
    FileDialogRequest r = req_;
    if (!host().chooseFile(r)) return false;
    req_.fileName = r.fileName;
    req_.filterIndex = r.filterIndex;
    return true;
}

bool DirectoryDialog::Execute() { return host().chooseDirectory(title_, dir_); }

bool PrintDialog::Execute() { return host().choosePrinter(printer_, copies_); }

}  // namespace ui
