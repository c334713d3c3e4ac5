#pragma once
// Datasets: a statement with :NAME parameters whose result is read completely
// into memory, with a current row, scroll events and calculated fields.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/string_list.h"
#include "platform/text/datetime.h"

namespace db {

class Query;
namespace detail { struct QueryImpl; struct ParamValue; class ParamSet; }

enum class FieldType {
    Unknown,
    Smallint, Integer, Largeint,   // scale 0
    Numeric,                       // scaled integer (NUMERIC/DECIMAL)
    Float,                         // FLOAT, DOUBLE PRECISION
    String, FixedChar,             // VARCHAR, CHAR
    Date, Time, DateTime,          // DATE, TIME, TIMESTAMP
    Memo, Blob,                    // text blob, binary blob
    Boolean,
};

// A value to search for (Locate).
class Value {
public:
    Value() = default;  // NULL
    Value(int v) : v_(static_cast<std::int64_t>(v)) {}
    Value(long v) : v_(static_cast<std::int64_t>(v)) {}
    Value(long long v) : v_(static_cast<std::int64_t>(v)) {}
    Value(double v) : v_(v) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(text::DateTime t) : v_(t) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
    const std::variant<std::monostate, std::int64_t, double, std::string, text::DateTime>& get() const { return v_; }

private:
    std::variant<std::monostate, std::int64_t, double, std::string, text::DateTime> v_;
};

// A column of the result (or a calculated column). Reads the current row;
// the *At forms read any buffered row (0-based) without moving. NULL reads as
// 0, "" or date 0. Text is returned as UTF-8; AsBytes gives the stored bytes
// unconverted (scrambled values). AsString writes numbers and dates the way
// text::locale() says (general number format, decimal comma, short date);
// NUMERIC values exactly. Text read as a number follows the locale too. A Field object stays valid for the life of
// its query; while the query is closed or the name is not in the result,
// reading it throws.
class Field {
public:
    const std::string& FieldName() const { return name_; }
    FieldType DataType() const;
    int Size() const;    // characters of a text column, bytes otherwise
    int Scale() const;   // digits after the point of a NUMERIC column
    bool Calculated() const;

    bool IsNull() const;
    std::string AsString() const;
    std::int32_t AsInteger() const;  // throws when the value does not fit
    std::int64_t AsInt64() const;
    double AsFloat() const;
    text::DateTime AsDateTime() const;
    std::string AsBytes() const;
    bool AsBoolean() const;

    bool IsNullAt(int row) const;
    std::string AsStringAt(int row) const;
    std::int32_t AsIntegerAt(int row) const;
    std::int64_t AsInt64At(int row) const;
    double AsFloatAt(int row) const;
    text::DateTime AsDateTimeAt(int row) const;
    std::string AsBytesAt(int row) const;

    // Setters for calculated fields, inside OnCalcFields only.
    void AsString(std::string_view v);
    void AsInteger(std::int64_t v) { AsInt64(v); }
    void AsInt64(std::int64_t v);
    void AsFloat(double v);
    void AsDateTime(text::DateTime v);
    void Clear();

private:
    friend class Query;
    friend struct detail::QueryImpl;
    Field(Query* q, std::string name) : q_(q), name_(std::move(name)) {}
    Query* q_;
    std::string name_;
    int col_ = -1;  // column in the current result, -1 when absent
};

// A :NAME parameter. One name may stand several times in the text; all its
// places take the one value. Setting text converts it to CP1251 at once (a
// character with no code is an Error and the value stays unchanged). Values
// are converted to the column's type here: a float into NUMERIC rounds half
// away from zero on its decimal value (12.05 stays 12.05), text into a
// number column may use the decimal comma or a point.
class Param {
public:
    const std::string& Name() const { return name_; }

    void AsString(std::string_view utf8);
    void AsInteger(std::int64_t v) { AsInt64(v); }
    void AsInt64(std::int64_t v);
    void AsFloat(double v);
    void AsDateTime(text::DateTime v);
    void AsBytes(std::string_view raw);
    void Clear();  // NULL

    bool IsNull() const;
    std::string AsString() const;
    std::int64_t AsInt64() const;
    std::int32_t AsInteger() const;
    double AsFloat() const;
    text::DateTime AsDateTime() const;
    std::string AsBytes() const;

