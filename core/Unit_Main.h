#pragma once
// The main window. For now it carries only the record writer and the audit
// log that every subsystem writes through; the window itself (sheets,
// buttons, handlers) joins it later and keeps these members.

#include <cstdint>
#include <string_view>

#include "core/Record.h"
#include "core/RecordWriter.h"

class TForm_Main {
public:
    // Filled by the data module with its shared transactions and queries.
    WriteContext Writer;

    // Takes the record by value: the shared record may be refilled by the
    // caller as soon as this returns.
    std::int64_t InsertRecord(R_Record rec) { return writer::InsertRecord(Writer, rec); }
    void UpdateRecord(R_Record rec) { writer::UpdateRecord(Writer, rec); }
    void WriteLog(std::string_view area, std::string_view text) { writer::WriteLog(Writer, area, text); }
};

// The program's one instance; created first at start-up.
extern TForm_Main* Form_Main;
