// A program's lease on its own, for bench/workstations/renewals to count
// what its renewals send: a run begun on a server database made by the
// schema code, kept for SECONDS (60) with nothing else running, ended.
// It writes "begun" and "ending" to its output around the kept time, so
// that a trace can tell the lease thread's sends apart.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "core/WorkstationRun.h"
#include "tests/support/temp_database.h"

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    test::TempDatabase db{test::TempDatabaseOptions::Server()};
    auto program = db.attach();
    core::run::Begin(*program, "bench-lease", "bench");
    if (::write(1, "begun\n", 6) != 6) return 1;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    if (::write(1, "ending\n", 7) != 7) return 1;
    core::run::End();
    return 0;
}
