// Prepared statements on the DSQL part of the C API.

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/db/detail.h"
#include "platform/text/codepage.h"

namespace db::detail {
namespace {

XSQLDA* sqlda(std::vector<char>& buf) { return reinterpret_cast<XSQLDA*>(buf.data()); }

// Makes buf a zeroed descriptor area for n values, at least one. sqln tells the library how many
// entries it may fill. The assignment may move the buffer, so a pointer taken from sqlda() earlier
// must be taken again.
void alloc_sqlda(std::vector<char>& buf, int n) {
    if (n < 1) n = 1;
    buf.assign(XSQLDA_LENGTH(n), 0);
    sqlda(buf)->version = SQLDA_VERSION1;
    sqlda(buf)->sqln = static_cast<ISC_SHORT>(n);
}

FieldType field_type(const XSQLVAR& v) {
    // The lowest bit of sqltype only says that the value may be null; the type is what remains
    // without it.
    short t = v.sqltype & ~1;
    switch (t) {
        // Fixed-point numbers travel as integers with a negative scale: 1205 at scale -2 is 12.05.
        case SQL_SHORT: return v.sqlscale < 0 ? FieldType::Numeric : FieldType::Smallint;
        case SQL_LONG: return v.sqlscale < 0 ? FieldType::Numeric : FieldType::Integer;
        case SQL_INT64: return v.sqlscale < 0 ? FieldType::Numeric : FieldType::Largeint;
        case SQL_FLOAT: case SQL_DOUBLE: case SQL_D_FLOAT: return FieldType::Float;
        case SQL_TEXT: return FieldType::FixedChar;
        case SQL_VARYING: return FieldType::String;
        case SQL_TYPE_DATE: return FieldType::Date;
        case SQL_TYPE_TIME: return FieldType::Time;
        case SQL_TIMESTAMP: return FieldType::DateTime;
        case SQL_BLOB: return v.sqlsubtype == 1 ? FieldType::Memo : FieldType::Blob;
        case SQL_BOOLEAN: return FieldType::Boolean;
        default: return FieldType::Unknown;
    }
}

Column column_of(const XSQLVAR& v) {
    Column c;
    // The name in the descriptor is counted, not ended by a zero, so its length field decides how
    // much is taken.
    c.name.assign(v.aliasname, static_cast<std::size_t>(std::max<short>(v.aliasname_length, 0)));
    c.name = lenient_from_cp1251(c.name);
    c.type = field_type(v);
    c.sqltype = static_cast<short>(v.sqltype & ~1);
    c.subtype = v.sqlsubtype;
    c.scale = v.sqlscale;
    c.length = v.sqllen;
    return c;
}

// Bytes to reserve for one output value. A VARCHAR has a two-byte length in front of its text, so
// VARCHAR(10) in a one-byte character set takes 12; numbers and dates get at least 8.
std::size_t data_size(const XSQLVAR& v) {
    switch (v.sqltype & ~1) {
        case SQL_VARYING: return static_cast<std::size_t>(v.sqllen) + 2;
        case SQL_TEXT: return static_cast<std::size_t>(v.sqllen);
        case SQL_NULL: return 0;
        default: return static_cast<std::size_t>(std::max<short>(v.sqllen, 8));
    }
}

// Reads the columns out of a descriptor area the library has already filled once. When the area
// was too small, sqld still tells the number needed: with 25 columns and room for 20 the area is
// rebuilt for 25 and the library is asked again. The statement keeps using the new area, because
// buf itself is replaced.
std::vector<Column> describe(std::vector<char>& buf, isc_stmt_handle* h, bool input) {
    XSQLDA* da = sqlda(buf);
    ISC_STATUS_ARRAY st;
    if (da->sqld > da->sqln) {
        alloc_sqlda(buf, da->sqld);
        da = sqlda(buf);
        if (input) isc_dsql_describe_bind(st, h, 1, da);
        else isc_dsql_describe(st, h, 1, da);
        check(st);
    }
    std::vector<Column> cols;
    for (int i = 0; i < da->sqld; ++i) cols.push_back(column_of(da->sqlvar[i]));
    return cols;
}

bool is_integer_target(const Column& c) {
    return c.sqltype == SQL_SHORT || c.sqltype == SQL_LONG || c.sqltype == SQL_INT64;
}

bool is_text_target(const Column& c) { return c.sqltype == SQL_TEXT || c.sqltype == SQL_VARYING; }


// Text and bytes come back unchanged. Numbers and dates take the path of a value read from the
// database, through a Cell and cell_string, and are then turned into cp1251.
std::string value_text(const ParamValue& v) {
    // Text form of a number or date for a text or blob target.
    Cell c;
    c.null = false;
    Column col;
    switch (v.kind) {
        case ParamValue::Int: c.i = v.i; col.type = FieldType::Largeint; break;
        case ParamValue::Float: c.f = v.f; col.type = FieldType::Float; break;
        case ParamValue::Date: c.i = v.i; col.type = FieldType::DateTime; break;
        default: return v.s;
    }
    return text::to_cp1251(cell_string(c, col));
}

}  // namespace

// --- parameters in statement text ------------------------------------------

bool is_block(std::string_view sql) {
    const std::size_t start = sql.find_first_not_of(" \t\r\n");
    // 13 is the length of "EXECUTE BLOCK", with exactly one space between the words.
    return start != std::string_view::npos && upper_ascii(sql.substr(start, 13)) == "EXECUTE BLOCK";
}

// Replaces each ":name" by "?" and lists the names in the order of the marks, one entry per mark:
// "A = :x OR B = :X" becomes "A = ? OR B = ?" with the places X, X. ParamSet::reset relies on that
// order, and so does bind, which takes one value per mark.
ParsedSql parse_params(std::string_view sql) {
    ParsedSql r;
    r.text.reserve(sql.size());
    auto ident = [](char c) {
        // Bytes from 0x80 up count as letters, so names in a national alphabet are taken whole.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
    };
    std::size_t i = 0, n = sql.size();
    // An EXECUTE BLOCK takes its parameters in its head; after the head's AS
    // a ":name" is one of the block's own variables.
    const bool block = is_block(sql);
    // An AS inside parentheses, as in a cast, does not end the head of the block; only one at
    // depth 0 does.
    int depth = 0;
    while (i < n) {
        char c = sql[i];
        if (block && depth == 0 && ident(c) && (i == 0 || !ident(sql[i - 1]))) {
            std::size_t j = i;
            while (j < n && ident(sql[j])) ++j;
            if (upper_ascii(sql.substr(i, j - i)) == "AS") {
                // The body goes out untouched, so the colons before its variables stay.
                r.text.append(sql.substr(i));
                break;
            }
            r.text.append(sql.substr(i, j - i));
            i = j;
        } else if (c == '(' || c == ')') {
            depth += c == '(' ? 1 : -1;
            r.text += c;
            ++i;
        } else if (c == '\'' || c == '"') {
            // Quoted text and, below, comments are copied whole: the colon in '12:30' starts no
            // parameter, and a parenthesis there does not count in depth.
            std::size_t j = sql.find(c, i + 1);
            j = j == std::string_view::npos ? n : j + 1;
            r.text.append(sql.substr(i, j - i));
            i = j;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            std::size_t j = sql.find('\n', i);
            j = j == std::string_view::npos ? n : j;
            r.text.append(sql.substr(i, j - i));
            i = j;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            std::size_t j = sql.find("*/", i + 2);
            j = j == std::string_view::npos ? n : j + 2;
            r.text.append(sql.substr(i, j - i));
            i = j;
        } else if (c == ':' && i + 1 < n && (ident(sql[i + 1]) || sql[i + 1] == '"')) {
            std::size_t j = i + 1;
            std::string name;
            // A quoted name keeps its case, a plain one is raised to capitals: :"Id" is listed as
            // Id, :id as ID.
            if (sql[j] == '"') {
                std::size_t e = sql.find('"', j + 1);
                if (e == std::string_view::npos) throw Error("незавершённое имя параметра в тексте запроса");
                name = sql.substr(j + 1, e - j - 1);
                j = e + 1;
            } else {
                while (j < n && ident(sql[j])) ++j;
                name = upper_ascii(sql.substr(i + 1, j - i - 1));
            }
            r.places.push_back(std::move(name));
            r.text += '?';
            i = j;
        } else {
            r.text += c;
            ++i;
        }
    }
    return r;
}

// --- blobs -----------------------------------------------------------------------

std::string read_blob(isc_db_handle* db, isc_tr_handle* tr, const ISC_QUAD& id) {
    ISC_STATUS_ARRAY st;
    isc_blob_handle bh = 0;
    ISC_QUAD bid = id;
    isc_open_blob2(st, db, tr, &bh, &bid, 0, nullptr);
    check(st);
    std::string out;
    char buf[32768];
    for (;;) {
        unsigned short got = 0;
        ISC_STATUS rc = isc_get_segment(st, &bh, &got, sizeof buf, buf);
        // isc_segment means that the segment is longer than the buffer and the next call brings
        // more of it: a segment of 40000 bytes arrives as 32768 and then 7232. Both outcomes carry
        // data, so both append.
        if (rc == 0 || st[1] == isc_segment) {
            out.append(buf, got);
            continue;
        }
        if (st[1] == isc_segstr_eof) break;
        // The close gets a status array of its own; using st would overwrite the error that check
        // is about to report.
        ISC_STATUS_ARRAY st2;
        isc_close_blob(st2, &bh);
        check(st);
    }
    isc_close_blob(st, &bh);
    check(st);
    return out;
}

ISC_QUAD write_blob(isc_db_handle* db, isc_tr_handle* tr, std::string_view bytes) {
    ISC_STATUS_ARRAY st;
    isc_blob_handle bh = 0;
    ISC_QUAD id{};
    isc_create_blob2(st, db, tr, &bh, &id, 0, nullptr);
    check(st);
    for (std::size_t off = 0; off < bytes.size();) {
        // A segment's length is an unsigned short, so the bytes go in pieces of at most 32768:
        // 70000 bytes make 32768, 32768 and 4464. Empty input writes no segment and leaves an
        // empty blob.
        auto len = static_cast<unsigned short>(std::min<std::size_t>(32768, bytes.size() - off));
        isc_put_segment(st, &bh, len, bytes.data() + off);
        // The error is tested by hand because check would throw before the unfinished blob could
        // be cancelled. As in read_blob, a second status array preserves the first error.
        if (st[0] == 1 && st[1]) {
            ISC_STATUS_ARRAY st2;
            isc_cancel_blob(st2, &bh);
            check(st);
        }
        off += len;
    }
    isc_close_blob(st, &bh);
    check(st);
    return id;
}

// --- Statement ---------------------------------------------------------------------

Statement::~Statement() { free(); }

// May be called again on a statement already freed. The handle is zeroed whatever the library
// answers, so it is not dropped twice. Dropping also ends an open cursor, which is why the flag is
// simply reset.
void Statement::free() {
    if (handle_) {
        ISC_STATUS_ARRAY st;
        isc_dsql_free_statement(st, &handle_, DSQL_drop);
        handle_ = 0;
    }
    cursor_open_ = false;
    inputs_.clear();
    outputs_.clear();
}

// The output descriptors hold addresses inside out_buf_ and out_ind_. Swapping vectors exchanges
// their storage without moving the elements, so those addresses stay right as long as the three
// are swapped together. A new member that belongs to the prepared statement must be added here, or
// the cache will mix two statements.
void Statement::swap(Statement& o) noexcept {
    std::swap(db_, o.db_);
    std::swap(handle_, o.handle_);
    std::swap(prepared_at_, o.prepared_at_);
    std::swap(type_, o.type_);
    std::swap(cursor_open_, o.cursor_open_);
    inputs_.swap(o.inputs_);
    outputs_.swap(o.outputs_);
    in_sqlda_.swap(o.in_sqlda_);
    out_sqlda_.swap(o.out_sqlda_);
    out_buf_.swap(o.out_buf_);
    out_ind_.swap(o.out_ind_);
    in_slots_.swap(o.in_slots_);
}

// Moves a kept statement out of the cache into `into`, so no two users share one handle. On false
// nothing was handed over and the caller has to prepare the text itself.
bool take_cached(Database& db, const std::string& text, Statement& into) {
    StatementCache& c = statement_cache(db);
    // Locals are destroyed in reverse order, so standing before the lock is what makes this
    // outlive it.
    std::unique_ptr<Statement> expired;  // freed outside the lock
    std::lock_guard lock(c.mutex);
    for (auto it = c.entries.begin(); it != c.entries.end(); ++it) {
        // A handle is valid only on the attachment it was prepared on, so equal text is not
        // enough.
        if (it->first != text || it->second->attachment() != db_handle(db)) continue;
        if (std::chrono::steady_clock::now() - it->second->preparedAt() >= db.KeptStatementLife) {
            expired = std::move(it->second);
            c.entries.erase(it);
            return false;
        }
        // Whatever `into` held before passes to the entry and is freed by the erase.
        into.swap(*it->second);
        c.entries.erase(it);
        return true;
    }
    return false;
}

// Puts a statement into the cache under its text. `from` is left as a newly made, unprepared
// Statement.
void keep_cached(Database& db, const std::string& text, Statement& from) {
    auto kept = std::make_unique<Statement>();
    kept->swap(from);
    std::unique_ptr<Statement> dropped;
    {
        StatementCache& c = statement_cache(db);
        std::lock_guard lock(c.mutex);
        // New entries go to the front, so the one at the back has been kept longest and is the one
        // to give up. It is moved to `dropped` so that freeing it, a call to the library, happens
        // after the lock is released.
        c.entries.emplace_front(text, std::move(kept));
        if (c.entries.size() > StatementCache::kCapacity) {
            dropped = std::move(c.entries.back().second);
            c.entries.pop_back();
        }
    }
}

void clear_cached(StatementCache& cache) {
    std::list<std::pair<std::string, std::unique_ptr<Statement>>> gone;
    {
        std::lock_guard lock(cache.mutex);
        // The swap empties the cache in one step under the lock; the statements are freed when
        // `gone` ends, with the lock already released.
        gone.swap(cache.entries);
        cache.procedures.clear();
    }
}

// Removes what has outlived `life` and returns the earliest moment at which something left reaches
// its end, or the maximum time when nothing is left. A statement prepared at 10:00 with a life of
// 5 minutes stays at 10:03 and makes the result 10:05 at the latest. Statements of another
// attachment are not freed here, whatever their age.
std::chrono::steady_clock::time_point free_expired_cached(
    StatementCache& cache, isc_db_handle* handle, std::chrono::steady_clock::time_point now,
    std::chrono::steady_clock::duration life) {
    std::list<std::pair<std::string, std::unique_ptr<Statement>>> gone;  // freed outside the lock
    auto next = std::chrono::steady_clock::time_point::max();
    std::lock_guard lock(cache.mutex);
    for (auto it = cache.entries.begin(); it != cache.entries.end();) {
        const auto ends = it->second->preparedAt() + life;
        if (it->second->attachment() == handle && ends <= now) {
            // The iterator steps on before its entry moves to the other list; advanced afterwards,
            // it would be walking through `gone`.
            gone.splice(gone.end(), cache.entries, it++);
            continue;
        }
        next = std::min(next, ends);
        ++it;
    }
    std::erase_if(cache.procedures, [&](const auto& p) { return p.second.read + life <= now; });
    for (const auto& p : cache.procedures) next = std::min(next, p.second.read + life);
    return next;
}

bool stale_statement(const Error& e) {
    // The engine names it only in words, under its catch-all code.
    return e.HasGDSCode(isc_random) && std::string_view(e.what()).find("unexpectedly deleted") != std::string_view::npos;
}

bool stale_compiled_code(const Error& e) {
    // The engine's words for where the request failed.
    const std::string_view text = e.what();
    // The line break before "At" ties the match to the start of a line in the engine's call trace,
    // so a mention inside a sentence does not count.
    return stale_statement(e) &&
           (text.find("\nAt procedure '") != std::string_view::npos || text.find("\nAt trigger '") != std::string_view::npos);
}

std::string Statement::plan() {
    if (!handle_) throw Error("запрос не подготовлен");
    ISC_STATUS_ARRAY st;
    const char item = isc_info_sql_get_plan;
    std::vector<char> res(4096);
    for (;;) {
        isc_dsql_sql_info(st, &handle_, 1, &item, static_cast<short>(res.size()), res.data());
        check(st);
        if (res[0] != isc_info_truncated || res.size() >= 32768) break;
        res.assign(res.size() * 2, 0);
    }
    // The answer is one item byte, two length bytes with the low one first, then the text from
    // offset 3. An answer that begins with another item means there is no plan to show.
    if (res[0] != isc_info_sql_get_plan) return {};
    const int len = isc_vax_integer(res.data() + 1, 2);
    std::string plan(res.data() + 3, static_cast<std::size_t>(len));
    const auto b = plan.find_first_not_of("\r\n ");
    return b == std::string::npos ? std::string() : lenient_from_cp1251(plan.substr(b));
}

// Prepares the text and learns everything bind, execute and read_row need later: columns,
// parameters, statement type and a row buffer. A statement held before is dropped first, so after
// a failure the object is unprepared and does not fall back to the old one.
void Statement::prepare(Database& db, Transaction& tr, const std::string& sql) {
    free();
    // The length is passed on as an unsigned short, whose largest value this is.
    if (sql.size() > 65535) throw Error("текст запроса длиннее 64 КБ");
    db_ = db_handle(db);
    ISC_STATUS_ARRAY st;
    isc_stmt_handle h = 0;
    isc_dsql_allocate_statement(st, db_, &h);
    check(st);
    // Room for 20 columns lets most queries be described by the prepare itself; describe asks
    // again for wider ones.
    alloc_sqlda(out_sqlda_, 20);
    isc_dsql_prepare(st, tr_handle(tr), &h, static_cast<unsigned short>(sql.size()),
                     sql.c_str(), Database::SQLDialect, sqlda(out_sqlda_));
    if (st[0] == 1 && st[1]) {
        // The failed handle is dropped with a second status array, since st still holds the error
        // to be raised.
        ISC_STATUS_ARRAY st2;
        isc_dsql_free_statement(st2, &h, DSQL_drop);
        raise(st, "Запрос: " + lenient_from_cp1251(sql));
    }
    handle_ = h;
    // The cache counts a statement's life from this moment, not from its last use.
    prepared_at_ = std::chrono::steady_clock::now();
    // From here on the object owns the handle, and an error in any later step must release it.
    try {
        outputs_ = describe(out_sqlda_, &handle_, false);
        alloc_sqlda(in_sqlda_, 10);
        isc_dsql_describe_bind(st, &handle_, 1, sqlda(in_sqlda_));
        check(st);
        inputs_ = describe(in_sqlda_, &handle_, true);

        char item = isc_info_sql_stmt_type;
        char res[16];
        isc_dsql_sql_info(st, &handle_, 1, &item, sizeof res, res);
        check(st);
        type_ = 0;
        if (res[0] == isc_info_sql_stmt_type) {
            int len = isc_vax_integer(res + 1, 2);
            type_ = isc_vax_integer(res + 3, static_cast<short>(len));
        }

        // One buffer for the output row, each value aligned to 8 bytes.
        XSQLDA* out = sqlda(out_sqlda_);
        // Offsets come first and addresses second, because the buffer must have its final size
        // before anything points into it. Sizes are rounded up to a multiple of 8: a value of 12
        // bytes takes 16, so the next one starts at 16.
        std::size_t total = 0;
        std::vector<std::size_t> offs;
        for (int i = 0; i < out->sqld; ++i) {
            offs.push_back(total);
            total += (data_size(out->sqlvar[i]) + 7) & ~std::size_t{7};
        }
        // The 8 extra bytes keep the buffer from being empty when there are no columns.
        out_buf_.assign(total + 8, 0);
        out_ind_.assign(out->sqld, 0);
        for (int i = 0; i < out->sqld; ++i) {
            out->sqlvar[i].sqldata = out_buf_.data() + offs[i];
            out->sqlvar[i].sqlind = &out_ind_[i];
        }
        in_slots_.assign(inputs_.size(), InSlot{});
    } catch (...) {
        free();
        throw;
    }
}

// Describes each value in the form it is sent in, which may differ from the type the server asked
// for; the server converts the rest. Values are matched to the marks by position. The descriptors
// point into in_slots_, so the slots must stay untouched until the statement has been executed.
void Statement::bind(Transaction& tr, const std::vector<const ParamValue*>& args) {
    XSQLDA* in = sqlda(in_sqlda_);
    if (args.size() != inputs_.size()) throw Error("неверное число значений параметров");
    for (std::size_t k = 0; k < inputs_.size(); ++k) {
        XSQLVAR& var = in->sqlvar[k];
        // The type asked for is read from inputs_, not from var: the previous bind has already
        // overwritten var with the type it sent.
        const Column& target = inputs_[k];
        const ParamValue& v = *args[k];
        InSlot& slot = in_slots_[k];
        var.sqlind = &slot.ind;
        slot.ind = 0;
        var.sqldata = slot.buf;
        auto set_text = [&](std::string_view bytes) {
            // sqllen is a signed short, so 32767 is the longest text it can express.
            if (bytes.size() > 32767) throw Error("текст длиннее 32767 байт для параметра, не являющегося BLOB");
            slot.text.assign(bytes);
            // The lowest bit marks the value as nullable, which is what makes the library look at
            // the indicator.
            var.sqltype = SQL_TEXT | 1;
            // For text the subtype names the character set, so a text target passes its own on;
            // for other targets it would mean something else.
            var.sqlsubtype = is_text_target(target) ? target.subtype : 0;
            var.sqllen = static_cast<ISC_SHORT>(slot.text.size());
            var.sqlscale = 0;
            var.sqldata = slot.text.data();
        };
        auto set_int64 = [&](std::int64_t value, short scale) {
            var.sqltype = SQL_INT64 | 1;
            // The scale goes along with the integer: 1205 with scale -2 arrives as 12.05.
            var.sqlscale = scale;
            var.sqllen = 8;
            std::memcpy(slot.buf, &value, 8);
        };
        if (v.kind == ParamValue::Null) {
            // A mark without a type of its own, as in "? IS NULL", is described as SQL_NULL; its
            // null goes out as text of length 0.
            var.sqltype = static_cast<ISC_SHORT>(target.sqltype == SQL_NULL ? (SQL_TEXT | 1) : (target.sqltype | 1));
            var.sqlsubtype = target.subtype;
            var.sqlscale = target.scale;
            var.sqllen = target.sqltype == SQL_NULL ? 0 : target.length;
            // Even a null gets storage as large as its declared type, with 2 bytes for a VARCHAR's
            // length, so sqldata never points at less than the descriptor promises.
            if (static_cast<std::size_t>(var.sqllen) + 2 > sizeof slot.buf) {
                slot.text.assign(static_cast<std::size_t>(var.sqllen) + 2, '\0');
                var.sqldata = slot.text.data();
            }
            slot.ind = -1;
            continue;
        }
        if (target.sqltype == SQL_BLOB) {
            std::string bytes = value_text(v);
            // The blob is written now, in the same transaction, and the parameter carries only its
            // identifier. This happens before the statement runs.
            ISC_QUAD id = write_blob(db_, tr_handle(tr), bytes);
            var.sqltype = SQL_BLOB | 1;
            var.sqlsubtype = target.subtype;
            var.sqllen = sizeof(ISC_QUAD);
            var.sqlscale = 0;
            std::memcpy(slot.buf, &id, sizeof id);
            continue;
        }
        switch (v.kind) {
            case ParamValue::Text:
                // Numbers typed as text follow the locale (a decimal comma),
                // which the server would refuse: converted here, exactly.
                if (is_integer_target(target)) {
                    // Scales are zero or negative, so the negated scale is the number of decimal
                    // places.
                    set_int64(text_to_scaled(v.s, -target.scale, "parameter"), target.scale);
                } else if (target.sqltype == SQL_DOUBLE || target.sqltype == SQL_FLOAT || target.sqltype == SQL_D_FLOAT) {
                    double d = text_to_float(v.s, "parameter");
                    var.sqltype = SQL_DOUBLE | 1;
                    var.sqlscale = 0;
                    var.sqllen = 8;
                    std::memcpy(slot.buf, &d, 8);
                } else {
                    set_text(v.s);
                }
                break;
            case ParamValue::Bytes:
                set_text(v.s);
                break;
            case ParamValue::Int:
                if (is_integer_target(target) && target.scale < 0) {
                    // A whole number is multiplied up to the target's scale: 12 at scale -2 is
                    // sent as 1200. The limits are divided beforehand, because the product itself
                    // could overflow; with m = 100 the largest value accepted is
                    // 92233720368547758.
                    std::int64_t m = pow10(-target.scale);
                    if (v.i > INT64_MAX / m || v.i < INT64_MIN / m) throw Error("значение вне диапазона числа с фиксированной точкой");
                    set_int64(v.i * m, target.scale);
                } else {
                    set_int64(v.i, 0);
                }
                break;
            case ParamValue::Float:
                if (is_integer_target(target)) {
                    // Exact decimal rounding here: the server would turn
                    // 12.05 (really 12.0499999...) into 1204 at scale 2.
                    set_int64(float_to_scaled(v.f, -target.scale), target.scale);
                } else {
                    var.sqltype = SQL_DOUBLE | 1;
                    var.sqlscale = 0;
                    var.sqllen = 8;
                    std::memcpy(slot.buf, &v.f, 8);
                }
                break;
            case ParamValue::Date: {
                std::int64_t day = v.i / kUnitsPerDay, t = v.i % kUnitsPerDay;
                // Division rounds toward zero, so a moment before day 0 gives a negative time. One
                // unit before it comes out as day 0, time -1 and is corrected to day -1, time
                // kUnitsPerDay - 1.
                if (t < 0) { t += kUnitsPerDay; --day; }
                var.sqlscale = 0;
                if (target.sqltype == SQL_TYPE_DATE) {
                    ISC_DATE d = static_cast<ISC_DATE>(day);
                    var.sqltype = SQL_TYPE_DATE | 1;
                    var.sqllen = sizeof d;
                    std::memcpy(slot.buf, &d, sizeof d);
                } else if (target.sqltype == SQL_TYPE_TIME) {
                    ISC_TIME tm = static_cast<ISC_TIME>(t);
                    var.sqltype = SQL_TYPE_TIME | 1;
                    var.sqllen = sizeof tm;
                    std::memcpy(slot.buf, &tm, sizeof tm);
                } else if (is_text_target(target)) {
                    set_text(value_text(v));
                } else {
                    // Targets that are neither date, time nor text get the full timestamp.
                    ISC_TIMESTAMP ts{static_cast<ISC_DATE>(day), static_cast<ISC_TIME>(t)};
                    var.sqltype = SQL_TIMESTAMP | 1;
                    var.sqllen = sizeof ts;
                    std::memcpy(slot.buf, &ts, sizeof ts);
                }
                break;
            }
            case ParamValue::Null:
                // Nulls have left the loop's body above.
                break;
        }
    }
}

// Returns true when the statement has output of its own without a cursor, as INSERT ... RETURNING
// does; that one row is read into `row`, or passed over when `row` is null. A select returns false
// and leaves a cursor open, whose rows come through fetch.
bool Statement::execute(Transaction& tr, const std::vector<const ParamValue*>& args, std::vector<Cell>* row) {
    if (!handle_) throw Error("запрос не подготовлен");
    // A cursor from an earlier run has to be closed before the same handle can be executed again.
    closeCursor();
    bind(tr, args);
    ISC_STATUS_ARRAY st;
    XSQLDA* in = inputs_.empty() ? nullptr : sqlda(in_sqlda_);
    if (isSelect()) {
        isc_dsql_execute(st, tr_handle(tr), &handle_, Database::SQLDialect, in);
        check(st);
        cursor_open_ = true;
        return false;
    }
    if (!outputs_.empty()) {
        isc_dsql_execute2(st, tr_handle(tr), &handle_, Database::SQLDialect, in, sqlda(out_sqlda_));
        check(st);
        if (row) {
            row->assign(outputs_.size(), Cell{});
            read_row(tr, row->data());
        }
        return true;
    }
    isc_dsql_execute(st, tr_handle(tr), &handle_, Database::SQLDialect, in);
    check(st);
    return false;
}

bool Statement::fetch(Transaction& tr, Cell* row) {
    ISC_STATUS_ARRAY st;
    ISC_STATUS rc = isc_dsql_fetch(st, &handle_, Database::SQLDialect, sqlda(out_sqlda_));
    // 100 is the library's code for the end of the rows, not an error, so it is tested before
    // check.
    if (rc == 100) return false;
    check(st);
    // The next fetch writes into the same row buffer, so the values are copied out into the cells
    // at once.
    read_row(tr, row);
    return true;
}

void Statement::closeCursor() {
    if (cursor_open_ && handle_) {
        ISC_STATUS_ARRAY st;
        // DSQL_close ends only the cursor: the handle stays prepared and can be executed again,
        // unlike with the DSQL_drop in free.
        isc_dsql_free_statement(st, &handle_, DSQL_close);
    }
    cursor_open_ = false;
}

// Turns the row buffer into cells; `row` must have room for one cell per output column. Integers,
// dates and booleans land in c.i, floating numbers in c.f, text and blob contents in c.s.
void Statement::read_row(Transaction& tr, Cell* row) {
    XSQLDA* out = sqlda(out_sqlda_);
    for (int i = 0; i < out->sqld; ++i) {
        const XSQLVAR& v = out->sqlvar[i];
        Cell& c = row[i];
        c.null = (v.sqltype & 1) && *v.sqlind < 0;
        // The cell's other members keep what they held before, so a reader must look at c.null
        // first.
        if (c.null) continue;
        const char* d = v.sqldata;
        switch (v.sqltype & ~1) {
            // CHAR values come padded with blanks to their full length, and the padding is kept.
            case SQL_TEXT: c.s.assign(d, static_cast<std::size_t>(v.sqllen)); break;
            case SQL_VARYING: {
                short len;
                // The text's length stands in the first two bytes, and the text follows it.
                std::memcpy(&len, d, 2);
                c.s.assign(d + 2, static_cast<std::size_t>(len));
                break;
            }
            case SQL_SHORT: { short x; std::memcpy(&x, d, 2); c.i = x; break; }
            case SQL_LONG: { ISC_LONG x; std::memcpy(&x, d, 4); c.i = x; break; }
            case SQL_INT64: { ISC_INT64 x; std::memcpy(&x, d, 8); c.i = x; break; }
            case SQL_FLOAT: { float x; std::memcpy(&x, d, 4); c.f = x; break; }
            case SQL_DOUBLE: case SQL_D_FLOAT: { double x; std::memcpy(&x, d, 8); c.f = x; break; }
            // Days are multiplied into the units of a timestamp, so a date equals the timestamp at
            // its midnight. A time alone stays the count of units since midnight.
            case SQL_TYPE_DATE: { ISC_DATE x; std::memcpy(&x, d, 4); c.i = static_cast<std::int64_t>(x) * kUnitsPerDay; break; }
            case SQL_TYPE_TIME: { ISC_TIME x; std::memcpy(&x, d, 4); c.i = static_cast<std::int64_t>(x); break; }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP x;
                std::memcpy(&x, d, sizeof x);
                c.i = static_cast<std::int64_t>(x.timestamp_date) * kUnitsPerDay + x.timestamp_time;
                break;
            }
            case SQL_BOOLEAN: c.i = *reinterpret_cast<const unsigned char*>(d) ? 1 : 0; break;
            case SQL_BLOB: {
                ISC_QUAD id;
                std::memcpy(&id, d, sizeof id);
                // The row holds only the blob's identifier; the whole content is fetched here,
                // with further calls to the library for every row.
                c.s = read_blob(db_, tr_handle(tr), id);
                break;
            }
            // A type this code does not read is shown as null.
            default: c.null = true; break;
        }
    }
}