    Param(std::string name);
    ~Param();
    Param(const Param&) = delete;
    Param& operator=(const Param&) = delete;

private:
    friend struct detail::QueryImpl;
    friend class detail::ParamSet;
    std::string name_;
    std::unique_ptr<detail::ParamValue> v_;
};

enum class DatasetEvent { Opened, Closed, Scrolled, DataChanged };

// Bound controls (grids) follow a dataset through this, leaving the
// assignable handlers to the windows.
class DatasetObserver {
public:
    virtual ~DatasetObserver() = default;
    virtual void DatasetChanged(Query& q, DatasetEvent e) = 0;
};

enum LocateOption : unsigned { LocateCaseInsensitive = 1, LocatePartialKey = 2 };

class Query {
public:
    Query();
    Query(Database& db, Transaction& tr);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void SetDatabase(Database& db);
    void SetTransaction(Transaction& tr);  // also sets the database when none is set
    Database* GetDatabase() const;
    Transaction* GetTransaction() const;

    // The statement text, one entry per line. Changing it closes the query.
    StringList SQL;
    // Off for statements whose text holds ":name" that is not a parameter
    // (procedure bodies).
    bool ParamCheck = true;
    // For the statements of write units, whose texts recur: a statement
    // prepared while this is on is kept for the attachment when the query
    // leaves its text, and taken back instead of being prepared again when a
    // query takes that text while this is on. Kept statements go with the
    // attachment, and after any definition (DDL) run on it.
    bool KeepPrepared = false;

    Param& ParamByName(std::string_view name);   // throws when the text has no such parameter
    int ParamCount() const;
    Param& Params(int i);

    // Statements run in the query's transaction, which is started first when
    // it is not active. Open reads every row.
    void Prepare();
    bool Prepared() const;
    void UnPrepare();
    // The engine's plan of the statement (prepared first when it is not):
    // which index or natural scan reads each table.
    std::string Plan();
    void Open();
    void Close();
    void ExecSQL();   // a statement with RETURNING: its outputs become the one row
    bool Active() const;
    void SetActive(bool on) { on ? Open() : Close(); }
    int RowsAffected() const;  // of the last ExecSQL, -1 when unknown

    // Current row.
    void First();
    void Next();
    void Prior();
    void Last();
    int MoveBy(int distance);
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    int RecNo() const;          // 1-based, 0 when empty or closed
    void SetRecNo(int recNo);
    int RecordCount() const;
    bool Locate(std::string_view fieldName, const Value& value, unsigned options = 0);
    // The current row's result columns replaced by the current row of
    // `fresh`, an open query of the same columns (the same text narrowed to
    // one key, say): one row brought up to date without reading the others
    // again. Its calculated columns are computed again and bound controls
    // are told. Throws when either has no row or the columns differ.
    void RefreshRow(const Query& fresh);

    // Grids: rows are 0-based.
    int rowCount() const { return RecordCount(); }
    int currentRow() const { return RecNo() - 1; }
    void moveTo(int row) { SetRecNo(row + 1); }
    // While a grid works out the look of one row, plain field reads show that
    // row; the current row and its events stay untouched. Not nested.
    void beginRowView(int row);
    void endRowView();

    Field& FieldByName(std::string_view name);   // throws when absent
    Field* FindField(std::string_view name);     // nullptr when absent
    int FieldCount() const;
    Field& Fields(int i);
    std::vector<std::string> FieldNames() const;

    // A calculated column, kept across openings; OnCalcFields fills it for
    // every row when the query opens.
    void AddCalcField(std::string name, FieldType type);
    std::function<void(Query&)> OnCalcFields;

    std::function<void(Query&)> BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeScroll, AfterScroll;

    void addObserver(DatasetObserver* o);
    void removeObserver(DatasetObserver* o);
    // Observers hear nothing between these; EnableControls tells them the
    // data changed.
    void DisableControls();
    void EnableControls();

private:
    friend class Field;
    friend class Param;
    friend struct detail::QueryImpl;
    std::unique_ptr<detail::QueryImpl> impl_;
};

// Open and with a current row to read: what the windows check before FieldByName.
inline bool HasRow(const Query& q) { return q.Active() && !q.IsEmpty(); }

}  // namespace db
