/*
 * Runs SQL statements against Firebird and keeps their rows in memory as a dataset that can be
 * scrolled, searched and observed. A text change drops the prepared statement; the next run parses
 * the parameters, checks the connection and transaction, prepares or takes back a kept statement,
 * and executes it. The rows read go into one flat buffer of cells, which fields find by column
 * index and current row. Parameters and calculated fields pass through the same cell conversions
 * as server columns. Rows are fetched completely on opening, so moving and locating work on the
 * buffer alone, while the end of the transaction or attachment closes the dataset.
 */
#include "platform/db/query.h"

#include <algorithm>
#include <cmath>

#include "platform/db/detail.h"
#include "platform/text/codepage.h"

namespace db {
namespace detail {

// Lower case for the letters the program's texts hold (Latin and Cyrillic).
std::u32string fold_case(std::string_view utf8) {
    std::u32string s = text::utf8_to_u32(utf8);
    for (char32_t& c : s) {
        // Each range sits at a fixed distance from its lower case: U+0410 to U+042F move by 32,
        // but U+0400 to U+040F by 80, so U+0401 becomes U+0451. Other characters pass unchanged.
        if (c >= U'A' && c <= U'Z') c += 32;
        else if (c >= 0x410 && c <= 0x42F) c += 32;
        else if (c >= 0x400 && c <= 0x40F) c += 80;
    }
    return s;
}

// The state behind a Query. It is a client of both the database and the transaction, so either can
// make it give up rows or its statement before the server handle goes. Both bases have an
// attachTo, which is why the calls to it are qualified.
struct QueryImpl : DatabaseClient, TransactionClient {
    Query& self;
    explicit QueryImpl(Query& q) : self(q) {}

    Statement stmt;
    // True while stmt holds a statement prepared from serverText; whatever frees or forgets stmt
    // resets this as well, or the next run would execute a dead handle.
    bool prepared = false;
    bool keepStmt = false;  // prepared while KeepPrepared: kept when the text changes
    bool fresh = false;     // prepared by the statement's current run, not before
    bool paramsParsed = false;
    std::string serverText;  // the prepared text, CP1251, parameters as '?'
    ParamSet params;

    bool active = false;
    std::vector<Column> cols;             // result columns, then calculated ones
    // Columns below this index come from the server; those from it on are calculated.
    std::size_t resultCols = 0;
    std::vector<Cell> cells;              // rows * cols.size()
    int rows = 0;
    // Zero-based, -1 when there is no row; RecNo shows it plus one.
    int cur = -1;
    bool bof = true, eof = true;
    // The row OnCalcFields is working on, -1 outside that handler. It decides both where fields
    // read and whether they may be written.
    int calcRow = -1;
    int viewRow = -1;  // a row shown to field reads without moving (grid drawing)
    bool countPending = false;  // ExecSQL ran; RowsAffected asks the server when needed
    int rowsAffected = -1;
    bool layoutValid = false;   // cols and fields fit the prepared statement

    std::vector<std::unique_ptr<Field>> fields;  // by name, for the query's life
    std::vector<Field*> order;                   // of the current result
    std::vector<std::pair<std::string, FieldType>> calcDefs;

    std::vector<DatasetObserver*> observers;
    int disabled = 0;

    Database* db() const { return database(); }
    Transaction* tr() const { return transaction(); }
    void setDb(Database* d) { DatabaseClient::attachTo(d); }
    void setTr(Transaction* t) { TransactionClient::attachTo(t); }

    // Close comes first so that handlers and observers hear of it while the query still has its
    // database. The handle is forgotten, not freed, because it goes with the attachment. The link
    // to the database is cut only when the object itself goes; otherwise the query stays
    // registered for a later connection.
    void databaseClosing(bool destroyed) override {
        self.Close();
        stmt.forget();
        prepared = false;
        if (destroyed) DatabaseClient::attachTo(nullptr);
    }
    // The rows read stay readable (a window's list is shown on); the next
    // run prepares the statement on the new attachment.
    void databaseReattaching() override {
        // Neither active nor the cells are touched here, which is what keeps the rows readable.
        stmt.closeCursor();
        stmt.free();
        prepared = false;
    }
    // Past its life the statement goes as after a break: the rows read stay
    // readable, the next run prepares it anew. The count of rows the last
    // run changed is asked for first.
    void freeExpiredStatement(std::chrono::steady_clock::time_point now, std::chrono::steady_clock::duration life,
                              std::chrono::steady_clock::time_point& next) override {
        // A statement with an open cursor is still delivering rows and is passed over whatever its
        // age.
        if (!prepared || !stmt.prepared() || stmt.cursorOpen()) return;
        // With a life of 5 minutes, a statement prepared at 10:00 and looked at at 10:03 stays and
        // pulls next back to 10:05 at the latest; looked at at 10:05 exactly, it is freed.
        const auto ends = stmt.preparedAt() + life;
        if (now < ends) {
            next = std::min(next, ends);
            return;
        }
        // The server gives the count through the statement handle, so this must happen before
        // free.
        if (countPending) rowsAffected = stmt.rowsAffected();
        countPending = false;
        stmt.free();
        prepared = false;
        keepStmt = false;
    }
    // The rows are dropped with the transaction, but the prepared statement stays and can run in
    // the next one.
    void transactionEnding(bool destroyed) override {
        self.Close();
        if (destroyed) TransactionClient::attachTo(nullptr);
    }