// Gives the number of rows inserted, updated and deleted by the last run, or -1 when there is no
// prepared statement or the library gives no such answer.
int Statement::rowsAffected() {
    if (!handle_) return -1;
    char item = isc_info_sql_records;
    char res[64];
    ISC_STATUS_ARRAY st;
    isc_dsql_sql_info(st, &handle_, 1, &item, sizeof res, res);
    if (st[0] == 1 && st[1]) return -1;
    if (res[0] != isc_info_sql_records) return -1;
    int count = 0;
    // After the item byte and two length bytes come the counters, each a kind, a two-byte length
    // and a number, up to isc_info_end.
    const char* p = res + 3;
    while (*p != isc_info_end) {
        char kind = *p++;
        short len = static_cast<short>(isc_vax_integer(p, 2));
        p += 2;
        int n = isc_vax_integer(p, len);
        p += len;
        // Rows merely read have a counter too and are left out: an update that read 5 rows and
        // changed 5 gives 5, not 10.
        if (kind == isc_info_req_insert_count || kind == isc_info_req_update_count || kind == isc_info_req_delete_count)
            count += n;
    }
    return count;
}

// --- ParamSet --------------------------------------------------------------------

Param* ParamSet::find(std::string_view name) {
    // Only the parameters of the current text are searched; those left over in all_ from earlier
    // texts are not found.
    for (Param* p : present_)
        if (same_name(p->Name(), name)) return p;
    return nullptr;
}

