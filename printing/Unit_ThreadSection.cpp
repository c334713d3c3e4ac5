/*
 * Runs one kitchen job on a worker thread: it gathers the worker's own queries, port, office state
 * and settings into a Job, lets RunJob print, and leaves the sent lines and joined failures in the
 * outcome. Everything the Job points to is a local of Execute or a member, so it outlives the
 * RunJob call.
 */
#include "printing/Unit_ThreadSection.h"

#include "core/TestHold.h"
#include "printing/PrintServer.h"

ThreadSection::ThreadSection(std::string requester, std::int64_t orderKod, int kind, std::int64_t personKod)
    : PrintWorker(std::move(requester), orderKod, kind, personKod), Settings(printing::kitchen::TakeSettings()) {}

void ThreadSection::Execute() {
    // Whatever fails, the order goes back to the server; only the lines
    // that printed are marked.
    Outcome.kitchenOrder = Outcome.orderKod;
    db::Transaction& tr = ReadTransaction();
    db::Query lines(Database(), tr), form(Database(), tr), vars(Database(), tr);
    serial::Port port;
    OpenOfficeState oo;
    printing::kitchen::Job job;
    job.settings = &Settings;
    job.order = Outcome.orderKod;
    job.header = printing::kitchen::ReadHeader(lines, job.order);
    job.server = true;
    job.repeat = Repeat;
    job.lines = &lines;
    job.form = &form;
    job.vars = &vars;
    job.port = &port;
    job.oo = &oo;
    job.now = text::now();
    const printing::kitchen::JobResult r =
        printing::kitchen::RunJob(job, [](int) { core::test_hold::At("section"); });
    Outcome.kitchenLines = r.sent;
    std::string failures;
    // Two failures "a" and "b" become "a; b"; an empty result means that Fail is not called.
    for (const printing::kitchen::Failure& f : r.failures) failures += (failures.empty() ? "" : "; ") + f;
    if (!failures.empty()) Fail(failures);
}
