#pragma once
// The kitchen template of a new installation (its workbook made through the
// spreadsheet program) as the default template of the section tickets, with
// the variables of a ticket: the order's number and table and the waiter
// above, the group before its lines, number, dish and quantity on each.

#include <filesystem>

namespace kitchen_test {

// The workbook is written to `workbook`; the rows go in through the
// program's own database connection.
void InsertKitchenTemplate(const std::filesystem::path& workbook);

}  // namespace kitchen_test
