#pragma once
// The print server's receipt worker: registers the receipt of a queued job
// of kind 20 on the server's register, through a driver object of its own.
//
// At most one receipt per order however often its job comes (a job queued
// twice, a job retried after a failed receipt, two servers by mistake): the
// worker locks the order's row on its own connection, looks for the
// server's record of that order's receipt in MY_LOG, registers the receipt
// only when there is none, and commits the record with the row lock still
// held. A receipt closed whose record did not commit (the process killed in
// between) is known to the register's notes and is not registered again.
// A failure (the driver missing, a step refused, the driver raising) leaves
// no receipt open and ends the job as failed, with the driver's reason. So
// does a receipt of the order begun on another workstation's register and
// not finished (its mark, core/ReceiptMark.h, read behind the row lock):
// the job's failure names that workstation.

#include <cstdint>
#include <string>

#include "platform/db/query.h"
#include "platform/text/datetime.h"
#include "printing/PrintWorker.h"

class ThreadECR : public PrintWorker {
public:
    using PrintWorker::PrintWorker;
    void Execute() override;
};

inline constexpr const char* kNoRegisterText = "фискальный регистратор на сервере печати не используется";

// The server's record of an order's receipt (area "Сервер печати").
std::string ReceiptRecordText(std::int64_t orderKod, const std::string& orderNumber);
// Whether that record is in the log, read from the day the order was opened
// on (by MY_LOG_DATE) through `q` on the caller's transaction.
bool ReceiptRecorded(db::Query& q, std::int64_t orderKod, const std::string& orderNumber, const text::DateTime& opened);
