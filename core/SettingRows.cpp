/*
 * Changes MY_PARAM rows by the kind the catalogue gives a key, and refuses with std::logic_error a
 * key that is unknown or of a kind the call does not serve. WriteSetting is the frame: inside its
 * `write` callback a caller uses Switch and Store, which run their statements on the one shared
 * write query. Switch and Store neither start nor commit a transaction, so outside that frame both
 * are left to their caller.
 */
#include "core/SettingRows.h"

#include <stdexcept>

#include "core/RecordWriter.h"
#include "core/Settings.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"

namespace core::setting_rows {
namespace {

// A name found through an entry's matcher counts too, so "zakladka3" is known though its entry is
// named "zakladka".
const core::settings::Key& KeyOf(std::string_view key) {
    const core::settings::Key* k = core::settings::FindKey(key);
    if (!k) throw std::logic_error("no setting " + std::string(key) + " in the settings catalogue");
    return *k;
}

const char* ColumnName(core::settings::Column c) {
    switch (c) {
        case core::settings::Column::Integer: return "INTEGER_PARAM";
        case core::settings::Column::String: return "STRING_PARAM";
        case core::settings::Column::Memo: return "MEMO_PARAM";
        case core::settings::Column::Float: return "FLOAT_PARAM";
        case core::settings::Column::Date: return "DATE_PARAM";
        default: break;
    }
    throw std::logic_error("the setting has no value column");
}

void Bind(db::Param& p, const Value& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v))
        p.AsInt64(*i);
    else
        p.AsString(std::get<std::string>(v));
}

void DeleteRows(std::string_view key) {
    db::Query& q = Statement({"DELETE FROM MY_PARAM WHERE NAME_PARAM = :NP"});
    q.ParamByName("NP").AsString(key);
    q.ExecSQL();
}

}  // namespace

// The query is shared and the next call replaces its text, so bind and run one statement before
// asking for another.
db::Query& Statement(std::initializer_list<std::string> lines) { return core::writer::Statement(Form_Main->Writer, lines); }

void Switch(std::string_view key, bool on) {
    const core::settings::Key& k = KeyOf(key);
    if (k.kind != core::settings::Kind::Presence && !(k.kind == core::settings::Kind::Replaced && !on))
        throw std::logic_error(std::string(key) + " is not switched by its presence");
    if (!on) return DeleteRows(key);
    db::Query& q = Statement({"INSERT INTO MY_PARAM (NAME_PARAM) VALUES(:NP)"});
    q.ParamByName("NP").AsString(key);
    q.ExecSQL();
}

void Store(std::string_view key, core::settings::Column valueColumn, const Value& value) {
    const core::settings::Key& k = KeyOf(key);
    // A column name cannot be a statement parameter, so it is joined into the text; it comes from
    // ColumnName's fixed list, while the key and the value are bound.
    const std::string column = ColumnName(valueColumn);
    if (k.kind == core::settings::Kind::Value) {
        db::Query& q = Statement({"UPDATE MY_PARAM SET " + column + " = :V WHERE NAME_PARAM = :NP"});
        Bind(q.ParamByName("V"), value);
        q.ParamByName("NP").AsString(key);
        q.ExecSQL();
        return;
    }
    if (k.kind != core::settings::Kind::Replaced) throw std::logic_error(std::string(key) + " holds no value");
    // One row, whatever an earlier fault left behind.
    DeleteRows(key);
    db::Query& q = Statement({"INSERT INTO MY_PARAM (NAME_PARAM, " + column + ") VALUES(:NP, :V)"});
    q.ParamByName("NP").AsString(key);
    Bind(q.ParamByName("V"), value);
    q.ExecSQL();
}

void WriteSetting(const std::function<void()>& write, std::string_view area, std::string_view text) {
    // A unit that lost a lock to another workstation runs again, as every writer's.
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        // Runs again after a lost lock, so `write` should have no effect that a rollback does not
        // undo.
        write();
        if (!area.empty()) Form_Main->WriteLog(area, text);
    });
}

}  // namespace core::setting_rows
