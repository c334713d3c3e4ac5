#pragma once
// The program's start-up, called by main() once the window host exists.
// Until the real start-up (login, database, the windows in their specified
// order) takes this place, it shows the example windows.

namespace ui {
class Application;
}

namespace program {

// Creates every window of the program, in start-up order; the first is the
// main window.
void CreateForms(ui::Application& app);

// Starts the program: creates the windows and runs the message loop until
// the program ends. Returns the exit code.
int Run(ui::Application& app);

}  // namespace program
