#pragma once
// The font of the scanner windows, kept under HKEY_CURRENT_USER "Software\Pelgor\Font".

#include "platform/ui/controls.h"
#include "platform/ui/font.h"

inline constexpr const char* kScanerFontKey = "Software\\Pelgor\\Font";

// The font from the registry; each value missing takes its default
// ("MS Sans Serif", 8 points, black, no style).
void LoadFontFromRegistry(ui::Font& font);

// Sets a check box without running its click handler (the windows' refresh
// shows the driver's state without writing it back).
void SetQuietly(ui::CheckBox& box, bool checked);
