#pragma once
// The device access codes of the fiscal register's reports: settings of the
// installation, never shown. An installation whose register wants other
// codes sets them at start-up.

#include <string>

extern std::string FiscalXReportPassword;
extern std::string FiscalZReportPassword;
