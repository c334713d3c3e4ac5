#pragma once
// The print server's kitchen job (kind 30): one worker per job prints the
// tickets of every available section of the job's order on this
// workstation's section printers, with its own connection, read-only
// transaction, serial port and office objects, from the settings copy taken
// when the job was created. It hands back the keys of the lines it sent;
// the main thread marks exactly those (lines added meanwhile stay unsent)
// and logs what did not print.

#include <cstdint>
#include <string>
#include <vector>

#include "printing/KitchenTickets.h"

class ThreadSection {
public:
    // The argument order of every print worker; takes the settings copy, so
    // it is created on the main thread.
    ThreadSection(std::string requesterName, std::int64_t order, std::int64_t kind, std::int64_t requester);

    // The job, on the worker's thread. Never throws: a failure is in the result.
    kitchen::JobResult Execute();

    std::string RequesterName;
    std::int64_t Order = 0, Kind = 30, Requester = 0;
    kitchen::Settings Settings;
    std::string Database;
    std::vector<std::string> Params;
    kitchen::Header Header;  // read when the job starts
};

namespace kitchen {

// On the main thread, after the worker: marks the lines it sent and writes
// one audit line for each ticket that did not print.
void CompleteServerJob(const ThreadSection& job, const JobResult& result);

}  // namespace kitchen
