#pragma once
// Card lookups of the account windows that the scanner router runs once it
// has set the window's ScanCode. The account windows install them; while one
// is not installed the router only sets ScanCode.

#include <functional>

struct ScanRouteHooks {
    std::function<void()> FindLSByScanCode;   // TForm_ToLS
    std::function<void()> FindByScanCode;     // TForm_FindLS
};

ScanRouteHooks& ScanRoutes();
