#pragma once
// Every window of the program, created once at start-up in one fixed order
// and alive until the program ends. The order matters: the main window is
// first (the others scale and centre themselves over it), the utility window
// second (the data module reads psw.txt with its scrambler), the scanner
// window sixth (it creates the driver's control long before any login), and
// the data module comes after every window it loads settings into.

#include "platform/db/db.h"
#include "platform/ui/ui.h"

// Creates the 95 windows in their order and sets each global (Form_Main,
// Form_Util, fmMain, ...). A failing creation handler is shown by the
// application's error box and the later windows are created all the same.
void CreateAllForms(ui::Application& app);

// Puts the windows' own datasets on the program's connection and its read
// transaction (the data module calls this once it is connected).
void BindFormDatasets(db::Database& db, db::Transaction& read);
