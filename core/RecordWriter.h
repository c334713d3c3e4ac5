#pragma once
// The write convention of the program and the three routines every writer
// goes through:
//   StartWrite      roll the write transaction back if it is still active
//                   (the unfinished work of an action that failed), start it;
//   InsertRecord / UpdateRecord / statements on QWrite1 / stored procedures;
//   WriteLog        the audit line, whose commit makes the action durable.
// A write that fails rolls the write transaction back at once, so a failed
// action never keeps its half-done work (and its locks) open.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Record.h"
#include "platform/db/database.h"
#include "platform/db/query.h"

// The data module's objects the writer works through; the data module fills
// it when it creates them. None is owned here.
struct WriteContext {
    db::Transaction* TransactionRead = nullptr;   // always active; the key is drawn in it
    db::Transaction* TransactionWrite = nullptr;
    db::Query* QWrite1 = nullptr;                 // its text and transaction change with every call
    db::Query* QWriteLog = nullptr;
    const std::int64_t* CurrentUserKod = nullptr; // 0 before login
    const std::string* CurrentUserFio = nullptr;  // empty before login
};

// Widths of MY_LOG's text columns, in characters.
inline constexpr std::size_t kLogPersonWidth = 50;
inline constexpr std::size_t kLogAreaWidth = 50;
inline constexpr std::size_t kLogTextWidth = 250;

// The audit insert, fixed.
inline constexpr const char* kWriteLogLine1 = "INSERT INTO MY_LOG (K_LOGIN, NAME_PERSON, ARM, TEXT)";
inline constexpr const char* kWriteLogLine2 = "VALUES (:KL, :NP, :AR, :TX)";

namespace writer {

void StartWrite(db::Transaction& write);

// A new key from MY_GEN, the row inserted in the write transaction (not
// committed); returns the key.
std::int64_t InsertRecord(const WriteContext& ctx, const R_Record& rec);
// Updates the row whose KOD is rec.KOD in the write transaction.
void UpdateRecord(const WriteContext& ctx, const R_Record& rec);
// One audit line for the current user, then the commit of the write
// transaction. Texts longer than their columns are cut to the column width
// (in characters), so a long text never makes the user's action fail.
void WriteLog(const WriteContext& ctx, std::string_view area, std::string_view text);
// The same audit line without the commit, for an action that writes several
// lines and commits them together with the last one.
void AppendLog(const WriteContext& ctx, std::string_view area, std::string_view text);

// Rolls the write transaction back when active; a failure of the rollback
// itself is swallowed (the caller is already reporting the first error).
void RollbackQuietly(db::Transaction* write) noexcept;

}  // namespace writer
