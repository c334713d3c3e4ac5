// The moments a workstation process of a test is held or stopped at
// (core/TestHold.h), by its environment, which only a test sets:
//   VORLANTO_RECEIPT_HOLD=<file>   once a receipt's mark is committed
//   VORLANTO_RECEIPT_CLAIMED_HOLD=<file>  once the order is claimed for its
//                                  receipt, its register not yet asked
//   VORLANTO_WAYOUT_HOLD=<file>    once the way out holds the order's row
//   VORLANTO_KITCHEN_HOLD=<file>   once an order's owed tickets are taken
//     each makes "<file>.held" and goes on once <file> exists (a minute at
//     most);
//   VORLANTO_PRINTSERVER_HOLD=<moment>:<file>  the same, the first time the
//     print server passes that moment (two minutes at most);
//   VORLANTO_PRINTSERVER_STOP=<moment>:<n>     the process killed the n-th
//     time it passes it.

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include "core/TestHold.h"
#include "platform/shell/files.h"
#include "tests/orders/workstations/workstation_load.h"

namespace load {

namespace {

std::string Variable(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// "<moment>:<rest>" of the variable, or nothing.
std::pair<std::string, std::string> Rule(const char* variable) {
    const std::string s = Variable(variable);
    if (const auto colon = s.find(':'); colon != std::string::npos) return {s.substr(0, colon), s.substr(colon + 1)};
    return {};
}

void HoldBy(const std::string& file, std::chrono::minutes bound) {
    try {
        shell::write_file_atomic(file + ".held", "held\n");
    } catch (const std::exception&) {
        // The test then sees the hold by what the program has committed.
    }
    std::error_code ec;
    for (const auto until = std::chrono::steady_clock::now() + bound;
         !std::filesystem::exists(file, ec) && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void AtMoment(const char* moment) {
    static const struct {
        const char* moment;
        const char* variable;
    } named[] = {{"receipt marked", "VORLANTO_RECEIPT_HOLD"},
                 {"receipt claimed", "VORLANTO_RECEIPT_CLAIMED_HOLD"},
                 {"way out", "VORLANTO_WAYOUT_HOLD"},
                 {"kitchen owed", "VORLANTO_KITCHEN_HOLD"}};
    for (const auto& n : named)
        if (std::strcmp(n.moment, moment) == 0) {
            if (const std::string file = Variable(n.variable); !file.empty()) HoldBy(file, std::chrono::minutes(1));
            return;
        }
    static const std::pair<std::string, std::string> stop = Rule("VORLANTO_PRINTSERVER_STOP"),
                                                     hold = Rule("VORLANTO_PRINTSERVER_HOLD");
    static std::atomic<int> seen{0};
    static std::atomic<bool> held{false};
    if (!hold.first.empty() && hold.first == moment && !held.exchange(true)) HoldBy(hold.second, std::chrono::minutes(2));
    const int at = std::atoi(stop.second.c_str());
    if (at > 0 && stop.first == moment && seen.fetch_add(1) + 1 == at) ::kill(::getpid(), SIGKILL);
}

}  // namespace

void InstallMomentHolds() { core::test_hold::Install(&AtMoment); }

}  // namespace load