    // The prepared statement handed to the attachment's kept ones when this
    // query keeps its statements; a definition is never kept.
    void keepStatement() {
        // The statement must belong to the handle of the present attachment, as another query on
        // that attachment may take it back. keep_cached leaves stmt empty, so a free that follows
        // does not touch the kept statement.
        if (keepStmt && prepared && stmt.prepared() && stmt.type() != isc_info_sql_stmt_ddl && db() &&
            db()->Connected() && stmt.attachment() == db_handle(*db()))
            keep_cached(*db(), serverText, stmt);
        keepStmt = false;
    }

    // Called on every change of the SQL text. keepStatement has to run before free, and while
    // serverText still holds the old text, since that is the key the statement is kept under.
    void textChanged() {
        self.Close();
        keepStatement();
        stmt.free();
        prepared = false;
        paramsParsed = false;
        params.reset({});  // values belong to the old text
    }

    // Works without a connection, so parameters can be set before the database is opened.
    // ParamCheck is looked at only here: switching it after a parse has no effect until the text
    // changes.
    void parse() {
        if (paramsParsed) return;
        std::string sql = self.SQL.Text();
        if (self.ParamCheck) {
            ParsedSql p = parse_params(sql);
            params.reset(p.places);
            serverText = to_server(p.text, "текст запроса");
        } else {
            // Without ParamCheck a colon in the text means nothing special, and the statement has
            // no named parameters.
            params.reset({});
            serverText = to_server(sql, "текст запроса");
        }
        // Set last, so that a text that fails to convert is parsed again, and fails again, on the
        // next call.
        paramsParsed = true;
    }

    // Checks what a run needs, in order of dependence: a broken attachment is made again before
    // Connected is asked, and the transaction is started only once it is known to belong to this
    // query's database.
    void ready() {
        if (!db()) throw Error("у запроса не задана база данных");
        reattach_if_broken(*db());
        if (!db()->Connected()) throw Error("нет подключения к базе данных");
        if (!tr()) throw Error("у запроса не задана транзакция");
        if (tr()->DefaultDatabase() != db()) throw Error("транзакция запроса относится к другой базе данных");
        ensure_started(*tr());
    }

    // Brings the statement to a state in which it can run. Calling it again is cheap: with a
    // prepared statement it only repeats the checks of ready and notes the thread.
    void prepare() {
        parse();
        ready();
        // Stays false when the statement was prepared by an earlier run, which lets runStep treat
        // a stale failure as curable.
        fresh = false;
        noteUser();  // the thread that runs it last frees it (FreeExpiredStatements)
        // Tested after ready, not before: a reattachment made there frees the statement and resets
        // the flag.
        if (prepared) return;
        if (serverText.find_first_not_of(" \t\r\n") == std::string::npos) throw Error("текст запроса пуст");
        stmt.free();
        keepStmt = self.KeepPrepared || db()->KeepsStatements();
        // A statement taken from the kept ones counts as not fresh, since a definition may have
        // changed after it was prepared. Without keeping, the cache is not searched.
        fresh = !(keepStmt && take_cached(*db(), serverText, stmt));
        if (fresh) stmt.prepare(*db(), *tr(), serverText);
        prepared = true;
        // Another statement can have other outputs, so columns and fields are built again at the
        // next load.
        layoutValid = false;
        countPending = false;
    }

    // Runs `step` on the statement; one prepared before (held by this query
    // or kept for the attachment) that the engine no longer runs because of
    // another attachment's definition is prepared anew, every kept one of
    // the attachment goes, and `step` runs once more (a failed statement
    // left nothing behind). A procedure or trigger it calls that met such a
    // definition outdates the attachment instead.
    template <class Step>
    auto runStep(Step step) {
        // The step may be called twice, so it must start from a clean state each time; the one in
        // Open empties its row buffer first for this reason.
        try {
            return step();
        } catch (const Error& e) {
            if (stale_compiled_code(e)) throw outdated_attachment(*db(), e);
            // A statement prepared in this very run cannot be cured by preparing it again, so its
            // failure goes straight to the caller.
            if (fresh || !stale_statement(e)) throw;
        }
        // The order matters: the cursor of the failed run is closed and the kept statements are
        // dropped before the new prepare, so no other query takes back one that rests on the same
        // old definition.
        stmt.closeCursor();
        clear_cached(statement_cache(*db()));
        stmt.prepare(*db(), *tr(), serverText);
        // From here on the statement is new, and the second attempt is the last: a failure in it
        // is not retried.
        fresh = true;
        layoutValid = false;
        try {
            return step();
        } catch (const Error& e) {
            if (stale_compiled_code(e)) throw outdated_attachment(*db(), e);
            throw;
        }
    }

    // Anything but a plain select, and a block whatever the engine calls it.
    bool mayWrite() const { return stmt.type() != isc_info_sql_stmt_select || is_block(serverText); }

    // Finds the field by name or makes it. An existing object is used again, so a Field reference
    // the caller holds stays valid when the query is reopened.
    Field& field(std::string_view name) {
        for (auto& f : fields)
            if (same_name(f->name_, name)) return *f;
        fields.push_back(std::unique_ptr<Field>(new Field(&self, std::string(name))));
        return *fields.back();
    }

