#pragma once
// Stand-ins for what order taking needs of the printing subsystem until that
// subsystem is built: the label thread, which records what it was asked to do; and the bill on
// this workstation, which prints and records the request as well, so the
// callers' steps can be followed.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/db.h"

// The fiscal register's operator access code for receipts: a setting of the
// installation, never shown.
extern std::string FiscalReceiptPassword;

namespace printing {

// Starts the label thread of the order (it prints the labels of its lines);
// the caller does not wait for it.
void StartLabelThread(std::int64_t orderKod);
// Prints the bill of the order current in `order` on this workstation
// (print mode 0); the serial printer prints it `copies` times (0: once).
void PrintBillHere(db::Query& order, int copies);

// "Labels <kod>" and "Bill <kod>" for every request so far.
std::vector<std::string>& ServiceRequests();

}  // namespace printing
