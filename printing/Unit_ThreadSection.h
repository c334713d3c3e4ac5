#pragma once
// The print server's kitchen job (kind 30): one worker per job prints the
// tickets of every available section of the job's order on this
// workstation's section printers, with its own connection, read-only
// transaction, serial port and office objects, from the settings copy taken
// when the job was created. It hands back the order and the keys of the
// lines it sent; the server's next tick marks exactly those (lines added
// meanwhile stay unsent), and what did not print goes to the server's log.

#include <cstdint>
#include <string>

#include "printing/KitchenTickets.h"
#include "printing/PrintWorker.h"

class ThreadSection : public PrintWorker {
public:
    // Takes the kitchen settings copy: created on the main thread.
    ThreadSection(std::string requester, std::int64_t orderKod, int kind, std::int64_t personKod);
    void Execute() override;

    printing::kitchen::Settings Settings;
};
