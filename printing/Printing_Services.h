#pragma once
// Stand-ins for what order taking needs of the printing subsystem until that
// subsystem is built: the label thread and the bill on this workstation. Each records what it was asked
// to do (in order), so the callers' steps can be followed; none prints.

#include <cstdint>
#include <string>
#include <vector>

// The fiscal register's operator access code for receipts: a setting of the
// installation, never shown.
extern std::string FiscalReceiptPassword;

namespace printing {

// Starts the label thread of the order (it prints the labels of its lines);
// the caller does not wait for it.
void StartLabelThread(std::int64_t orderKod);
// Prints the bill of the order on this workstation (print mode 0).
void PrintBillHere(std::int64_t orderKod);

// "Labels <kod>", "Bill <kod>" for every request so far.
std::vector<std::string>& ServiceRequests();

}  // namespace printing
