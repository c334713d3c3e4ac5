// A program's lease on its own, for bench/workstations/renewals to count
// what its renewals send: a run begun on a server database made by the
// schema code, kept for SECONDS (60) with nothing else running, ended.
// It writes "begun" and "ending" to its output around the kept time, so
// that a trace can tell the lease thread's sends apart, and to its error
// output the server's oldest snapshot (MON$OLDEST_SNAPSHOT) read between
// renewals on another attachment: it moves on unless something holds a
// transaction open.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/WorkstationRun.h"
#include "tests/support/temp_database.h"

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    test::TempDatabase db{test::TempDatabaseOptions::Server()};
    auto program = db.attach();
    core::run::Begin(*program, "bench-lease", "bench");
    if (::write(1, "begun\n", 6) != 6) return 1;
    auto look = db.attach();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<long long> oldest;
    for (;;) {
        // Between renewals: each read a transaction of its own, which holds nothing back.
        oldest.push_back(std::stoll(test::TempDatabase::rows(*look, "SELECT MON$OLDEST_SNAPSHOT FROM MON$DATABASE").at(0).at(0)));
        if (std::chrono::steady_clock::now() + std::chrono::milliseconds(core::run::Times().renew) > until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(core::run::Times().renew));
    }
    std::this_thread::sleep_until(until);
    if (::write(1, "ending\n", 7) != 7) return 1;
    int moved = 0;
    for (std::size_t i = 1; i < oldest.size(); ++i) moved += oldest[i] > oldest[i - 1];
    std::fprintf(stderr, "oldest snapshot moved on %d times in %zu reads, from %lld to %lld\n", moved, oldest.size(),
                 oldest.front(), oldest.back());
    core::run::End();
    return 0;
}
