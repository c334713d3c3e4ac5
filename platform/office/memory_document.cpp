/*
 * Plays the office program entirely in memory: workbooks are opened, edited, printed and stored
 * without any LibreOffice process. A MemoryOffice keeps files by URL, the printers, the print jobs
 * and the opened documents. Each MemoryDocument edits its own copy of a workbook, and storing or
 * printing copies that workbook back into the office. Sheets are sparse maps, so a cell, row or
 * property nobody has set reads as its initial value. Where both mutexes are needed, the
 * document's is taken before the office's; keep that order, or two threads can deadlock.
 */
#include "platform/office/memory_document.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/office/messages.h"
#include "platform/office/properties.h"
#include "platform/text/datetime.h"

namespace office {

namespace {

// Indexes are zero-based, so the last row is 1048575 and the last column 1023. set_property() also
// compares against these to recognise whole columns and rows.
constexpr int kRows = 1048576;
constexpr int kCols = 1024;

bool contains(const Range& outer, const Range& inner) {
    return outer.sheet == inner.sheet && inner.col1 >= outer.col1 && inner.col2 <= outer.col2 &&
           inner.row1 >= outer.row1 && inner.row2 <= outer.row2;
}

// Both ends are inclusive, so ranges that share a single cell overlap, while rows 0-2 and rows 3-5
// do not.
bool overlaps(const Range& a, const Range& b) {
    return a.sheet == b.sheet && a.col1 <= b.col2 && b.col1 <= a.col2 && a.row1 <= b.row2 && b.row1 <= a.row2;
}

std::string general_number(double d) {
    char buf[40];
    // Whole numbers below 1e15 are written out in full and the rest with ten significant digits:
    // 1234567 gives "1234567", 0.1 + 0.2 gives "0.3" and 1e15 gives "1e+15".
    if (std::fabs(d) < 1e15 && d == std::floor(d))
        std::snprintf(buf, sizeof buf, "%.0f", d);
    else
        std::snprintf(buf, sizeof buf, "%.10g", d);
    return buf;
}

// M alone does not count, because it stands for minutes as well as months; a year, day or hour
// letter of either case decides. "DD.MM.YYYY" is a date, "0.00" and "General" are not.
bool is_date_code(const std::string& code) {
    for (char c : code) {
        char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (u == 'Y' || u == 'D' || u == 'H') return true;
    }
    return false;
}

std::string two(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

std::string date_text(double serial, bool with_time) {
    text::DateParts p = text::decode(text::DateTime{serial});
    std::string s = two(p.day) + "." + two(p.month) + "." + std::to_string(p.year);
    if (with_time) s += " " + two(p.hour) + ":" + two(p.minute) + ":" + two(p.second);
    return s;
}

// Edges are kept as BorderLine2; the older BorderLine is its first four fields.
Struct to_line2(const Value& v) {
    // Starts from a complete structure and copies only the fields it knows, so the result has
    // every BorderLine2 field even when the input is an older BorderLine or no structure at all.
    Struct out = make_struct("com.sun.star.table.BorderLine2");
    if (!v.is_struct()) return out;
    for (const auto& [n, f] : v.as_struct().fields)
        if (Value* dst = out.field(n)) *dst = Value(f.as_int());
    return out;
}

Struct to_line(const Value& v2) {
    Struct out = make_struct("com.sun.star.table.BorderLine");
    if (!v2.is_struct()) return out;
    // Goes through the target's fields, not the source's, which drops whatever BorderLine2 has
    // beyond them.
    for (auto& [n, f] : out.fields)
        if (const Value* src = v2.as_struct().field(n)) f = *src;
    return out;
}

// Both spellings of an edge share one storage key: "TopBorder" and "TopBorder2" give "TopBorder".
// Whatever is written under one name can thus be read under the other. Names that are not edges,
// TableBorder among them, give null.
const char* edge_key(const std::string& name) {
    if (name.rfind("TopBorder", 0) == 0) return "TopBorder";
    if (name.rfind("BottomBorder", 0) == 0) return "BottomBorder";
    if (name.rfind("LeftBorder", 0) == 0) return "LeftBorder";
    if (name.rfind("RightBorder", 0) == 0) return "RightBorder";
    if (name.rfind("DiagonalTLBR", 0) == 0) return "DiagonalTLBR";
    if (name.rfind("DiagonalBLTR", 0) == 0) return "DiagonalBLTR";
    return nullptr;
}

std::string property_wants(const std::string& name, const char* kind, const Value& v) {
    return "свойство " + messages::quoted(name) + ": " + messages::expected(kind, v);
}

// Brings a value to the kind of the property's initial value, as the
// office program converts what it is given.
Value coerce(const PropertyInfo& p, const Value& v) {
    const Value& init = p.initial;
    if (init.is_double()) {
        if (!v.is_number() && !v.is_bool()) throw Error(property_wants(p.name, "число", v));
        return Value(v.as_double());
    }
    if (init.is_int()) {
        if (!v.is_number() && !v.is_bool()) throw Error(property_wants(p.name, "число", v));
        return Value(v.as_int());
    }
    if (init.is_bool()) {
        if (!v.is_number() && !v.is_bool()) throw Error(property_wants(p.name, "логическое значение", v));
        return Value(v.as_bool());
    }
    if (init.is_string()) {
        if (!v.is_string()) throw Error(property_wants(p.name, "текст", v));
        return v;
    }
    // What is left after the scalar kinds are the structured properties; which structure was given
    // is not checked here.
    if (!v.is_struct()) throw Error(property_wants(p.name, "структура", v));
    return v;
}

}  // namespace

// The document keeps a plain pointer to its office, which therefore has to outlive it. The first
// printer in the list at this moment becomes the document's, and a later set_printers() does not
// change it.
MemoryDocument::MemoryDocument(MemoryOffice* office, MemoryWorkbook book, std::string url, bool visible)
    : office_(office), book_(std::move(book)), url_(std::move(url)), visible_(visible) {
    std::lock_guard lock(office_->mutex_);
    printer_ = office_->printers_.empty() ? std::string() : office_->printers_.front();
}

void MemoryDocument::check_open() const {
    if (closed_) throw Error(messages::document_closed());
}

// Callers hold mutex_ already. Since it checks for a closed document first, methods that go
// through it or through check_range() need no check_open() of their own.
MemorySheet& MemoryDocument::sheet(int index) {
    check_open();
    if (index < 0 || index >= static_cast<int>(book_.sheets.size()))
        throw Error(messages::no_sheet(index));
    return book_.sheets[index];
}

// Also refuses a reversed range, so the code after it can rely on col1 <= col2 and row1 <= row2.
void MemoryDocument::check_range(const Range& r) {
    sheet(r.sheet);
    if (r.col1 < 0 || r.row1 < 0 || r.col2 < r.col1 || r.row2 < r.row1 || r.col2 >= kCols || r.row2 >= kRows)
        throw Error(messages::range_outside_sheet());
}

MemorySheet::Cell& MemoryDocument::cell_at(const Address& a) {
    check_range(cell_range(a));
    // Keys are row first, then column, the reverse of how a Range lists its corners. The lookup
    // creates a missing cell, so this is for writing; cell() uses find() and leaves the map as it
    // was.
    return sheet(a.sheet).cells[{a.row, a.col}];
}

int MemoryDocument::sheet_count() {
    std::lock_guard lock(mutex_);
    check_open();
    return static_cast<int>(book_.sheets.size());
}

std::string MemoryDocument::sheet_name(int index) {
    std::lock_guard lock(mutex_);
    return sheet(index).name;
}

void MemoryDocument::set_sheet_name(int index, const std::string& name) {
    std::lock_guard lock(mutex_);
    MemorySheet& s = sheet(index);
    // The sheet itself is left out of the comparison, so giving it the name it already has is no
    // error. Names are compared exactly, including case.
    for (const auto& other : book_.sheets)
        if (&other != &s && other.name == name) throw Error(messages::sheet_exists(name));
    s.name = name;
    modified_ = true;
}

void MemoryDocument::insert_sheet(int position, const std::string& name) {
    std::lock_guard lock(mutex_);
    check_open();
    // A position equal to the sheet count is allowed and appends.
    if (position < 0 || position > static_cast<int>(book_.sheets.size()))
        throw Error("неверное место нового листа: " + std::to_string(position));
    for (const auto& other : book_.sheets)
        if (other.name == name) throw Error(messages::sheet_exists(name));
    MemorySheet s;
    s.name = name;
    book_.sheets.insert(book_.sheets.begin() + position, std::move(s));
    // Merges name their sheet by index, which has moved for those after.
    for (std::size_t i = 0; i < book_.sheets.size(); ++i)
        for (auto& m : book_.sheets[i].merges) m.sheet = static_cast<int>(i);
    modified_ = true;
}

// Only the content is replaced; the cell's properties stay, so its format and borders survive new
// text. Empty text leaves an empty cell that keeps its formatting.
void MemoryDocument::set_text(const Address& a, const std::string& text) {
    std::lock_guard lock(mutex_);
    auto& c = cell_at(a);
    c.content = {};
    if (!text.empty()) {
        c.content.kind = CellContent::Kind::Text;
        c.content.text = text;
    }
    modified_ = true;
}

void MemoryDocument::set_number(const Address& a, double value) {
    std::lock_guard lock(mutex_);
    auto& c = cell_at(a);
    c.content = {};
    c.content.kind = CellContent::Kind::Number;
    c.content.number = value;
    modified_ = true;
}

void MemoryDocument::set_formula(const Address& a, const std::string& formula) {
    std::lock_guard lock(mutex_);
    auto& c = cell_at(a);
    c.content = {};
    if (formula.empty()) {
        // an empty formula empties the cell
    } else if (formula[0] == '=') {
        c.content.kind = CellContent::Kind::Formula;
        c.content.formula = formula;
    } else {
        // Text counts as a number only if strtod consumes all of it: "12" is stored as the number
        // 12, while for "12 kg" it stops at the space and the whole string stays text.
        char* end = nullptr;
        double d = std::strtod(formula.c_str(), &end);
        if (end && *end == '\0') {
            c.content.kind = CellContent::Kind::Number;
            c.content.number = d;
        } else {
            c.content.kind = CellContent::Kind::Text;
            c.content.text = formula;
        }
    }
    modified_ = true;
}

void MemoryDocument::clear_contents(const Range& r) {
    std::lock_guard lock(mutex_);
    check_range(r);
    auto& s = sheet(r.sheet);
    // Walks the cells that exist, not the range, so clearing a whole column costs no more than the
    // sheet's contents. Formatting is kept.
    for (auto& [key, c] : s.cells)
        if (key.first >= r.row1 && key.first <= r.row2 && key.second >= r.col1 && key.second <= r.col2) c.content = {};
    modified_ = true;
}

CellContent MemoryDocument::cell(const Address& a) {
    std::lock_guard lock(mutex_);
    check_range(cell_range(a));
    const auto& s = sheet(a.sheet);
    auto it = s.cells.find({a.row, a.col});
    // A cell nobody has touched is empty, whatever formatting its row or column carries.
    if (it == s.cells.end()) return {};
    CellContent c = it->second.content;
    if (c.kind == CellContent::Kind::Number) {
        // NumberFormat is the index that number_format() gave out. The format is looked up through
        // cell_property(), so one set on the whole column counts too. An index outside the list
        // shows the number as General.
        auto key = cell_property(s, a.row, a.col, "NumberFormat").as_int();
        std::string code = key >= 0 && key < static_cast<std::int64_t>(book_.formats.size()) ? book_.formats[key] : "General";
        c.is_date = is_date_code(code);
        if (c.is_date)
            c.text = date_text(c.number, code.find('H') != std::string::npos || code.find('h') != std::string::npos);
        else if (code == "0.00") {
            // Of the codes that are not dates, only "0.00" has its own rendering: 2.5 gives
            // "2.50". Others are shown as general numbers.
            char b[48];
            std::snprintf(b, sizeof b, "%.2f", c.number);
            c.text = b;
        } else
            c.text = general_number(c.number);
    } else if (c.kind == CellContent::Kind::Formula) {
        // Formulas are stored but not calculated in this class, so the text comes from the number
        // kept beside the formula.
        c.text = general_number(c.number);
    }
    return c;
}

std::string MemoryDocument::property_name(Target t, const std::string& any_case) {
    const PropertyInfo* p = find_property(t, any_case);
    return p ? p->name : std::string();
}

// Looks in the cell itself, then in its row, then in its column, and last at the initial value;
// the first place that has the property wins. The caller holds the lock and has checked the
// position.
Value MemoryDocument::cell_property(const MemorySheet& s, int row, int col, const std::string& name) const {
    const PropertyInfo* p = find_property(Target::Cells, name);
    if (!p) throw Error(messages::no_property(Target::Cells, name));
    std::string key = p->name;
    if (const char* e = edge_key(key)) key = e;
    auto it = s.cells.find({row, col});
    if (it != s.cells.end()) {
        auto pit = it->second.props.find(key);
        if (pit != it->second.props.end()) return pit->second;
    }
    if (auto r = s.row_cells.find(row); r != s.row_cells.end())
        if (auto pit = r->second.find(key); pit != r->second.end()) return pit->second;
    if (auto c = s.column_cells.find(col); c != s.column_cells.end())
        if (auto pit = c->second.find(key); pit != c->second.end()) return pit->second;
    // An edge that was never set is an empty BorderLine2, because edges are stored in that form
    // whichever name was asked for.
    if (edge_key(key)) return to_line2(Value());
    return p->initial;
}

// Stores under the name as given, so callers pass the exact property name, reduced by edge_key()
// for edges. Under another spelling cell_property() would not find the value.
void MemoryDocument::set_cell_property(MemorySheet& s, int row, int col, const std::string& name, const Value& v) {
    s.cells[{row, col}].props[name] = v;
}

// An inner line belongs to two cells and is written to both. For rows 2 to 4, row 2 gets TopLine
// above and HorizontalLine below, row 3 HorizontalLine on both sides, and row 4 HorizontalLine
// above and BottomLine below. Lines whose valid flag is missing or false leave the existing edges
// alone, and cells outside the range are not touched.
void MemoryDocument::apply_table_border(MemorySheet& s, const Range& r, const Struct& tb) {
    auto valid = [&](const char* flag) {
        const Value* f = tb.field(flag);
        return f && f->as_bool();
    };
    auto line = [&](const char* name) { return Value(to_line2(tb.field(name) ? *tb.field(name) : Value())); };
    for (int row = r.row1; row <= r.row2; ++row)
        for (int col = r.col1; col <= r.col2; ++col) {
            if (row == r.row1 ? valid("IsTopLineValid") : valid("IsHorizontalLineValid"))
                set_cell_property(s, row, col, "TopBorder", line(row == r.row1 ? "TopLine" : "HorizontalLine"));
            if (row == r.row2 ? valid("IsBottomLineValid") : valid("IsHorizontalLineValid"))
                set_cell_property(s, row, col, "BottomBorder", line(row == r.row2 ? "BottomLine" : "HorizontalLine"));
            if (col == r.col1 ? valid("IsLeftLineValid") : valid("IsVerticalLineValid"))
                set_cell_property(s, row, col, "LeftBorder", line(col == r.col1 ? "LeftLine" : "VerticalLine"));
            if (col == r.col2 ? valid("IsRightLineValid") : valid("IsVerticalLineValid"))
                set_cell_property(s, row, col, "RightBorder", line(col == r.col2 ? "RightLine" : "VerticalLine"));
        }
}

void MemoryDocument::set_property(const Range& r, const std::string& name, const Value& v) {
    std::lock_guard lock(mutex_);
    check_range(r);
    const PropertyInfo* p = find_property(Target::Cells, name);
    if (!p) throw Error(messages::no_property(Target::Cells, name));
    auto& s = sheet(r.sheet);
    std::string exact = p->name;
    // A table border is spread over the edges of the single cells and not kept as a property;
    // property() puts it together again from those edges.
    if (exact == "TableBorder" || exact == "TableBorder2") {
        if (!v.is_struct()) throw Error(property_wants(exact, "структура", v));
        // Whole columns or rows are limited to where cells exist, which is
        // enough for a document in memory.
        Range lim = r;
        // Counted from the range's first row: a whole column starting at row 0 gets its borders
        // down to row 65535.
        lim.row2 = std::min(lim.row2, r.row1 + 65535);
        lim.col2 = std::min(lim.col2, r.col1 + 1023);
        apply_table_border(s, lim, v.as_struct());
        modified_ = true;
        return;
    }
    Value val = coerce(*p, v);
    // Converted to BorderLine2 before storing, so readers of the key meet one form only.
    if (const char* e = edge_key(exact)) {
        exact = e;
        val = Value(to_line2(val));
    }
    bool whole_cols = r.row1 == 0 && r.row2 == kRows - 1;
    bool whole_rows = r.col1 == 0 && r.col2 == kCols - 1;
    if (whole_cols || whole_rows) {
        // A cell's own value would hide the new one, as cell_property() looks at the cell first.
        // It is therefore erased from the cells in the range before the value is stored once per
        // column or row.
        for (auto& [key, c] : s.cells)
            if (key.first >= r.row1 && key.first <= r.row2 && key.second >= r.col1 && key.second <= r.col2)
                c.props.erase(exact);
        // A range that is the whole sheet meets both conditions and is stored by column, 1024
        // entries instead of over a million.
        if (whole_cols)
            for (int col = r.col1; col <= r.col2; ++col) s.column_cells[col][exact] = val;
        else
            for (int row = r.row1; row <= r.row2; ++row) s.row_cells[row][exact] = val;
    } else {
        for (int row = r.row1; row <= r.row2; ++row)
            for (int col = r.col1; col <= r.col2; ++col) set_cell_property(s, row, col, exact, val);
    }
    modified_ = true;
}

Value MemoryDocument::property(const Range& r, const std::string& name) {
    std::lock_guard lock(mutex_);
    check_range(r);
    const PropertyInfo* p = find_property(Target::Cells, name);
    if (!p) throw Error(messages::no_property(Target::Cells, name));
    const auto& s = sheet(r.sheet);
    std::string exact = p->name;
    if (exact == "TableBorder" || exact == "TableBorder2") {
        bool two = exact == "TableBorder2";
        Struct tb = make_struct(two ? "com.sun.star.table.TableBorder2" : "com.sun.star.table.TableBorder");
        auto put = [&](const char* field, const char* flag, Value line2) {
            *tb.field(field) = two ? line2 : Value(to_line(line2));
            *tb.field(flag) = true;
        };
        // The outer lines are sampled from corner cells: top and left from the first cell, bottom
        // from the first column's last cell, right from the first row's last cell. Cells between
        // them are not compared.
        put("TopLine", "IsTopLineValid", cell_property(s, r.row1, r.col1, "TopBorder"));
        put("BottomLine", "IsBottomLineValid", cell_property(s, r.row2, r.col1, "BottomBorder"));
        put("LeftLine", "IsLeftLineValid", cell_property(s, r.row1, r.col1, "LeftBorder"));
        put("RightLine", "IsRightLineValid", cell_property(s, r.row1, r.col2, "RightBorder"));
        // The inner lines come from the first cell's bottom and right edges. With a single row or
        // column there is no inner line, and an empty one is returned.
        put("HorizontalLine", "IsHorizontalLineValid",
            r.row2 > r.row1 ? cell_property(s, r.row1, r.col1, "BottomBorder") : Value(to_line2(Value())));
        put("VerticalLine", "IsVerticalLineValid",
            r.col2 > r.col1 ? cell_property(s, r.row1, r.col1, "RightBorder") : Value(to_line2(Value())));
        return tb;
    }
    // The range's top left cell answers for all of it, even where the others differ.
    Value v = cell_property(s, r.row1, r.col1, exact);
    // The name without the 2 promises the older structure, so the stored BorderLine2 is cut down
    // to it.
    if (edge_key(exact) && exact.back() != '2') return to_line(v);
    return v;
}

void MemoryDocument::set_line_property(Target t, int sheet_index, int index, const std::string& name, const Value& v) {
    std::lock_guard lock(mutex_);
    auto& s = sheet(sheet_index);
    const PropertyInfo* p = find_property(t, name);
    // Only columns and rows have line properties; any other target is refused even if the property
    // exists for it.
    if (!p || (t != Target::Column && t != Target::Row)) throw Error(messages::no_property(Target::Row, name));
    int limit = t == Target::Column ? kCols : kRows;
    if (index < 0 || index >= limit) throw Error(messages::no_line(t, index));
    (t == Target::Column ? s.columns : s.rows)[index][p->name] = coerce(*p, v);
    modified_ = true;
}

Value MemoryDocument::line_property(Target t, int sheet_index, int index, const std::string& name) {
    std::lock_guard lock(mutex_);
    auto& s = sheet(sheet_index);
    const PropertyInfo* p = find_property(t, name);
    if (!p || (t != Target::Column && t != Target::Row)) throw Error(messages::no_property(Target::Row, name));
    auto& lines = t == Target::Column ? s.columns : s.rows;
    // Stored values exist only for lines that were set, so the rest answer with the property's
    // initial value.
    if (auto it = lines.find(index); it != lines.end())
        if (auto pit = it->second.find(p->name); pit != it->second.end()) return pit->second;
    return p->initial;
}

void MemoryDocument::merge(const Range& r, bool on) {
    std::lock_guard lock(mutex_);
    check_range(r);
    auto& m = sheet(r.sheet).merges;
    if (on) {
        // The new merge replaces every merge it touches, which keeps the sheet's merges from
        // overlapping. Merging a single cell only removes what was there, since a one-cell merge
        // is not stored.
        m.erase(std::remove_if(m.begin(), m.end(), [&](const Range& x) { return overlaps(x, r); }), m.end());
        if (r.col1 != r.col2 || r.row1 != r.row2) m.push_back(r);
    } else {
        // Only merges lying entirely inside the range are undone: with rows 1-2 merged, unmerging
        // row 1 alone changes nothing.
        m.erase(std::remove_if(m.begin(), m.end(), [&](const Range& x) { return contains(r, x); }), m.end());
    }
    modified_ = true;
}

bool MemoryDocument::merged(const Range& r) {
    std::lock_guard lock(mutex_);
    check_range(r);
    // Looks for a merge whose top left cell lies in the range; a range covering only other cells
    // of a merge gives false.
    for (const auto& x : sheet(r.sheet).merges)
        if (x.col1 >= r.col1 && x.col1 <= r.col2 && x.row1 >= r.row1 && x.row1 <= r.row2) return true;
    return false;
}

std::int32_t MemoryDocument::number_format(const std::string& code) {
    std::lock_guard lock(mutex_);
    check_open();
    // A format's key is its position in the list. A known code returns its old key, and codes are
    // only appended, so keys already stored in cells keep their meaning.
    auto it = std::find(book_.formats.begin(), book_.formats.end(), code);
    if (it != book_.formats.end()) return static_cast<std::int32_t>(it - book_.formats.begin());
    book_.formats.push_back(code);
    return static_cast<std::int32_t>(book_.formats.size() - 1);
}

// Takes no lock because number_format() does. Both codes are recognised by is_date_code(), and the
// H in the longer one makes cell() add the time.
std::int32_t MemoryDocument::date_format(bool with_time) {
    return number_format(with_time ? "DD.MM.YYYY HH:MM:SS" : "DD.MM.YYYY");
}

void MemoryDocument::move_range(const Range& from, const Address& to) {
    // The copy comes first and outside the lock, as copy_range() locks for itself and also checks
    // both ranges.
    copy_range(from, to);
    std::lock_guard lock(mutex_);
    Range dest{to.sheet, to.col, to.row, to.col + from.columns() - 1, to.row + from.rows() - 1};
    auto& s = sheet(from.sheet);
    for (auto it = s.cells.begin(); it != s.cells.end();) {
        Range c{from.sheet, it->first.second, it->first.first, it->first.second, it->first.first};
        // Only the part of the source that the destination does not cover is emptied. Moving rows
        // 0-3 down by one fills rows 1-4, so just row 0 is erased; the others already hold moved
        // cells.
        if (contains(from, c) && !overlaps(dest, c))
            it = s.cells.erase(it);
        else
            ++it;
    }
    auto& m = s.merges;
    // Merges that touch the destination are the ones just copied there, so they stay; the rest of
    // those inside the source go.
    m.erase(std::remove_if(m.begin(), m.end(), [&](const Range& x) { return contains(from, x) && !overlaps(dest, x); }),
            m.end());
}

void MemoryDocument::copy_range(const Range& from, const Address& to) {
    std::lock_guard lock(mutex_);
    check_range(from);
    // The target keeps the source's size: three rows copied to row 10 fill rows 10 to 12. If that
    // runs off the sheet, the check throws before anything has changed.
    Range dest{to.sheet, to.col, to.row, to.col + from.columns() - 1, to.row + from.rows() - 1};
    check_range(dest);
    auto& src = sheet(from.sheet);
    auto& dst = sheet(to.sheet);
    // Cells and merges are gathered before the target is cleared, because the two ranges may
    // overlap on one sheet and clearing would then destroy the source.
    std::vector<std::pair<std::pair<int, int>, MemorySheet::Cell>> moved;
    for (const auto& [key, c] : src.cells)
        if (key.first >= from.row1 && key.first <= from.row2 && key.second >= from.col1 && key.second <= from.col2)
            moved.push_back({{key.first - from.row1 + dest.row1, key.second - from.col1 + dest.col1}, c});
    std::vector<Range> merges;
    for (const auto& x : src.merges)
        if (contains(from, x))
            merges.push_back({to.sheet, x.col1 - from.col1 + dest.col1, x.row1 - from.row1 + dest.row1,
                              x.col2 - from.col1 + dest.col1, x.row2 - from.row1 + dest.row1});
    for (auto it = dst.cells.begin(); it != dst.cells.end();) {
        Range c{to.sheet, it->first.second, it->first.first, it->first.second, it->first.first};
        // Every target cell is erased, not only those about to be overwritten, so an empty source
        // cell leaves an empty target.
        it = contains(dest, c) ? dst.cells.erase(it) : std::next(it);
    }
    auto& m = dst.merges;
    // A merge only partly inside the target goes as well; otherwise it could overlap one that is
    // being copied in.
    m.erase(std::remove_if(m.begin(), m.end(), [&](const Range& x) { return overlaps(dest, x); }), m.end());
    for (auto& [key, c] : moved) dst.cells[key] = std::move(c);
    m.insert(m.end(), merges.begin(), merges.end());
    modified_ = true;
}

void MemoryDocument::shift(MemorySheet& s, bool rows, int from, int delta) {
    // delta > 0 inserts lines at `from`; delta < 0 removes -delta lines there.
    const int limit = rows ? kRows : kCols;
    // Removing two lines at 5 (delta -2) drops 5 and 6 and moves 7 to 5. Inserting two at 5 moves
    // 5 to 7, and lines that would pass the last index are lost.
    auto dest = [&](int i) {  // -1: removed, or pushed off the sheet
        if (i < from) return i;
        if (delta < 0 && i < from - delta) return -1;
        return i + delta < limit ? i + delta : -1;
    };
    // Built in a fresh map, since renumbering in place could overwrite a cell that has yet to
    // move.
    std::map<std::pair<int, int>, MemorySheet::Cell> cells;
    for (auto& [key, c] : s.cells) {
        int j = dest(rows ? key.first : key.second);
        if (j >= 0) cells[rows ? std::make_pair(j, key.second) : std::make_pair(key.first, j)] = std::move(c);
    }
    s.cells = std::move(cells);
    auto shift_map = [&](auto& m) {
        std::remove_reference_t<decltype(m)> out;
        for (auto& [i, v] : m)
            if (int j = dest(i); j >= 0) out[j] = std::move(v);
        m = std::move(out);
    };
    // Line properties and the cell properties set on whole lines move along with their lines. Only
    // the axis being changed is renumbered.
    shift_map(rows ? s.rows : s.columns);
    shift_map(rows ? s.row_cells : s.column_cells);
    std::vector<Range> merges;
    for (Range x : s.merges) {
        int& a = rows ? x.row1 : x.col1;
        int& b = rows ? x.row2 : x.col2;
        // A merge that begins before the insertion and reaches it grows: inserting one row at 3
        // turns rows 2-4 into 2-5.
        if (delta > 0) {
            if (a >= from) a += delta;
            if (b >= from) b += delta;
        } else {
            // A merge losing lines keeps what remains of it.
            int gone_end = from - delta;
            // A removed start moves to the first line after the gap and a removed end to the last
            // line before it. Removing rows 5 and 6 turns a merge over 4-8 into 4-6 and one over
            // 3-6 into 3-4, while one over 5-6 becomes 5-4 and is dropped.
            auto map_line = [&](int i, bool is_end) {
                if (i < from) return i;
                if (i >= gone_end) return i + delta;
                return is_end ? from - 1 : from;
            };
            a = map_line(a, false);
            b = map_line(b, true);
            if (b < a) continue;
        }
        if (b >= limit) continue;
        // A merge shrunk to one cell is no longer a merge, in keeping with merge().
        if (x.row1 != x.row2 || x.col1 != x.col2) merges.push_back(x);
    }
    s.merges = std::move(merges);
}

void MemoryDocument::change_lines(int sheet_index, bool rows, int index, int count, bool insert) {
    std::lock_guard lock(mutex_);
    auto& s = sheet(sheet_index);
    // Checked before shift(), which relies on it and tests nothing itself. A count of zero passes
    // and moves nothing.
    if (index < 0 || count < 0 || index + count > (rows ? kRows : kCols))
        throw Error(messages::bad_lines(rows));
    shift(s, rows, index, insert ? count : -count);
    modified_ = true;
}

void MemoryDocument::insert_rows(int sheet, int index, int count) { change_lines(sheet, true, index, count, true); }
void MemoryDocument::remove_rows(int sheet, int index, int count) { change_lines(sheet, true, index, count, false); }
void MemoryDocument::insert_columns(int sheet, int index, int count) { change_lines(sheet, false, index, count, true); }
void MemoryDocument::remove_columns(int sheet, int index, int count) { change_lines(sheet, false, index, count, false); }

std::vector<std::string> MemoryDocument::page_styles() {
    std::lock_guard lock(mutex_);
    check_open();
    std::vector<std::string> names;
    for (const auto& [n, p] : book_.page_styles) names.push_back(n);
    return names;
}

std::string MemoryDocument::sheet_page_style(int index) {
    std::lock_guard lock(mutex_);
    return sheet(index).page_style;
}

void MemoryDocument::set_page_style_property(const std::string& style, const std::string& name, const Value& v) {
    std::lock_guard lock(mutex_);
    check_open();
    // Styles are not created on demand: an unknown name is an error, on reading as on writing.
    auto it = book_.page_styles.find(style);
    if (it == book_.page_styles.end()) throw Error(messages::no_page_style(style));
    const PropertyInfo* p = find_property(Target::PageStyle, name);
    if (!p) throw Error(messages::no_property(Target::PageStyle, name));
    it->second[p->name] = coerce(*p, v);
    modified_ = true;
}

Value MemoryDocument::page_style_property(const std::string& style, const std::string& name) {
    std::lock_guard lock(mutex_);
    check_open();
    auto it = book_.page_styles.find(style);
    if (it == book_.page_styles.end()) throw Error(messages::no_page_style(style));
    const PropertyInfo* p = find_property(Target::PageStyle, name);
    if (!p) throw Error(messages::no_property(Target::PageStyle, name));
    auto pit = it->second.find(p->name);
    return pit != it->second.end() ? pit->second : p->initial;
}

void MemoryDocument::set_visible(bool on) {
    std::lock_guard lock(mutex_);
    check_open();
    visible_ = on;
}

bool MemoryDocument::visible() {
    std::lock_guard lock(mutex_);
    check_open();
    return visible_;
}

NamedValues MemoryDocument::printer() {
    std::lock_guard lock(mutex_);
    check_open();
    Struct size = make_struct("com.sun.star.awt.Size");
    *size.field("Width") = std::int64_t{21000};
    *size.field("Height") = std::int64_t{29700};
    return {{"Name", printer_}, {"PaperOrientation", std::int64_t{0}}, {"PaperFormat", std::int64_t{0}},
            {"PaperSize", size}, {"IsBusy", false}};
}

void MemoryDocument::set_printer(const NamedValues& props) {
    std::lock_guard lock(mutex_);
    check_open();
    // Without a name nothing changes, and the other properties are ignored. An unknown printer
    // throws and leaves the current one selected.
    if (const Value* name = find(props, "Name")) {
        std::lock_guard olock(office_->mutex_);
        const auto& list = office_->printers_;
        if (std::find(list.begin(), list.end(), name->as_string()) == list.end())
            throw Error(messages::printer_not_found(name->as_string()));
        printer_ = name->as_string();
    }
}

void MemoryDocument::print(const NamedValues& options) {
    std::lock_guard lock(mutex_);
    check_open();
    std::lock_guard olock(office_->mutex_);
    // The job holds a copy of the workbook as it is now, so later edits do not show in what was
    // printed.
    office_->jobs_.push_back({printer_, options, book_});
}

// Stores a copy under the URL, replacing any file already there, and ignores the options: a PDF
// export too is kept as a workbook. The document's own URL and modified mark stay as they were.
void MemoryDocument::store_to(const std::string& url, const NamedValues&) {
    std::lock_guard lock(mutex_);
    check_open();
    std::lock_guard olock(office_->mutex_);
    office_->files_[url] = book_;
}

void MemoryDocument::store_as(const std::string& url, const NamedValues& options) {
    // Called before the lock is taken, as store_to() locks for itself. If it throws, the URL and
    // the modified mark are unchanged.
    store_to(url, options);
    std::lock_guard lock(mutex_);
    url_ = url;
    modified_ = false;
}

void MemoryDocument::store() {
    // Empty for a new document and for one opened as a template; those need store_as() first.
    std::string u = url();
    if (u.empty()) throw Error(messages::no_location());
    store_as(u, {});
}

std::string MemoryDocument::url() {
    std::lock_guard lock(mutex_);
    check_open();
    return url_;
}

bool MemoryDocument::modified() {
    std::lock_guard lock(mutex_);
    check_open();
    return modified_;
}

void MemoryDocument::set_modified(bool on) {
    std::lock_guard lock(mutex_);
    check_open();
    modified_ = on;
}

void MemoryDocument::close() {
    std::lock_guard lock(mutex_);
    // The workbook is kept, so snapshot() still works after closing, while methods that check for
    // an open document throw. Closing twice does no harm.
    closed_ = true;
}

bool MemoryDocument::closed() {
    std::lock_guard lock(mutex_);
    return closed_;
}

MemoryWorkbook MemoryDocument::snapshot() {
    std::lock_guard lock(mutex_);
    return book_;
}

MemoryOffice::MemoryOffice() = default;

MemoryWorkbook MemoryOffice::new_workbook(int sheets) {
    MemoryWorkbook b;
    for (int i = 0; i < sheets; ++i) {
        MemorySheet s;
        s.name = "Sheet" + std::to_string(i + 1);
        b.sheets.push_back(std::move(s));
    }
    // Indexing is enough to create a style with no values of its own; its properties then read as
    // their initial values.
    b.page_styles["Default"];
    b.page_styles["Report"];
    return b;
}

std::shared_ptr<Document> MemoryOffice::load(const std::string& url, const NamedValues& options) {
    const Value* hidden = find(options, "Hidden");
    const Value* as_template = find(options, "AsTemplate");
    // Documents are visible unless Hidden is given and true.
    bool visible = !(hidden && hidden->as_bool());
    std::shared_ptr<MemoryDocument> doc;
    if (url == "private:factory/scalc") {
        doc = std::make_shared<MemoryDocument>(this, new_workbook(), "", visible);
    } else {
        MemoryWorkbook book;
        {
            // The lock ends with this block because the MemoryDocument constructor takes the same
            // mutex.
            std::lock_guard lock(mutex_);
            auto it = files_.find(url);
            if (it == files_.end()) throw Error(messages::cannot_open(url));
            book = it->second;
        }
        // A template is loaded without its URL, so a plain store() cannot overwrite the template's
        // file.
        doc = std::make_shared<MemoryDocument>(this, std::move(book),
                                               as_template && as_template->as_bool() ? "" : url, visible);
    }
    std::lock_guard lock(mutex_);
    // The office shares ownership, so documents() can still report a document after the caller has
    // closed and released it.
    loaded_.push_back(doc);
    return doc;
}

std::vector<MemoryWorkbook> MemoryOffice::documents() {
    // The list is copied and the office's mutex released before any snapshot, as snapshot() takes
    // the document's mutex and print() takes the two in the opposite order.
    std::vector<std::shared_ptr<MemoryDocument>> docs;
    {
        std::lock_guard lock(mutex_);
        docs = loaded_;
    }
    std::vector<MemoryWorkbook> out;
    for (const auto& d : docs) out.push_back(d->snapshot());
    return out;
}

void MemoryOffice::add_file(const std::string& url, MemoryWorkbook book) {
    std::lock_guard lock(mutex_);
    files_[url] = std::move(book);
}

bool MemoryOffice::has_file(const std::string& url) {
    std::lock_guard lock(mutex_);
    return files_.count(url) != 0;
}

MemoryWorkbook MemoryOffice::file(const std::string& url) {
    std::lock_guard lock(mutex_);
    auto it = files_.find(url);
    if (it == files_.end()) throw Error("файла " + messages::quoted(url) + " нет");
    return it->second;
}

void MemoryOffice::set_printers(std::vector<std::string> names) {
    std::lock_guard lock(mutex_);
    printers_ = std::move(names);
}

std::vector<std::string> MemoryOffice::printers() {
    std::lock_guard lock(mutex_);
    return printers_;
}

std::vector<MemoryOffice::PrintJob> MemoryOffice::jobs() {
    std::lock_guard lock(mutex_);
    return jobs_;
}

}  // namespace office
