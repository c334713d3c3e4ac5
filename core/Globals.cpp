/*
 * Defines the process-wide state with its start-up values, and ResetGlobals assigns those same
 * values again. The two lists have to stay in step: a global added here but not there would carry
 * its value into a second start within one process.
 */
#include "core/Globals.h"

bool DataReady = false;
bool ScaleForms = false;
bool WideScreen = false;
bool NetworkMode = false;
std::int64_t CurrentUserKod = 0;
// Until a login sets it the status is cashier (2); a zero here would mean administrator.
int CurrentUserStatus = kStatusCashier;
std::string CurrentUserFio;
bool ReturnToSplash = false;
bool SortDescending = false;
bool FiscalStatusPending = true;
std::int32_t SelectionColor = kDefaultSelectionColor;
std::int32_t SelectionFontColor = 0;
bool SelectionFontColorSet = false;
bool ShiftCloseDone = false;
bool QuickPanelLoaded = false;
bool TouchPanelLoaded = false;
bool PreOrderPeriodOn = false;
bool ManualScanEntry = false;
int ScanTrackNumber = kDefaultScanTrackNumber;
int ComPacingThreshold = kDefaultComPacingThreshold;
automation::Variant FiscalDriver;

void ResetGlobals() {
    DataReady = false;
    ScaleForms = false;
    WideScreen = false;
    NetworkMode = false;
    CurrentUserKod = 0;
    CurrentUserStatus = kStatusCashier;
    CurrentUserFio.clear();
    ReturnToSplash = false;
    SortDescending = false;
    FiscalStatusPending = true;
    SelectionColor = kDefaultSelectionColor;
    SelectionFontColor = 0;
    SelectionFontColorSet = false;
    ShiftCloseDone = false;
    QuickPanelLoaded = false;
    TouchPanelLoaded = false;
    PreOrderPeriodOn = false;
    ManualScanEntry = false;
    ScanTrackNumber = kDefaultScanTrackNumber;
    ComPacingThreshold = kDefaultComPacingThreshold;
    // Assigning an empty variant drops this global's reference to the driver object.
    FiscalDriver = automation::Variant();
}