    // Result columns get unique names: a repeated name takes 1, 2, ... ("SUM",
    // "SUM1", "SUM2" for three unnamed sums).
    void buildFields() {
        // Fields that the new result lacks keep -1, and reading them then reports that the field
        // was not found.
        for (auto& f : fields) f->col_ = -1;
        order.clear();
        auto taken = [&](const std::string& n) {
            for (Field* f : order)
                if (same_name(f->name_, n)) return true;
            return false;
        };
        for (std::size_t i = 0; i < cols.size(); ++i) {
            std::string name = cols[i].name;
            // The number is always added to the server's name and raised until the result is free.
            // Columns A, A1, A become A, A1, A2; columns A, A, A1 become A, A1, A11.
            for (int k = 1; taken(name); ++k) name = cols[i].name + std::to_string(k);
            cols[i].name = name;
            Field& f = field(name);
            // The object may have been found under another letter case; it takes the spelling of
            // the current result.
            f.name_ = name;
            f.col_ = static_cast<int>(i);
            order.push_back(&f);
        }
    }

    // Observers may add or remove themselves while being told. The loop therefore runs over a
    // copy, and one removed in the meantime is skipped, as it may no longer exist.
    void notify(DatasetEvent e) {
        if (disabled) return;
        auto copy = observers;
        for (DatasetObserver* o : copy)
            if (std::find(observers.begin(), observers.end(), o) != observers.end()) o->DatasetChanged(self, e);
    }

    void fire(const std::function<void(Query&)>& h) {
        if (h) h(self);
    }

    void requireActive() const {
        if (!active) throw Error("набор данных закрыт");
    }

    void scrolled() {
        notify(DatasetEvent::Scrolled);
        fire(self.AfterScroll);
    }

    // The row a plain field read refers to: the one being calculated, else the one being drawn,
    // else the current one.
    int rowOf(const Field& f) const { return calcRow >= 0 ? calcRow : viewRow >= 0 ? viewRow : cur; }

    // An absent column throws, but a row outside the buffer gives nullptr, which the readers turn
    // into null or an empty value.
    const Cell* cell(const Field& f, int row) const {
        if (!active || f.col_ < 0) throw Error("поле \"" + f.name_ + "\" не найдено");
        if (row < 0 || row >= rows) return nullptr;
        // Rows lie one after another: with 5 columns, column 3 of row 2 is cell 2 * 5 + 3 = 13.
        return &cells[static_cast<std::size_t>(row) * cols.size() + static_cast<std::size_t>(f.col_)];
    }

    Cell& calcCell(const Field& f) {
        if (!active || f.col_ < 0) throw Error("поле \"" + f.name_ + "\" не найдено");
        // Server columns are read-only, and calculated ones can be written only while calc or
        // RefreshRow has set calcRow.
        if (calcRow < 0 || !cols[static_cast<std::size_t>(f.col_)].calculated)
            throw Error("поле \"" + f.name_ + "\" можно задать только как вычисляемое, в OnCalcFields");
        return cells[static_cast<std::size_t>(calcRow) * cols.size() + static_cast<std::size_t>(f.col_)];
    }

    // Puts the calculated columns behind the server's, so that a fetched row fills the front of
    // its cells and leaves the rest null for OnCalcFields.
    void layout() {
        if (layoutValid) return;
        cols = stmt.outputs();
        resultCols = cols.size();
        for (auto& [name, type] : calcDefs) {
            Column c;
            c.name = name;
            c.type = type;
            c.calculated = true;
            cols.push_back(c);
        }
        buildFields();
        layoutValid = true;
    }

    // Fills the buffer either from one row already received or by fetching the cursor to its end.
    void load(bool fetchAll, std::vector<Cell>* single) {
        layout();
        cells.clear();
        rows = 0;
        std::size_t width = cols.size();
        if (single) {
            cells = std::move(*single);
            // The row holds only the server's columns; with 3 of them and 2 calculated fields it
            // grows to 5 cells, the new ones null.
            cells.resize(width);
            rows = 1;
        } else if (fetchAll) {
            try {
                for (;;) {
                    // Room for the row is made before the fetch, and its address is taken after
                    // the resize, which may have moved the buffer. When the fetch finds no more
                    // rows, the extra cells are removed again.
                    cells.resize(cells.size() + width);
                    if (!stmt.fetch(*tr(), &cells[cells.size() - width])) {
                        cells.resize(cells.size() - width);
                        break;
                    }
                    ++rows;
                }
            } catch (...) {
                // A failure halfway leaves no partial result and no open cursor.
                stmt.closeCursor();
                cells.clear();
                rows = 0;
                throw;
            }
            stmt.closeCursor();
        }
    }

    // Calls OnCalcFields once per row. With calcRow set, the handler's field reads and writes go
    // to that row while cur stays where it is.
    void calc() {
        if (!self.OnCalcFields || calcDefs.empty()) return;
        for (calcRow = 0; calcRow < rows; ++calcRow) {
            try {
                self.OnCalcFields(self);
            } catch (...) {
                // Left set, calcRow would keep later reads on this row and allow writes outside
                // the handler.
                calcRow = -1;
                throw;
            }
        }
        calcRow = -1;
    }

