#include "core/ReceiptClose.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/FiscalRegister.h"
#include "core/ReceiptMark.h"
#include "core/RecordWriter.h"

namespace core::fiscal {
namespace {

// Where a test holds a close, its mark committed and its register not yet
// asked: VORLANTO_RECEIPT_HOLD names a file, and the close goes on once the
// file exists (a minute at most). Nothing happens without the variable.
void HoldAfterMark() {
    static const std::string file = [] {
        const char* v = std::getenv("VORLANTO_RECEIPT_HOLD");
        return std::string(v ? v : "");
    }();
    if (file.empty()) return;
    struct stat st {};
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
         ::stat(file.c_str(), &st) != 0 && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// This workstation's mark of the order removed in a unit of its own: the
// order's row is not taken, so a workstation that holds it (the reason the
// close failed, perhaps) does not keep the mark in place.
void DropOwnMark(db::Transaction& write, db::Query& q, std::int64_t kod) {
    core::writer::RunWriteUnit(write, [&] {
        q.SetTransaction(write);
        core::receipt_mark::DropOwn(q, kod, ThisWorkstation());
        write.Commit();
    });
}

}  // namespace

ReceiptCloseResult CloseWithReceipt(db::Transaction& write, db::Query& q, std::int64_t kod, std::int64_t person,
                                    bool onRegister, const ReceiptCloseSteps& steps) {
    ReceiptCloseResult r;
    bool marked = false;     // this workstation's mark of the order is committed
    bool asked = false;      // the register was asked and did not say it failed
    bool receipted = false;  // and it answered that the receipt went through
    // The claim of each unit; the unit is rolled back when it refuses.
    auto claim = [&](bool& own) {
        own = false;
        r = {};
        if (steps.claim(own)) return true;
        core::writer::RollbackQuietly(&write);
        return false;
    };
    try {
        if (onRegister) {
            core::writer::RunWriteUnit(write, [&] {
                bool own = false;
                if (!claim(own)) return;
                if (steps.marking && !steps.marking()) {
                    core::writer::RollbackQuietly(&write);
                    return;
                }
                q.SetTransaction(write);
                core::receipt_mark::Put(q, kod, ThisWorkstation(), person);
                write.Commit();
                marked = true;
            });
            if (!marked) return r;
            HoldAfterMark();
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
                DropOwnMark(write, q, kod);
            } catch (...) {
                // The first failure is the one the user is told of.
            }
        }
        throw;
    }
    if (marked && !asked && r.result != ReceiptCloseResult::Closed) DropOwnMark(write, q, kod);
    return r;
}

}  // namespace core::fiscal
