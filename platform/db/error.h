#pragma once
// The one exception type of the data-access layer.

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace db {

// A database failure: the Firebird SQL code, the Firebird (GDS) error code and
// the full Firebird error text, one message line per status entry. Failures
// found by the layer itself (unknown field, text with no CP1251 code, ...)
// carry codes 0.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& text, int sqlCode = 0, long gdsCode = 0, bool lockConflict = false,
                   std::vector<long> gdsChain = {}, bool attachmentOutdated = false)
        : std::runtime_error(text), sql_code_(sqlCode), gds_code_(gdsCode), lock_conflict_(lockConflict),
          attachment_outdated_(attachmentOutdated), gds_chain_(std::move(gdsChain)) {}

    int SQLCode() const noexcept { return sql_code_; }
    long GDSCode() const noexcept { return gds_code_; }
    // The engine's code anywhere in the status: the primary one often says
    // only what kind of failure it was ("invalid request BLR"), the entries
    // after it what failed ("there is no index ... for table ...").
    bool HasGDSCode(long code) const {
        return code != 0 && (code == gds_code_ || std::find(gds_chain_.begin(), gds_chain_.end(), code) != gds_chain_.end());
    }
    std::string Text() const { return what(); }
    // The statement lost to another transaction: a row it wanted was locked
    // or changed by a concurrent one (update conflict, lock conflict, lock
    // timeout, deadlock). Running the whole unit again can succeed.
    bool LockConflict() const noexcept { return lock_conflict_; }
    // The attachment is gone: the server restarted or was stopped, an
    // administrator deleted it from MON$ATTACHMENTS, the network broke.
    bool ConnectionLost() const noexcept;
    // A procedure or trigger the attachment keeps compiled met an index
    // another attachment made inactive: only a new attachment runs it, and
    // the data layer makes one at the next statement. The statement did
    // nothing; a unit that had committed nothing may run again as a whole.
    bool AttachmentOutdated() const noexcept { return attachment_outdated_; }

protected:
    // `cause`'s codes under another text.
    Error(const std::string& text, const Error& cause)
        : std::runtime_error(text), sql_code_(cause.sql_code_), gds_code_(cause.gds_code_),
          lock_conflict_(cause.lock_conflict_), attachment_outdated_(cause.attachment_outdated_),
          gds_chain_(cause.gds_chain_) {}

private:
    int sql_code_;
    long gds_code_;
    bool lock_conflict_;
    bool attachment_outdated_;
    std::vector<long> gds_chain_;  // every GDS code of the status, in order
};

// A commit sent to the server whose answer never came: the connection broke
// after the server had the request, so it may have committed. Its text is
// Database::CommitUnknownText first; ConnectionLost() holds. A unit that can
// look for what it wrote tells the user the true outcome; others say this.
class CommitOutcomeUnknown : public Error {
public:
    CommitOutcomeUnknown(const std::string& text, const Error& lost) : Error(text, lost) {}
};

}  // namespace db
