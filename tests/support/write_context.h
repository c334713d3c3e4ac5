#pragma once
// The objects the data module gives the record writer, made over a test
// database, so that a rule taking a WriteContext runs without any window:
// a read transaction (started, as the data module keeps it), the write
// transaction with the program's parameters, and the two write queries.

#include <cstdint>
#include <string>

#include "core/RecordWriter.h"
#include "tests/support/temp_database.h"

namespace test {

struct WriteObjects {
    explicit WriteObjects(TempDatabase& t) : read(t.db()), write(t.db()), q(t.db(), write), log(t.db(), write) {
        read.Params = {"read_committed", "rec_version", "nowait"};
        read.StartTransaction();
        write.Params = core::writer::WriteTransactionParams();
        ctx.TransactionRead = &read;
        ctx.TransactionWrite = &write;
        ctx.QWrite1 = &q;
        ctx.QWriteLog = &log;
        ctx.CurrentUserKod = &user;
        ctx.CurrentUserFio = &fio;
    }

    db::Transaction read, write;
    db::Query q, log;
    std::int64_t user = 1;
    std::string fio = "Администратор";
    WriteContext ctx;
};

}  // namespace test
