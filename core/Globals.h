#pragma once
// The process-wide flags and the current-user globals that every subsystem
// reads directly. Main thread only.

#include <cstdint>
#include <string>

#include "platform/automation/variant.h"

// While false every data-bound handler (settings write-back, scroll, open
// and timer handlers of the shared datasets) returns at once, so start-up
// can load the settings into controls without writing any of them back.
extern bool DataReady;
// Windows rescale themselves to the screen.
extern bool ScaleForms;
// The screen is wider than 4:3: scaling follows its height.
extern bool WideScreen;
// The database path names a server by a numeric address.
extern bool NetworkMode;

// The logged-in staff member (PERSON.KOD, STATUS_PERSON, FIO). They keep
// the last login's values after a logout.
extern std::int64_t CurrentUserKod;
extern int CurrentUserStatus;
extern std::string CurrentUserFio;

extern bool ReturnToSplash;
extern bool SortDescending;
extern bool FiscalStatusPending;
extern std::int32_t SelectionColor;        // 0x00BBGGRR
extern std::int32_t SelectionFontColor;
extern bool SelectionFontColorSet;
extern bool ShiftCloseDone;
extern bool QuickPanelLoaded;
extern bool TouchPanelLoaded;
extern bool PreOrderPeriodOn;
// A window put a typed code into the main window's scanner field.
extern bool ManualScanEntry;
// The card track (1 to 3) the scanner window forwards (setting "N_TRACK").
extern int ScanTrackNumber;
// The serial bill output pauses after this many bytes (a quarter of the
// buffer size of setting "LengthBufferCom").
extern int ComPacingThreshold;

// The fiscal register's driver object; empty while the register is not
// used or its driver could not be created.
extern automation::Variant FiscalDriver;

// User status numbers (PERSON.STATUS_PERSON); a lower number has more rights.
inline constexpr int kStatusAdmin = 0;
inline constexpr int kStatusChief = 1;
inline constexpr int kStatusCashier = 2;
inline constexpr int kStatusStaff = 3;
inline constexpr int kStatusCustomer = 4;

inline constexpr std::int32_t kDefaultSelectionColor = 14459812;
inline constexpr int kDefaultScanTrackNumber = 2;
inline constexpr int kDefaultComPacingThreshold = 250;

// Every global back to its value before the first window is created (a test
// that starts the program again in one process needs this).
void ResetGlobals();
