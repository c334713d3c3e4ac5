#pragma once
// The generic record that every writer of the program fills: a table, the key
// of the row (for an update) and up to 60 typed column values. The insert and
// update statements are built from it here; RecordWriter.h runs them.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/datetime.h"

// R_Field::FieldType codes. Any code above 5 writes NULL.
inline constexpr std::int32_t kFieldString = 1;
inline constexpr std::int32_t kFieldInteger = 2;
inline constexpr std::int32_t kFieldFloat = 3;
inline constexpr std::int32_t kFieldDate = 4;   // from DateValue
inline constexpr std::int32_t kFieldTime = 5;   // from TimeValue
inline constexpr std::int32_t kFieldNull = 6;

struct R_Field {
    std::string Name;           // column; the parameter is "P" + Name
    std::int32_t FieldType = 0;
    std::string StrValue;       // UTF-8; raw bytes when Raw is set
    std::int64_t IntValue = 0;
    double FloatValue = 0.0;
    text::DateTime DateValue;
    text::DateTime TimeValue;
    // A string field whose StrValue holds stored bytes written unconverted
    // (scrambled texts, password hashes), not program text.
    bool Raw = false;
};

// A string field (raw: stored bytes written unconverted) and an integer
// field, for callers that build a record as a list.
inline R_Field TextField(const char* name, std::string value, bool raw = false) {
    R_Field f;
    f.Name = name;
    f.FieldType = kFieldString;
    f.StrValue = std::move(value);
    f.Raw = raw;
    return f;
}

inline R_Field IntegerField(const char* name, std::int64_t value) {
    R_Field f;
    f.Name = name;
    f.FieldType = kFieldInteger;
    f.IntValue = value;
    return f;
}

inline constexpr std::size_t kMaxRecordFields = 60;
using Array_Field = std::array<R_Field, kMaxRecordFields>;

struct R_Record {
    std::string TableName;
    std::int64_t KOD = 0;       // the row an update writes; the insert ignores it
    std::int32_t Count = 0;     // used entries of Fields, 1..60
    Array_Field Fields;

    // Starts the record anew for a write of `count` fields to `table`: every
    // field of an earlier write (its value, its Raw mark) is cleared, so a
    // record filled field by field carries nothing of its last use.
    void Start(std::string table, std::int32_t count) {
        TableName = std::move(table);
        KOD = 0;
        Count = count;
        Fields = Array_Field{};
    }
    // Field i, cleared, with its column and type.
    R_Field& Set(std::size_t i, const char* name, std::int32_t type) {
        R_Field& f = Fields.at(i);
        f = R_Field{};
        f.Name = name;
        f.FieldType = type;
        return f;
    }
};

// The one record that callers fill before they call the insert or the update
// (main thread only). Entries beyond Count are ignored.
extern R_Record SharedRecord;

// Statement lines as the database receives them. Both check the record
// first: a Count outside 1..60, or a table or column name that is not a plain
// SQL identifier, throws db::Error before anything reaches the database.
std::vector<std::string> InsertRecordSQL(const R_Record& rec);
std::vector<std::string> UpdateRecordSQL(const R_Record& rec);
// These statements write NULL for the field themselves: it takes no parameter.
bool WritesNull(const R_Field& f);