    // Makes the loaded rows the open result.
    void opened() {
        // The dataset must count as active before calc runs, since field access in OnCalcFields
        // demands it.
        active = true;
        cur = rows ? 0 : -1;
        viewRow = -1;
        bof = true;
        eof = rows == 0;
        try {
            calc();
        } catch (...) {
            // A failing OnCalcFields closes the dataset again before anyone was told it had
            // opened.
            active = false;
            cells.clear();
            rows = 0;
            throw;
        }
        // Observers are told first, then the program's handlers, which find the first row current.
        notify(DatasetEvent::Opened);
        fire(self.AfterOpen);
        fire(self.AfterScroll);
    }
};

}  // namespace detail

// --- Param ---------------------------------------------------------------------

Param::Param(std::string name) : name_(std::move(name)), v_(std::make_unique<detail::ParamValue>()) {}
// Defined here because the unique_ptr needs the complete ParamValue to delete it.
Param::~Param() = default;

void Param::AsString(std::string_view utf8) {
    // Converted before anything is assigned, so a text the server's code page cannot hold leaves
    // the previous value in place.
    std::string s = detail::to_server(utf8, "параметр " + name_);
    v_->kind = detail::ParamValue::Text;
    v_->s = std::move(s);
}
// Taken as they are, without conversion to the server's code page.
void Param::AsBytes(std::string_view raw) {
    v_->kind = detail::ParamValue::Bytes;
    v_->s.assign(raw);
}
void Param::AsInt64(std::int64_t v) {
    v_->kind = detail::ParamValue::Int;
    v_->i = v;
    v_->s.clear();
}
void Param::AsFloat(double v) {
    // Infinities and NaN are refused before the old value is touched.
    if (!std::isfinite(v)) throw Error("параметр " + name_ + ": не конечное число");
    v_->kind = detail::ParamValue::Float;
    v_->f = v;
    v_->s.clear();
}
void Param::AsDateTime(text::DateTime v) {
    v_->kind = detail::ParamValue::Date;
    // Dates are held in units of 100 us, so one second is 10000.
    v_->i = detail::units_from_datetime(v);
    v_->s.clear();
}
void Param::Clear() {
    // Only kind marks the null; the numbers left in i and f are not read for this kind.
    v_->kind = detail::ParamValue::Null;
    v_->s.clear();
}

namespace {

// A parameter's value seen as a buffered cell, so that reading it back
// follows the same rules as reading a field.
std::pair<detail::Cell, detail::Column> as_cell(const detail::ParamValue& v, const std::string& name) {
    detail::Cell c;
    detail::Column col;
    col.name = name;
    // A null parameter takes the default branch below and is a null String cell.
    c.null = v.kind == detail::ParamValue::Null;
    switch (v.kind) {
        case detail::ParamValue::Int: col.type = FieldType::Largeint; c.i = v.i; break;
        case detail::ParamValue::Float: col.type = FieldType::Float; c.f = v.f; break;
        case detail::ParamValue::Date: col.type = FieldType::DateTime; c.i = v.i; break;
        case detail::ParamValue::Bytes: col.type = FieldType::Blob; c.s = v.s; break;
        default: col.type = FieldType::String; c.s = v.s; break;
    }
    return {c, col};
}

}  // namespace

bool Param::IsNull() const { return v_->kind == detail::ParamValue::Null; }
std::string Param::AsString() const { auto [c, col] = as_cell(*v_, name_); return detail::cell_string(c, col); }
std::int64_t Param::AsInt64() const { auto [c, col] = as_cell(*v_, name_); return detail::cell_int64(c, col); }
std::int32_t Param::AsInteger() const { return detail::narrow_int(AsInt64(), name_); }
double Param::AsFloat() const { auto [c, col] = as_cell(*v_, name_); return detail::cell_float(c, col); }
text::DateTime Param::AsDateTime() const { auto [c, col] = as_cell(*v_, name_); return detail::cell_datetime(c, col); }
std::string Param::AsBytes() const { auto [c, col] = as_cell(*v_, name_); return detail::cell_bytes(c, col); }

// --- Field ---------------------------------------------------------------------


#define DB_FIELD_READ(expr_null, conv)                                  \
    const auto& q = *q_->impl_;                                         \
    const detail::Cell* c = q.cell(*this, row);                         \
    if (!c) return expr_null;                                           \
    return detail::conv(*c, q.cols[static_cast<std::size_t>(col_)])

// Row -1 exists in no result, so cell only checks that the column is there. The type can thus be
// asked for when the dataset has no rows.
FieldType Field::DataType() const {
    const auto& q = *q_->impl_;
    q.cell(*this, -1);  // throws when absent
    return q.cols[static_cast<std::size_t>(col_)].type;
}
// DataType is called for its check alone: without it a col_ of -1 would index outside cols.
int Field::Size() const { DataType(); return q_->impl_->cols[static_cast<std::size_t>(col_)].length; }
// Firebird gives the scale as a negative power of ten: a NUMERIC(9,2) column has -2 and reports 2
// here.
int Field::Scale() const { DataType(); return -q_->impl_->cols[static_cast<std::size_t>(col_)].scale; }
bool Field::Calculated() const { DataType(); return q_->impl_->cols[static_cast<std::size_t>(col_)].calculated; }

// A row that does not exist reads as null; the typed readers below return an empty or zero value
// for it.
bool Field::IsNullAt(int row) const {
    const detail::Cell* c = q_->impl_->cell(*this, row);
    return !c || c->null;
}
std::string Field::AsStringAt(int row) const { DB_FIELD_READ(std::string(), cell_string); }
std::int64_t Field::AsInt64At(int row) const { DB_FIELD_READ(std::int64_t{0}, cell_int64); }
std::int32_t Field::AsIntegerAt(int row) const { return detail::narrow_int(AsInt64At(row), name_); }
double Field::AsFloatAt(int row) const { DB_FIELD_READ(0.0, cell_float); }
text::DateTime Field::AsDateTimeAt(int row) const { DB_FIELD_READ(text::DateTime{}, cell_datetime); }
std::string Field::AsBytesAt(int row) const { DB_FIELD_READ(std::string(), cell_bytes); }

#undef DB_FIELD_READ

// The readers without a row number take it from rowOf, so the same call serves handlers, drawing
// and ordinary code.
bool Field::IsNull() const { return IsNullAt(q_->impl_->rowOf(*this)); }
std::string Field::AsString() const { return AsStringAt(q_->impl_->rowOf(*this)); }
std::int32_t Field::AsInteger() const { return AsIntegerAt(q_->impl_->rowOf(*this)); }
std::int64_t Field::AsInt64() const { return AsInt64At(q_->impl_->rowOf(*this)); }
double Field::AsFloat() const { return AsFloatAt(q_->impl_->rowOf(*this)); }
text::DateTime Field::AsDateTime() const { return AsDateTimeAt(q_->impl_->rowOf(*this)); }
std::string Field::AsBytes() const { return AsBytesAt(q_->impl_->rowOf(*this)); }
bool Field::AsBoolean() const { return AsInt64() != 0; }

namespace {

// Stores src in a calculated cell of type col.
void store_calc(detail::Cell& dst, const detail::Column& col, const detail::Cell& src, const detail::Column& srcCol) {
    // Built aside and moved at the end, so a conversion that throws leaves the cell as it was.
    detail::Cell out;
    out.null = src.null;
    if (!src.null) {
        switch (col.type) {
            case FieldType::String: case FieldType::FixedChar: case FieldType::Memo: case FieldType::Blob:
                // Text sources already hold CP1251 bytes here, the same form in which fetched text
                // is stored.
                out.s = detail::cell_bytes(src, srcCol);
                break;
            case FieldType::Float:
                out.f = detail::cell_float(src, srcCol);
                break;
            case FieldType::Time:
                // Only the time of day is kept: noon on any day from day 0 on leaves 432000000,
                // half of kUnitsPerDay.
                out.i = detail::units_from_datetime(detail::cell_datetime(src, srcCol)) % detail::kUnitsPerDay;
                break;
            case FieldType::Date: case FieldType::DateTime:
                out.i = detail::units_from_datetime(detail::cell_datetime(src, srcCol));
                break;
            default:
                out.i = detail::cell_int64(src, srcCol);
                break;
        }
    }
    dst = std::move(out);
}

}  // namespace

// Wraps the value as a parameter would hold it and lets store_calc convert it to the column's
// type. Like the other setters, it throws through calcCell unless OnCalcFields is running for a
// calculated field.
void Field::AsString(std::string_view v) {
    detail::ParamValue pv{detail::ParamValue::Text, 0, 0, detail::to_server(v, "поле " + name_)};
    auto [c, col] = as_cell(pv, name_);
    store_calc(q_->impl_->calcCell(*this), q_->impl_->cols[static_cast<std::size_t>(col_)], c, col);
}
void Field::AsInt64(std::int64_t v) {
    auto [c, col] = as_cell(detail::ParamValue{detail::ParamValue::Int, v, 0, {}}, name_);
    store_calc(q_->impl_->calcCell(*this), q_->impl_->cols[static_cast<std::size_t>(col_)], c, col);
}
void Field::AsFloat(double v) {
    auto [c, col] = as_cell(detail::ParamValue{detail::ParamValue::Float, 0, v, {}}, name_);
    store_calc(q_->impl_->calcCell(*this), q_->impl_->cols[static_cast<std::size_t>(col_)], c, col);
}
void Field::AsDateTime(text::DateTime v) {
    auto [c, col] = as_cell(detail::ParamValue{detail::ParamValue::Date, detail::units_from_datetime(v), 0, {}}, name_);
    store_calc(q_->impl_->calcCell(*this), q_->impl_->cols[static_cast<std::size_t>(col_)], c, col);
}
void Field::Clear() { q_->impl_->calcCell(*this) = detail::Cell{}; }

// --- Query ---------------------------------------------------------------------

Query::Query() : impl_(std::make_unique<detail::QueryImpl>(*this)) {
    // From now on any edit of the text closes the dataset and drops the statement and parameter
    // values, so values are to be set after the text.
    SQL.SetOnChange([this] { impl_->textChanged(); });
}

Query::Query(Database& db, Transaction& tr) : Query() {
    // The database goes first: SetTransaction adopts the transaction's own database when the query
    // has none. A mismatch between the two is reported at the next run, by ready.
    SetDatabase(db);
    SetTransaction(tr);
}

Query::~Query() {
    // Observers and closing handlers are removed before Close, so nobody is called with a query
    // that is being destroyed.
    impl_->observers.clear();
    AfterClose = nullptr;
    BeforeClose = nullptr;
    Close();
    // An exception must not leave a destructor, and keeping the statement is only a saving.
    try {
        impl_->keepStatement();
    } catch (...) {
        // Not kept: freed with the query.
    }
}

// The statement belongs to the old attachment and is freed while that one is still set. The parsed
// text and the parameter values stay usable on the new database.
void Query::SetDatabase(Database& db) {
    if (impl_->db() == &db) return;
    Close();
    impl_->stmt.free();
    impl_->prepared = false;
    impl_->setDb(&db);
}

// The prepared statement survives a change of transaction, as it is tied to the attachment; only
// the rows go.
void Query::SetTransaction(Transaction& tr) {
    if (impl_->tr() == &tr) return;
    Close();
    impl_->setTr(&tr);
    if (!impl_->db() && tr.DefaultDatabase()) SetDatabase(*tr.DefaultDatabase());
}

Database* Query::GetDatabase() const { return impl_->db(); }
Transaction* Query::GetTransaction() const { return impl_->tr(); }

Param& Query::ParamByName(std::string_view name) {
    // Parsing here makes the parameters known before the first Prepare.
    impl_->parse();
    return impl_->params.byName(name);
}
int Query::ParamCount() const {
    impl_->parse();
    return impl_->params.count();
}
Param& Query::Params(int i) {
    impl_->parse();
    return impl_->params.at(i);
}

void Query::Prepare() { impl_->prepare(); }
bool Query::Prepared() const { return impl_->prepared; }
// Frees the statement outright instead of handing it to the kept ones. Text and parameter values
// remain, and the next run prepares again.
void Query::UnPrepare() {
    Close();
    impl_->stmt.free();
    impl_->prepared = false;
}

std::string Query::Plan() {
    // Preparing needs a connection and starts the transaction if it is not active.
    impl_->prepare();
    return impl_->stmt.plan();
}

// Runs the statement and buffers its whole result. On an open dataset this does nothing, so
// changed parameters take effect only after Close.
void Query::Open() {
    auto& q = *impl_;
    if (q.active) return;
    q.fire(BeforeOpen);
    detail::on_connection(q.db(), [&] {
        q.prepare();
        // A statement that is no select but has outputs may be opened; it yields its single row.
        if (!q.stmt.isSelect() && q.stmt.outputs().empty())
            throw Error("запрос не возвращает строк; выполните его через ExecSQL");
        // Noted before the run, so that a connection lost during it finds the transaction already
        // marked as having written.
        if (q.mayWrite()) detail::note_write(*q.tr());
        std::vector<detail::Cell> single;
        q.runStep([&] {
            single.clear();
            // A returned row means there is no cursor to read; otherwise load fetches until the
            // end. Loading belongs to the step, so a stale failure during a fetch also leads to
            // one new attempt.
            const bool hasRow = q.stmt.execute(*q.tr(), q.params.args(), &single);
            q.load(!hasRow, hasRow ? &single : nullptr);
        });
    });
    // Outside on_connection, so an error thrown by a handler is not taken for a failure of this
    // query's connection.
    q.opened();
}

// Runs the statement for its effect. An open result is closed first, and rows come back only from
// a statement that is no select and returns outputs.
void Query::ExecSQL() {
    auto& q = *impl_;
    Close();
    std::vector<detail::Cell> single;
    const bool hasRow = detail::on_connection(q.db(), [&] {
        q.prepare();
        q.rowsAffected = -1;
        q.countPending = false;
        if (q.mayWrite()) detail::note_write(*q.tr());
        return q.runStep([&] { return q.stmt.execute(*q.tr(), q.params.args(), &single); });
    });
    // What the kept statements were prepared on may have changed.
    if (q.stmt.type() == isc_info_sql_stmt_ddl) detail::metadata_changed(*q.db());
    // A select has opened a cursor; it is closed with no row fetched, and RowsAffected stays -1.
    if (q.stmt.isSelect()) {
        q.stmt.closeCursor();
        return;
    }
    // Asking for the count costs a further call to the server, so it waits until RowsAffected
    // needs it or the statement is about to expire.
    q.countPending = true;
    if (hasRow) {
        // RETURNING: the outputs become the one row of an open dataset.
        q.load(false, &single);
        q.opened();
    }
}

// Asks at most once per run and remembers the answer. If the statement was dropped before the
// first question, for example by a new text, the count is -1.
int Query::RowsAffected() const {
    auto& q = *impl_;
    if (q.countPending) {
        q.rowsAffected = q.prepared ? q.stmt.rowsAffected() : -1;
        q.countPending = false;
    }
    return q.rowsAffected;
}

// Drops the rows but keeps the prepared statement and the field layout for the next Open.
// BeforeClose can still read the rows; observers and AfterClose find the dataset closed.
void Query::Close() {
    auto& q = *impl_;
    if (!q.active) return;
    q.fire(BeforeClose);
    q.active = false;
    q.cells.clear();
    q.rows = 0;
    q.cur = -1;
    q.bof = q.eof = true;
    q.notify(DatasetEvent::Closed);
    q.fire(AfterClose);
}

bool Query::Active() const { return impl_->active; }

// Sets bof at once, without a Prior that fails to move; on an empty result both ends are set.
void Query::First() {
    auto& q = *impl_;
    q.requireActive();
    q.fire(BeforeScroll);
    q.cur = q.rows ? 0 : -1;
    q.bof = true;
    q.eof = q.rows == 0;
    q.scrolled();
}

void Query::Last() {
    auto& q = *impl_;
    q.requireActive();
    q.fire(BeforeScroll);
    q.cur = q.rows - 1;
    // Last sets eof although the last row is current, so a loop that tests Eof right after it does
    // not run.
    q.eof = true;
    q.bof = q.rows == 0;
    q.scrolled();
}

void Query::Next() { MoveBy(1); }
void Query::Prior() { MoveBy(-1); }

// Moves within the buffer and returns the rows really passed. With 5 rows and cur 3, a distance of
// 4 aims at 7, stops at 4, sets eof and returns 1; a distance of -10 stops at 0, sets bof and
// returns -3.
int Query::MoveBy(int distance) {
    auto& q = *impl_;
    q.requireActive();
    q.fire(BeforeScroll);
    // At an end, a further step that way moves nothing and returns 0; BeforeScroll has fired by
    // then, AfterScroll does not.
    if ((distance > 0 && !q.eof) || (distance < 0 && !q.bof)) {
        // Arriving exactly on the last row leaves eof false; only the step beyond it sets the
        // flag. That lets a loop with Next and Eof handle the last row too.
        q.bof = q.eof = false;
        long target = static_cast<long>(q.cur) + distance;
        if (target >= q.rows) { target = q.rows - 1; q.eof = true; }
        if (target < 0) { target = 0; q.bof = true; }
        int moved = static_cast<int>(target - q.cur);
        q.cur = static_cast<int>(target);
        q.scrolled();
        return moved;
    }
    return 0;
}

bool Query::Eof() const { return impl_->eof; }
bool Query::Bof() const { return impl_->bof; }
bool Query::IsEmpty() const { return impl_->rows == 0; }
// Redirects field reads to another row without moving cur or firing events. A row outside the
// result selects none, and reads go to the current row. endRowView must follow, or later reads
// stay on the viewed row.
void Query::beginRowView(int row) {
    auto& q = *impl_;
    q.viewRow = q.active && row >= 0 && row < q.rows ? row : -1;
}

void Query::endRowView() { impl_->viewRow = -1; }

// Counts from 1; 0 stands for a closed or empty dataset.
int Query::RecNo() const { return impl_->active ? impl_->cur + 1 : 0; }
int Query::RecordCount() const { return impl_->active ? impl_->rows : 0; }

void Query::SetRecNo(int recNo) {
    auto& q = *impl_;
    q.requireActive();
    if (recNo < 1 || recNo > q.rows) throw Error("строки " + std::to_string(recNo) + " нет");
    // Going to the current row fires nothing and leaves Bof and Eof as they were.
    if (recNo - 1 == q.cur) return;
    q.fire(BeforeScroll);
    q.cur = recNo - 1;
    q.bof = q.eof = false;
    q.scrolled();
}

// Replaces the current row by the current row of another open query, so one changed record can be
// shown without reading the whole list again. Position and other rows stay.
void Query::RefreshRow(const Query& fresh) {
    detail::QueryImpl& q = *impl_;
    const detail::QueryImpl& f = *fresh.impl_;
    q.requireActive();
    f.requireActive();
    if (q.cur < 0 || f.cur < 0) throw Error("нет строки для обновления");
    // Only server columns are compared; the two queries may differ in their calculated fields.
    if (q.resultCols != f.resultCols) throw Error("перечитанная строка содержит другие столбцы");
    for (std::size_t i = 0; i < q.resultCols; ++i)
        if (q.cols[i].name != f.cols[i].name || q.cols[i].type != f.cols[i].type)
            throw Error("перечитанная строка содержит другие столбцы");
    // Each side uses its own width. With 3 server and 2 calculated columns, row 4 starts at cell
    // 20 here, while row 0 of a query without calculated fields starts at 0.
    const std::size_t row = static_cast<std::size_t>(q.cur) * q.cols.size();
    const std::size_t from = static_cast<std::size_t>(f.cur) * f.cols.size();
    for (std::size_t i = 0; i < q.resultCols; ++i) q.cells[row + i] = f.cells[from + i];
    if (OnCalcFields && !q.calcDefs.empty()) {
        // Only this row is calculated anew, as its calculated cells still rest on the old values.
        q.calcRow = q.cur;
        try {
            OnCalcFields(*this);
        } catch (...) {
            q.calcRow = -1;
            throw;
        }
        q.calcRow = -1;
    }
    q.notify(DatasetEvent::DataChanged);
}

// Searches the buffered rows from the first one, whatever the current row, and stops at the first
// match. Without a match neither the position nor the flags change and no handler is called.
bool Query::Locate(std::string_view fieldName, const Value& value, unsigned options) {
    auto& q = *impl_;
    q.requireActive();
    Field& f = FieldByName(fieldName);
    const detail::Column& col = q.cols[static_cast<std::size_t>(f.col_)];
    bool textual = col.type == FieldType::String || col.type == FieldType::FixedChar || col.type == FieldType::Memo;
    const auto& v = value.get();
    std::u32string key;
    // The key is made once before the loop. Other kinds of value are written as text, so the
    // integer 5 finds the string "5" in a text column.
    if (textual && !value.IsNull()) {
        std::string s;
        if (auto p = std::get_if<std::string>(&v)) s = *p;
        else if (auto i = std::get_if<std::int64_t>(&v)) s = std::to_string(*i);
        else if (auto d = std::get_if<double>(&v)) {
            // Formatted by the routine that formats fields, so the key looks as AsString would
            // show the same number.
            detail::Cell c; c.null = false; c.f = *d;
            detail::Column fc; fc.type = FieldType::Float;
            s = detail::cell_string(c, fc);
        } else s = detail::cell_string(detail::Cell{false, detail::units_from_datetime(std::get<text::DateTime>(v)), 0, {}},
                                       detail::Column{"", FieldType::DateTime});
        key = (options & LocateCaseInsensitive) ? detail::fold_case(s) : text::utf8_to_u32(s);
    }
    auto matches = [&](int row) {
        bool null = f.IsNullAt(row);
        // A null value finds the first null field, and a null field matches nothing else.
        if (value.IsNull()) return null;
        if (null) return false;
        if (textual) {
            std::string s = f.AsStringAt(row);
            // CHAR columns come padded with blanks: "AB   " is compared as "AB". For a field of
            // blanks alone find_last_not_of gives npos, which plus 1 is 0, so the whole text goes.
            if (col.type == FieldType::FixedChar) s.erase(s.find_last_not_of(' ') + 1);
            std::u32string have = (options & LocateCaseInsensitive) ? detail::fold_case(s) : text::utf8_to_u32(s);
            // The field must begin with the key; an empty key therefore matches the first field
            // that is not null.
            if (options & LocatePartialKey) return have.compare(0, key.size(), key) == 0;
            return have == key;
        }
        if (auto i = std::get_if<std::int64_t>(&v)) {
            // Columns that can hold fractions are compared as floating point: 5 matches 5.00 but
            // not 5.25.
            if (col.type == FieldType::Float || col.type == FieldType::Numeric) return f.AsFloatAt(row) == static_cast<double>(*i);
            return f.AsInt64At(row) == *i;
        }
        if (auto d = std::get_if<double>(&v)) return f.AsFloatAt(row) == *d;
        if (auto t = std::get_if<text::DateTime>(&v)) return f.AsDateTimeAt(row) == *t;
        // A text key for a column that is not text is read as a number; when that conversion
        // fails, the row simply does not match.
        const std::string& s = std::get<std::string>(v);
        try {
            detail::Column tc; tc.type = FieldType::String; tc.name = col.name;
            detail::Cell c; c.null = false; c.s = text::to_cp1251(s);
            return f.AsFloatAt(row) == detail::cell_float(c, tc);
        } catch (const Error&) {
            return false;
        }
    };
    for (int r = 0; r < q.rows; ++r) {
        if (matches(r)) {
            q.fire(BeforeScroll);
            q.cur = r;
            // A found row clears both flags, even when it is the first or the last.
            q.bof = q.eof = false;
            q.scrolled();
            return true;
        }
    }
    return false;
}

Field& Query::FieldByName(std::string_view name) {
    if (Field* f = FindField(name)) return *f;
    throw Error("поле \"" + std::string(name) + "\" не найдено");
}

// Looks through the current result only, so a field left over from an earlier text is not found,
// nor is any while the dataset is closed.
Field* Query::FindField(std::string_view name) {
    if (!impl_->active) return nullptr;
    for (Field* f : impl_->order)
        if (detail::same_name(f->name_, name)) return f;
    return nullptr;
}

int Query::FieldCount() const { return impl_->active ? static_cast<int>(impl_->order.size()) : 0; }

Field& Query::Fields(int i) {
    // FieldCount is 0 for a closed dataset, so every index is refused then.
    if (i < 0 || i >= FieldCount()) throw Error("номер поля вне допустимого диапазона");
    return *impl_->order[static_cast<std::size_t>(i)];
}

std::vector<std::string> Query::FieldNames() const {
    std::vector<std::string> r;
    if (!impl_->active) return r;
    for (Field* f : impl_->order) r.push_back(f->name_);
    return r;
}

void Query::AddCalcField(std::string name, FieldType type) {
    for (auto& d : impl_->calcDefs)
        if (detail::same_name(d.first, name)) throw Error("вычисляемое поле \"" + name + "\" уже задано");
    impl_->calcDefs.emplace_back(std::move(name), type);
    // The column appears at the next load; the rows now open keep their layout.
    impl_->layoutValid = false;
}

void Query::addObserver(DatasetObserver* o) {
    // Registering twice has no effect, so an observer is told once per event and a single removal
    // is enough.
    if (std::find(impl_->observers.begin(), impl_->observers.end(), o) == impl_->observers.end())
        impl_->observers.push_back(o);
}

void Query::removeObserver(DatasetObserver* o) {
    auto& v = impl_->observers;
    v.erase(std::remove(v.begin(), v.end(), o), v.end());
}

// Calls nest: after two of these, the second EnableControls brings notifications back.
void Query::DisableControls() { ++impl_->disabled; }

void Query::EnableControls() {
    // One DataChanged stands for the events held back meanwhile. A surplus call does nothing, and
    // the counter never drops below 0.
    if (impl_->disabled > 0 && --impl_->disabled == 0) impl_->notify(DatasetEvent::DataChanged);
}

}  // namespace db
