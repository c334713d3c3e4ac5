#pragma once
// What order taking needs of the printing subsystem: the label worker at an
// order's close, and the bill on this workstation; both note the request
// as well (the last few only), so the callers' steps can be followed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/db.h"

// The fiscal register's operator access code for receipts: a setting of the
// installation, never shown.
extern std::string FiscalReceiptPassword;

namespace printing {

// Starts the label worker of the order at its close (it prints the labels
// of its lines); the caller does not wait for it. False, with an audit
// line, when section 5 has no printer for the labels.
bool StartLabelThread(std::int64_t orderKod);
// Prints the bill of the order current in `order` on this workstation
// (print mode 0); the serial printer prints it `copies` times (0: once).
void PrintBillHere(db::Query& order, int copies);

// "Labels <kod>" and "Bill <kod>" of the latest requests, oldest first: a
// program that runs for months keeps no more than these.
inline constexpr std::size_t kKeptServiceRequests = 16;
std::vector<std::string>& ServiceRequests();
void RecordServiceRequest(std::string request);

}  // namespace printing
