#include "printing/Unit_ThreadSection.h"

#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"

ThreadSection::ThreadSection(std::string requesterName, std::int64_t order, std::int64_t kind, std::int64_t requester)
    : RequesterName(std::move(requesterName)), Order(order), Kind(kind), Requester(requester),
      Settings(kitchen::TakeSettings()), Database(Form_Base->MyDB.DatabaseName),
      Params(Form_Base->MyDB.Params.Lines()) {}

kitchen::JobResult ThreadSection::Execute() {
    kitchen::JobResult r;
    try {
        db::Database own(Database);
        for (const std::string& p : Params) own.Params.Add(p);
        own.Open();
        db::Transaction tr(own);
        tr.Params = {"read", "read_committed", "rec_version", "nowait"};
        tr.StartTransaction();
        db::Query lines(own, tr), form(own, tr), vars(own, tr);
        Header = kitchen::ReadHeader(lines, Order);
        serial::Port port;
        OpenOfficeState oo;
        kitchen::Job job;
        job.settings = &Settings;
        job.order = Order;
        job.header = Header;
        job.server = true;
        job.lines = &lines;
        job.form = &form;
        job.vars = &vars;
        job.port = &port;
        job.oo = &oo;
        job.now = text::now();
        r = kitchen::RunJob(job);
        tr.Commit();
        own.Close();
    } catch (const std::exception& e) {
        // Nothing is marked: the lines wait for the next ticket.
        r.sent.clear();
        r.failures.push_back(e.what());
    }
    return r;
}

namespace kitchen {

void CompleteServerJob(const ThreadSection& job, const JobResult& result) {
    writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        MarkSent(Form_Base->QWrite1, result.sent);
        for (const Failure& f : result.failures)
            writer::AppendLog(Form_Main->Writer, "Сервер печати", "Заказ № " + job.Header.number + ", печать на кухни: " + f);
        Form_Base->TransactionWrite.Commit();
    });
}

}  // namespace kitchen
