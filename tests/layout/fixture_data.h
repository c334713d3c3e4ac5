#pragma once
// The data every grid of the program has something to show from: a menu of
// groups and dishes, an open shift with orders and their lines (a discount
// and fractions among them, an empty order, amounts of 0 and below 1), a closed shift, table names, personal accounts
// with a deferred payment, a pre-order, a print template, print jobs, the
// cumulative-discount table and audit-log rows. The display test and the
// gallery fill their databases with it once the program has started (its
// start-up makes the administrator the data refers to), then have it read
// the data again.

#include "tests/support/temp_database.h"

namespace layouttest {

void FillDatabase(test::TempDatabase& db);
// The shared datasets the program's start-up opened, opened again.
void ReadAgain();
// The administrator logs in through the login window (Qt host).
void LogInAsAdministrator();

}  // namespace layouttest