// Fits the set to a new text. present_ gets one parameter per distinct name, args_ one value per
// mark: the places X, Y, X give two parameters and three values, the first and third being the
// same, so setting X once fills both marks.
void ParamSet::reset(const std::vector<std::string>& places) {
    present_.clear();
    args_.clear();
    for (auto& p : all_) p->Clear();
    for (const auto& name : places) {
        Param* p = find(name);
        if (!p) {
            // A parameter known from an earlier text is used again. Parameters are cleared but
            // never removed from all_, so a reference a caller kept stays valid across texts.
            for (auto& q : all_)
                if (q->Name() == name) p = q.get();
            if (!p) {
                all_.push_back(std::make_unique<Param>(name));
                p = all_.back().get();
            }
            present_.push_back(p);
        }
        args_.push_back(p->v_.get());
    }
}

Param& ParamSet::byName(std::string_view name) {
    if (Param* p = find(name)) return *p;
    throw Error("параметр \"" + std::string(name) + "\" не найден");
}

// Numbers run from 0 over the distinct names in order of first appearance, not over the marks.
Param& ParamSet::at(int i) {
    if (i < 0 || i >= count()) throw Error("номер параметра вне допустимого диапазона");
    return *present_[static_cast<std::size_t>(i)];
}

}  // namespace db::detail
