#include "core/ReceiptClose.h"

#include <string>

#include "core/FiscalRegister.h"
#include "core/ReceiptMark.h"
#include "core/RecordWriter.h"
#include "core/TestHold.h"
#include "core/WorkstationIdentity.h"
#include "core/WorkstationRun.h"

namespace core::fiscal {
namespace {

// This workstation's mark of the order removed in a unit of its own: the
// order's row is not taken, so a workstation that holds it (the reason the
// close failed, perhaps) does not keep the mark in place.
void DropOwnMark(db::Transaction& write, db::Query& q, std::int64_t kod, const std::string& token) {
    core::writer::RunWriteUnit(write, [&] {
        q.SetTransaction(write);
        core::receipt_mark::DropOwn(q, kod, ThisWorkstation());
        write.Commit();
    });
    ForgetMark(token);
}

}  // namespace

ReceiptCloseResult CloseWithReceipt(db::Transaction& write, db::Query& q, std::int64_t kod, std::int64_t person,
                                    bool onRegister, const ReceiptCloseSteps& steps) {
    ReceiptCloseResult r;
    bool marked = false;     // this workstation's mark of the order is committed
    bool asked = false;      // the register was asked and did not say it failed
    bool receipted = false;  // and it answered that the receipt went through
    // The run the mark was made under; -1 when a new run began during its
    // unit, so that which one the mark names is not known.
    std::int64_t markRun = 0;
    // The claim of each unit; the unit is rolled back when it refuses.
    auto claim = [&](bool& own) {
        own = false;
        r = {};
        if (steps.claim(own)) return true;
        core::writer::RollbackQuietly(&write);
        return false;
    };
    // The mark's token in the notes before the mark's commit: only this
    // computer's notes make the mark its own.
    const std::string token = onRegister ? NoteMark(kod) : std::string();
    try {
        if (onRegister) {
            // Right after a wake the lease confirms its connection first (a
            // moment), rather than the mark being refused as not fresh.
            if (core::run::Fenced()) core::run::Confirm();
            // The identity is read with the mark's write; where its row does
            // not name this program, TakeIdentity decides in a unit of its
            // own and the mark's unit runs again without the read.
            bool checkIdentity = true, identityUnsure = false;
            try {
            for (int attempt = 0; attempt < 2 && !marked; ++attempt) {
                core::writer::RunWriteUnit(write, [&] {
                    identityUnsure = false;
                    bool own = false;
                    if (!claim(own)) return;
                    if (steps.marking && !steps.marking()) {
                        core::writer::RollbackQuietly(&write);
                        return;
                    }
                    const std::int64_t run = core::run::Current();
                    q.SetTransaction(write);
                    if (!checkIdentity) {
                        core::receipt_mark::Put(q, kod, ThisWorkstation(), person, token);
                    } else if (!PutMarkWhileIdentityHeld(q, kod, person, token)) {
                        identityUnsure = true;
                        core::writer::RollbackQuietly(&write);
                        return;
                    }
                    write.Commit();
                    marked = true;
                    markRun = run == core::run::Current() ? run : -1;
                });
                if (!identityUnsure) break;
                if (const std::optional<std::string> holder = TakeIdentity(*write.DefaultDatabase())) {
                    r = {};
                    r.result = ReceiptCloseResult::Failed;
                    r.failure = IdentityRefusalText(*holder);
                    ForgetMark(token);
                    return r;
                }
                checkIdentity = false;
            }
            } catch (const core::receipt_mark::LeaseNotFresh& e) {
                // Others may count this program as stopped: no mark, no receipt.
                r = {};
                r.result = ReceiptCloseResult::Failed;
                r.failure = e.what();
                ForgetMark(token);
                return r;
            }
            if (!marked) {
                ForgetMark(token);
                return r;
            }
            // Where a test holds a close, its mark committed and its register not yet asked.
            core::test_hold::At("receipt marked");
        }
        core::writer::RunWriteUnit(write, [&] {
            bool own = false;
            if (!claim(own)) return;
            if (onRegister && !own) {
                r.result = ReceiptCloseResult::Unmarked;
                write.Rollback();
                return;
            }
            if (steps.claimed) steps.claimed();
            if (onRegister && !receipted) {
                // Where a test holds a close, the order claimed for its receipt, its register not yet asked.
                core::test_hold::At("receipt claimed");
                // A program that could not tell the server lately that it
                // runs, or runs under another run than the one its mark
                // names, may already count as stopped there, and its receipt
                // be settled elsewhere: it asks its register for none.
                if (core::run::FencedSince(markRun)) {
                    r.result = ReceiptCloseResult::Failed;
                    r.failure = core::run::FencedText();
                    write.Rollback();
                    return;
                }
                asked = true;
                if (!steps.receipt(r.failure)) {
                    asked = false;
                    r.result = ReceiptCloseResult::Failed;
                    write.Rollback();
                    return;
                }
                receipted = true;
            }
            if (onRegister) {
                q.SetTransaction(write);
                core::receipt_mark::DropOwn(q, kod, ThisWorkstation());
            }
            if (!steps.close()) {
                core::writer::RollbackQuietly(&write);
                return;
            }
            r.result = ReceiptCloseResult::Closed;
        });
    } catch (...) {
        if (marked && !asked) {
            try {
                DropOwnMark(write, q, kod, token);
            } catch (...) {
                // The first failure is the one the user is told of.
            }
        }
        throw;
    }
    if (marked && !asked && r.result != ReceiptCloseResult::Closed) DropOwnMark(write, q, kod, token);
    return r;
}

}  // namespace core::fiscal
