/*
 * Turns a filled record into the text of an INSERT or UPDATE, one string per line, without
 * touching the database. Both builders run the same check first, because table and column names
 * are pasted into the text while values travel as parameters. A field whose type means NULL gets a
 * literal and no parameter, so the code that binds values has to skip the same fields.
 */
#include "core/Record.h"

#include "platform/db/error.h"

R_Record SharedRecord;

namespace {

// Names come from the program's own code; checking them keeps a slip (a
// blank, a quote, a name read from somewhere) from ever changing the
// statement.
bool plain_identifier(const std::string& s) {
    if (s.empty() || s.size() > 63) return false;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter(s[0])) return false;
    for (char c : s)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '$') return false;
    return true;
}

void check(const R_Record& rec) {
    // Tested before the names, since the loop below indexes Fields up to Count and would leave the
    // array past 60.
    if (rec.Count < 1 || rec.Count > static_cast<std::int32_t>(kMaxRecordFields))
        throw db::Error("record for " + rec.TableName + ": field count " + std::to_string(rec.Count) +
                        " is outside 1.." + std::to_string(kMaxRecordFields));
    if (!plain_identifier(rec.TableName)) throw db::Error("record: invalid table name \"" + rec.TableName + "\"");
    for (std::int32_t i = 0; i < rec.Count; ++i)
        if (!plain_identifier(rec.Fields[i].Name))
            throw db::Error("record for " + rec.TableName + ": invalid column name \"" + rec.Fields[i].Name + "\"");
}

}  // namespace

// Types of 0 and below answer false: they keep a parameter, which bind_fields clears.
bool WritesNull(const R_Field& f) { return f.FieldType > kFieldTime; }

std::vector<std::string> InsertRecordSQL(const R_Record& rec) {
    check(rec);
    std::vector<std::string> lines;
    lines.push_back("INSERT INTO " + rec.TableName + " (KOD,");
    for (std::int32_t i = 0; i < rec.Count; ++i)
        lines.push_back("  " + rec.Fields[i].Name + (i + 1 < rec.Count ? "," : ")"));
    lines.push_back("VALUES (:PKOD,");
    for (std::int32_t i = 0; i < rec.Count; ++i) {
        const R_Field& f = rec.Fields[i];
        const char* end = i + 1 < rec.Count ? "," : ")";
        lines.push_back(WritesNull(f) ? std::string("  NULL") + end : "  :P" + f.Name + end);
    }
    return lines;
}

std::vector<std::string> UpdateRecordSQL(const R_Record& rec) {
    check(rec);
    std::vector<std::string> lines;
    lines.push_back("UPDATE " + rec.TableName + " SET");
    for (std::int32_t i = 0; i < rec.Count; ++i) {
        const R_Field& f = rec.Fields[i];
        const char* end = i + 1 < rec.Count ? "," : "";
        lines.push_back(WritesNull(f) ? "  " + f.Name + " = NULL" + end : "  " + f.Name + " = :P" + f.Name + end);
    }
    // The key has this last line to itself: UpdateRecordThen replaces the line with one that takes
    // the key as a parameter.
    lines.push_back("WHERE KOD = " + std::to_string(rec.KOD));
    return lines;
}
