#pragma once
// The settings store: the rows of MY_PARAM copied into the controls of the
// windows that hold the settings (and a few program-wide values). From the
// load on, those controls are the settings record that every subsystem
// reads; the controls' own handlers write a change back.
//
//   Form_Base: open "Select * FROM MY_PARAM" on QRead1, then
//   core::settings::LoadSettings(QRead1, &QSmena);
//
// Loading runs with DataReady off, so no handler writes anything back. The
// first load remembers the state every setting control had before it; each
// later load (a reconnect) first puts that state back, so that nothing of
// the previous database carries over.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"

namespace core::settings {

// How a key lives in MY_PARAM.
enum class Kind {
    Value,     // exactly one row, updated in place
    Presence,  // on while a row of the name exists
    Replaced,  // like Presence, and the row carries the value
    List,      // many rows of one name; read by their owners, not here
    Numbered,  // a family "stem" + number
};

// The column a key's value is read from.
enum class Column { None, Integer, String, Memo, Float, Date, Image };

// One MY_PARAM row as the load reads it: NULL gives 0 or an empty text.
struct Row {
    std::string name;
    std::int64_t integer = 0;
    std::string string, memo;
    double number = 0;
    std::string numberText;  // FLOAT_PARAM as the database layer writes it
    double date = 0;         // DATE_PARAM in days
};

// What the load has done so far (the font step of the fast-food panel
// waits for the end of the rows).
struct LoadState {
    const std::vector<Row>* rows = nullptr;
    db::Query* shiftList = nullptr;
    bool panelFontStyled = false;
};

struct Key {
    std::string_view name;     // the NAME_PARAM, or the stem of a family
    Kind kind;
    Column column;
    // What the key fills, as "Form_X.Control" paths; the first is the main
    // target. Every control the key may change is listed, so that a reload
    // can put them back.
    std::vector<std::string_view> targets;
    // Applies one row; null for keys whose owners read them.
    void (*apply)(const Key& key, const Row& row, LoadState& state) = nullptr;
    // For families: whether a name belongs to it. Null: the name must equal
    // `name` exactly (names are case-sensitive).
    bool (*matches)(std::string_view rowName) = nullptr;
};

// Every key the program knows.
const std::vector<Key>& Catalogue();
// The key a row name belongs to, or null when none does.
const Key* FindKey(std::string_view rowName);

// The statement whose rows LoadSettings takes, in the order they were
// written (of two rows of one name the later decides): a table's own order
// is that only until the server reuses the room of deleted rows.
inline constexpr const char* kSettingsSql = "SELECT * FROM MY_PARAM ORDER BY KOD";

// Loads every row of `rows` (an open statement over MY_PARAM, read from its
// first row) into the settings controls, then the fast-food panel font
// step. `shiftList` is the data module's shift list, which "sorting_desc"
// re-sorts and reopens (null: only the totals window's copy is changed).
// A row that cannot be read is skipped and named in one message box after
// the others are loaded.
void LoadSettings(db::Query& rows, db::Query* shiftList);

// Puts every setting control and value back to the state it had before the
// first load (nothing when there was no load yet), with DataReady off.
void ResetSettingsToDefaults();

// Forgets the remembered state (the windows it belongs to are gone).
void ForgetDefaults();

}  // namespace core::settings
