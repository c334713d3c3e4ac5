/*
 * Creates the two example windows, the main one first, then runs the message loop and returns 0.
 */
#include "app/program.h"

#include "app/example_forms.h"
#include "platform/ui/application.h"

namespace program {

void CreateForms(ui::Application& app) {
    app.CreateForm(Form_Example);
    app.CreateForm(Form_ExampleGuests);
}

int Run(ui::Application& app) {
    app.Title("Vorlanto");
    CreateForms(app);
    app.Run();
    return 0;
}

}  // namespace program
