/*
 * Offers a UNO-style object tree over office::Document: the service manager gives a desktop, the
 * desktop loads a document, and from there callers reach sheets, ranges, cells, rows, columns,
 * page styles and the window. The document's objects hold a shared pointer to it and at most an
 * address, such as a range, an index or a style name, so contents are read and written in the
 * document at the time of the call. Fixed members are registered in describe; other names pass
 * through dynamic_property to the document's property names, then to get_dynamic or put_dynamic.
 */
#include "platform/office/service_manager.h"

#include <cmath>

#include "platform/office/cell_ref.h"
#include "platform/office/objects.h"
#include "platform/office/messages.h"
#include "platform/office/properties.h"

namespace office::objects {

namespace {

using automation::Arity;
using automation::make_object;
using automation::Members;
using DocPtr = std::shared_ptr<Document>;

// Takes a structure argument by its field names and not by its type name. The result is a fresh
// structure of the wanted type, so it has all of that type's fields whatever the caller passed.
Struct struct_arg(const Variant& v, const char* type) {
    StructObject* s = native<StructObject>(v);
    if (!s) fail("Ожидается структура " + messages::quoted(type));
    Struct out = make_struct(type);
    // A field that the argument lacks keeps its default from make_struct, and a field that the
    // wanted type lacks is dropped.
    for (auto& [n, f] : out.fields)
        if (const Value* src = s->value().field(n)) f = *src;
    return out;
}

Variant struct_variant(Struct s) { return Variant(make_object<StructObject>(std::move(s))); }

// Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 gives "0.3", not
// "0.30000000000000004". Whole numbers come out without a decimal point, and from 1e15 on the
// exponent form appears. The longest result is well under 40 characters.
std::string text_of_number(double d) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

// ---------------------------------------------------------------------------------
// Columns, rows, page styles: objects whose properties are UNO's.

class Line : public NodeObject<Line> {
public:
    // One column or row. The index counts from the start of the sheet and not of the range it was
    // reached through; Lines::index has already converted it.
    Line(DocPtr doc, Target t, int sheet, int index) : doc_(std::move(doc)), t_(t), sheet_(sheet), index_(index) {}
    static void describe(Members<Line>& m) {
        // A name given as an argument has not passed through do_id_of_name, so exact() has to do
        // the same lookup here before get_dynamic or put_dynamic may use it.
        m.method("getPropertyValue", 1, [](Line& o, Args& a) { return o.get_dynamic(o.exact(a[0].to_string())); }, 1);
        m.method("setPropertyValue", 2, [](Line& o, Args& a) { o.put_dynamic(o.exact(a[0].to_string()), a[1]); }, 2);
    }
    // Whatever is not a column is named a row, so this class must be made with Target::Column or
    // Target::Row and no other target.
    std::string class_name() const override { return t_ == Target::Column ? "TableColumn" : "TableRow"; }

protected:
    // The document decides which names exist for this target and how they are spelt; an empty
    // answer makes NodeObject report an unknown member.
    std::string dynamic_property(std::string_view n) override { return doc_->property_name(t_, std::string(n)); }
    Variant get_dynamic(const std::string& n) override { return to_variant(doc_->line_property(t_, sheet_, index_, n)); }
    void put_dynamic(const std::string& n, const Variant& v) override {
        doc_->set_line_property(t_, sheet_, index_, n, to_value(v));
    }

private:
    // Turns a name in the caller's spelling into the document's own, and throws for an unknown
    // one, so that the document is not asked for a property it does not have.
    std::string exact(const std::string& n) {
        std::string e = dynamic_property(n);
        if (e.empty()) fail("Неизвестное свойство " + messages::quoted(n), class_name());
        return e;
    }
    DocPtr doc_;
    Target t_;
    int sheet_, index_;
};

class Lines : public NodeObject<Lines> {
public:
    // first..first+count-1 of the sheet's rows or columns (those of a range).
    Lines(DocPtr doc, Target t, int sheet, int first, int count)
        : doc_(std::move(doc)), t_(t), sheet_(sheet), first_(first), count_(count) {}
    static void describe(Members<Lines>& m) {
        // Getters are registered twice, as a method and as a property with an id of its own, so
        // that both ways of calling reach the same code. The other classes here do likewise.
        m.method("getCount", 1, [](Lines& o, Args&) { return o.count_; });
        m.property("Count", 2, [](Lines& o) { return o.count_; });
        m.method("getByIndex", 3, [](Lines& o, Args& a) { return o.item(int_arg(a[0], "индекс")); }, 1);
        m.method("hasElements", 4, [](Lines& o, Args&) { return o.count_ > 0; });
        // Inserting at the index equal to the count is allowed and puts the new lines right after
        // the last one.
        m.method("insertByIndex", 5, [](Lines& o, Args& a) {
            int i = o.index(int_arg(a[0], "индекс"), true), n = int_arg(a[1], "количество");
            if (o.t_ == Target::Row)
                o.doc_->insert_rows(o.sheet_, i, n);
            else
                o.doc_->insert_columns(o.sheet_, i, n);
        }, 2);
        m.method("removeByIndex", 6, [](Lines& o, Args& a) {
            int i = o.index(int_arg(a[0], "индекс"), false), n = int_arg(a[1], "количество");
            // By now i is a sheet index, so the end is compared with first_ + count_. For rows 5
            // to 9 (first_ 5, count_ 5), index 3 with 2 rows gives 8 + 2 = 10 and passes; 3 rows
            // give 11 and fail. This keeps a range from removing lines below or beside it.
            if (n < 0 || i + n > o.first_ + o.count_) fail("Индекс вне диапазона", o.class_name());
            if (o.t_ == Target::Row)
                o.doc_->remove_rows(o.sheet_, i, n);
            else
                o.doc_->remove_columns(o.sheet_, i, n);
        }, 2);
    }
    std::string class_name() const override { return t_ == Target::Column ? "TableColumns" : "TableRows"; }

private:
    // Converts an index within this range into one within the sheet. With first_ 5 and count_ 5,
    // index 0 gives 5 and index 4 gives 9; index 5 gives 10, but only when may_be_end is set,
    // which insertion uses.
    int index(int i, bool may_be_end) {
        if (i < 0 || i > count_ || (i == count_ && !may_be_end)) fail("Индекс вне диапазона", class_name());
        return first_ + i;
    }
    Variant item(int i) { return Variant(make_object<Line>(doc_, t_, sheet_, index(i, false))); }
    DocPtr doc_;
    Target t_;
    int sheet_, first_, count_;
};

// ---------------------------------------------------------------------------------
// Cells, ranges, sheets.

class CellRange;
class Cell;
// RangeMembers creates cells, ranges and sheets, while their classes call RangeMembers in
// describe. Declaring these functions ahead of the classes breaks that circle.
Variant make_cell(const DocPtr& doc, int sheet, int col, int row);
Variant make_range(const DocPtr& doc, const Range& r);
Variant make_sheet(const DocPtr& doc, int sheet);

// The members every range shares, the sheet and the single cell included.
template <class T>
struct RangeMembers {
    // The ids start at 101 so that they do not clash with those that Cell and Sheet give their own
    // members from 1 up. A new member of either class must stay out of this block, and all ids
    // must stay below kFirstDynamicId, where the numbers of dynamic names begin.
    static void add(Members<T>& m) {
        // The position counts from the top left cell of this range, and sub() checks it as a range
        // of one cell. On C3:E5, column 1 and row 0 give D3.
        m.method("getCellByPosition", 101, [](T& o, Args& a) {
            Range r = o.sub(int_arg(a[0], "столбец"), int_arg(a[1], "строка"), int_arg(a[0], "столбец"), int_arg(a[1], "строка"));
            return make_cell(o.doc_, r.sheet, r.col1, r.row1);
        }, 2);
        m.method("getCellRangeByPosition", 102, [](T& o, Args& a) {
            return make_range(o.doc_, o.sub(int_arg(a[0], "столбец"), int_arg(a[1], "строка"), int_arg(a[2], "столбец"),
                                            int_arg(a[3], "строка")));
        }, 4);
        // Unlike the calls by position, the name is read in sheet coordinates: on C3:E5 the name
        // "D4" means the sheet's D4. The result is a CellRange even when the name stands for a
        // single cell.
        m.method("getCellRangeByName", 103, [](T& o, Args& a) {
            std::string name = a[0].to_string();
            auto r = parse_range(name, o.r_.sheet, o.doc_->column_limit(), o.doc_->row_limit());
            // A name that cannot be parsed and one that reaches beyond the columns or rows of this
            // range give the same error. Overlapping is not enough: on C3:E5 the name "E5:F6" is
            // refused.
            if (!r || r->col1 < o.r_.col1 || r->col2 > o.r_.col2 || r->row1 < o.r_.row1 || r->row2 > o.r_.row2)
                fail("Неверное имя диапазона " + messages::quoted(name), o.class_name());
            return make_range(o.doc_, *r);
        }, 1);
        m.method("merge", 104, [](T& o, Args& a) { o.doc_->merge(o.r_, a[0].to_bool()); }, 1);
        m.method("getIsMerged", 105, [](T& o, Args&) { return o.doc_->merged(o.r_); });
        m.property("IsMerged", 106, [](T& o) { return o.doc_->merged(o.r_); });
        m.method("getRangeAddress", 107, [](T& o, Args&) { return o.range_address(); });
        m.property("RangeAddress", 108, [](T& o) { return o.range_address(); });
        m.method("getRows", 109, [](T& o, Args&) { return o.lines(Target::Row); });
        m.property("Rows", 110, [](T& o) { return o.lines(Target::Row); });
        m.method("getColumns", 111, [](T& o, Args&) { return o.lines(Target::Column); });
        m.property("Columns", 112, [](T& o) { return o.lines(Target::Column); });
        m.method("getSpreadsheet", 113, [](T& o, Args&) { return make_sheet(o.doc_, o.r_.sheet); });
        m.property("Spreadsheet", 114, [](T& o) { return make_sheet(o.doc_, o.r_.sheet); });
        // As in Line, the name comes as plain text and must pass exact() before it is used.
        m.method("getPropertyValue", 115, [](T& o, Args& a) { return o.get_dynamic(o.exact(a[0].to_string())); }, 1);
        m.method("setPropertyValue", 116, [](T& o, Args& a) { o.put_dynamic(o.exact(a[0].to_string()), a[1]); }, 2);
        m.method("getDataArray", 117, [](T& o, Args&) { return o.data_array(); });
        m.method("setDataArray", 118, [](T& o, Args& a) { o.set_data_array(a[0]); }, 1);
        m.property("DataArray", 119, [](T& o) { return o.data_array(); },
                   [](T& o, const Variant& v) { o.set_data_array(v); });
        m.method("clearContents", 120, [](T& o, Args&) { o.doc_->clear_contents(o.r_); }, 1);
    }
};

// The common part of CellRange, Cell and Sheet: a rectangle of one sheet and the work on it. T is
// the final class, which NodeObject needs for its member table.
template <class T>
class RangeBase : public NodeObject<T> {
public:
    RangeBase(DocPtr doc, Range r) : doc_(std::move(doc)), r_(r) {}

    // These two are public because the functions in RangeMembers, which is not a base or a friend,
    // reach them through the object. The same goes for the property methods below, which
    // NodeObject declares protected.
    DocPtr doc_;
    // Sheet coordinates from 0, with both corners included: C3:E5 is columns 2 to 4 and rows 2 to
    // 4.
    Range r_;

    // Converts corners counted from this range's top left cell into sheet coordinates. The upper
    // limits need checking for the second corner only, because the first may not exceed it. On
    // C3:E5, which has 3 columns, column 2 is the last one accepted and becomes sheet column 4.
    Range sub(int c1, int r1, int c2, int r2) const {
        // The base class depends on T, so class_name() is found only through this->.
        if (c1 < 0 || r1 < 0 || c2 < c1 || r2 < r1 || c2 >= r_.columns() || r2 >= r_.rows())
            fail("Индекс вне диапазона", this->class_name());
        return {r_.sheet, r_.col1 + c1, r_.row1 + r1, r_.col1 + c2, r_.row1 + r2};
    }
    Variant range_address() const {
        // The field names must match the CellRangeAddress entry in the structure table exactly,
        // since the pointers from field() are dereferenced without a check. The same holds for
        // address() in Cell.
        Struct s = make_struct("com.sun.star.table.CellRangeAddress");
        *s.field("Sheet") = std::int64_t{r_.sheet};
        *s.field("StartColumn") = std::int64_t{r_.col1};
        *s.field("StartRow") = std::int64_t{r_.row1};
        *s.field("EndColumn") = std::int64_t{r_.col2};
        *s.field("EndRow") = std::int64_t{r_.row2};
        return struct_variant(std::move(s));
    }
    // Passes the first line and the number of lines, not the last line: for C3:E5, both rows and
    // columns start at 2 and count 3.
    Variant lines(Target t) const {
        if (t == Target::Row) return Variant(make_object<Lines>(doc_, t, r_.sheet, r_.row1, r_.rows()));
        return Variant(make_object<Lines>(doc_, t, r_.sheet, r_.col1, r_.columns()));
    }
    std::string exact(const std::string& n) {
        std::string e = dynamic_property(n);
        if (e.empty()) fail("Неизвестное свойство " + messages::quoted(n), this->class_name());
        return e;
    }
    // Builds an array of rows, each an array of cell values from left to right, so a range of 3
    // columns and 2 rows gives 2 arrays of 3 items. This is the same nesting that set_data_array
    // expects.
    Variant data_array() const {
        std::vector<Variant> rows;
        for (int row = r_.row1; row <= r_.row2; ++row) {
            std::vector<Variant> line;
            for (int col = r_.col1; col <= r_.col2; ++col) {
                CellContent c = doc_->cell({r_.sheet, col, row});
                // A formula counts as text or number by its result, and the formula itself is not
                // returned. Empty cells give an empty string and not 0, so a reader can tell them
                // from a cell that holds zero.
                bool text = c.kind == CellContent::Kind::Text || (c.kind == CellContent::Kind::Formula && c.text_result);
                if (c.kind == CellContent::Kind::Empty)
                    line.push_back(Variant(std::string()));
                else if (text)
                    line.push_back(Variant(c.text));
                else
                    line.push_back(Variant(c.number));
            }
            rows.push_back(Variant(automation::Array(std::move(line))));
        }
        return Variant(automation::Array(std::move(rows)));
    }
    // The array must have exactly the size of the range; nothing is cut off or filled up. The
    // number of rows is checked before the first write, the length of each row when its turn
    // comes.
    void set_data_array(const Variant& v) {
        if (!v.is_array() || v.array().items().size() != static_cast<std::size_t>(r_.rows()))
            fail("Размер массива не совпадает с диапазоном", this->class_name());
        for (int i = 0; i < r_.rows(); ++i) {
            const Variant& line = v.array().items()[i];
            if (!line.is_array() || line.array().items().size() != static_cast<std::size_t>(r_.columns()))
                fail("Размер массива не совпадает с диапазоном", this->class_name());
            for (int j = 0; j < r_.columns(); ++j) {
                const Variant& x = line.array().items()[j];
                Address a{r_.sheet, r_.col1 + j, r_.row1 + i};
                // The type of the item picks the kind of content: strings go in as text, even when
                // they look like numbers or formulas, and an Empty item as empty text. Anything
                // else must convert to a number through to_double.
                if (x.type() == automation::VarType::String)
                    doc_->set_text(a, x.to_string());
                else if (x.is_empty())
                    doc_->set_text(a, "");
                else
                    doc_->set_number(a, x.to_double());
            }
        }
    }

    // The three property methods work on the whole rectangle at once: for a sheet that means all
    // its cells, for a Cell just one.
    std::string dynamic_property(std::string_view n) override { return doc_->property_name(Target::Cells, std::string(n)); }
    Variant get_dynamic(const std::string& n) override { return to_variant(doc_->property(r_, n)); }
    void put_dynamic(const std::string& n, const Variant& v) override { doc_->set_property(r_, n, to_value(v)); }
};

class CellRange : public RangeBase<CellRange> {
public:
    using RangeBase::RangeBase;
    static void describe(Members<CellRange>& m) { RangeMembers<CellRange>::add(m); }
    std::string class_name() const override { return "CellRange"; }
};

class Cell : public RangeBase<Cell> {
public:
    using RangeBase::RangeBase;
    // A Cell is a range of one cell, so r_.start() is its address throughout, and the shared range
    // members work on it as well.
    static void describe(Members<Cell>& m) {
        RangeMembers<Cell>::add(m);
        m.method("setString", 1, [](Cell& o, Args& a) { o.doc_->set_text(o.r_.start(), a[0].to_string()); }, 1);
        // Gives the text field of the content for each kind of cell, without converting the number
        // here.
        m.method("getString", 2, [](Cell& o, Args&) { return o.doc_->cell(o.r_.start()).text; });
        m.property("String", 3, [](Cell& o) { return o.doc_->cell(o.r_.start()).text; },
                   [](Cell& o, const Variant& v) { o.doc_->set_text(o.r_.start(), v.to_string()); });
        m.method("setValue", 4, [](Cell& o, Args& a) { o.doc_->set_number(o.r_.start(), a[0].to_double()); }, 1);
        m.method("getValue", 5, [](Cell& o, Args&) { return o.value(); });
        m.property("Value", 6, [](Cell& o) { return o.value(); },
                   [](Cell& o, const Variant& v) { o.doc_->set_number(o.r_.start(), v.to_double()); });
        m.method("setFormula", 7, [](Cell& o, Args& a) { o.doc_->set_formula(o.r_.start(), a[0].to_string()); }, 1);
        m.method("getFormula", 8, [](Cell& o, Args&) { return o.formula(); });
        m.property("Formula", 9, [](Cell& o) { return o.formula(); },
                   [](Cell& o, const Variant& v) { o.doc_->set_formula(o.r_.start(), v.to_string()); });
        m.method("getType", 10, [](Cell& o, Args&) { return o.type(); });
        m.property("Type", 11, [](Cell& o) { return o.type(); });
        m.method("getCellAddress", 12, [](Cell& o, Args&) { return o.address(); });
        m.property("CellAddress", 13, [](Cell& o) { return o.address(); });
    }
    std::string class_name() const override { return "Cell"; }

private:
    // A text cell counts as 0, so asking for its value is no error. For a formula this is the
    // number stored with it.
    double value() {
        CellContent c = doc_->cell(r_.start());
        return c.kind == CellContent::Kind::Text ? 0.0 : c.number;
    }
    // Gives what one would type to get the same content: nothing for an empty cell, the text
    // itself, a number with up to 15 significant digits, or the formula. A number thus has a
    // formula text too: 2.5 gives "2.5".
    std::string formula() {
        CellContent c = doc_->cell(r_.start());
        switch (c.kind) {
            case CellContent::Kind::Empty: return "";
            case CellContent::Kind::Text: return c.text;
            case CellContent::Kind::Number: return text_of_number(c.number);
            case CellContent::Kind::Formula: return c.formula;
        }
        return "";
    }
    // Callers compare the result with UNO's numbers, so each kind is mapped by hand; the order of
    // CellContent::Kind may change without harm.
    int type() {
        // table::CellContentType: EMPTY, VALUE, TEXT, FORMULA
        switch (doc_->cell(r_.start()).kind) {
            case CellContent::Kind::Empty: return 0;
            case CellContent::Kind::Number: return 1;
            case CellContent::Kind::Text: return 2;
            case CellContent::Kind::Formula: return 3;
        }
        // Reached only if kind holds a value outside the four names; it then counts as empty.
        return 0;
    }
    Variant address() {
        Struct s = make_struct("com.sun.star.table.CellAddress");
        *s.field("Sheet") = std::int64_t{r_.sheet};
        *s.field("Column") = std::int64_t{r_.col1};
        *s.field("Row") = std::int64_t{r_.row1};
        return struct_variant(std::move(s));
    }
};

class Sheet : public RangeBase<Sheet> {
public:
    // The range covers the whole sheet, so positions within it equal sheet coordinates; the limits
    // are counts, hence the - 1. doc is copied and not moved, because the second argument reads
    // the limits through it and the order in which arguments are evaluated is not fixed.
    Sheet(DocPtr doc, int index) : RangeBase(doc, Range{index, 0, 0, doc->column_limit() - 1, doc->row_limit() - 1}) {}
    static void describe(Members<Sheet>& m) {
        RangeMembers<Sheet>::add(m);
        m.method("getName", 1, [](Sheet& o, Args&) { return o.doc_->sheet_name(o.r_.sheet); });
        m.method("setName", 2, [](Sheet& o, Args& a) { o.doc_->set_sheet_name(o.r_.sheet, a[0].to_string()); }, 1);
        m.property("Name", 3, [](Sheet& o) { return o.doc_->sheet_name(o.r_.sheet); },
                   [](Sheet& o, const Variant& v) { o.doc_->set_sheet_name(o.r_.sheet, v.to_string()); });
        m.method("moveRange", 4, [](Sheet& o, Args& a) { o.move(a, true); }, 2);
        m.method("copyRange", 5, [](Sheet& o, Args& a) { o.move(a, false); }, 2);
        // Registered without a setter, so callers can read the page style but not assign it.
        m.property("PageStyle", 6, [](Sheet& o) { return o.doc_->sheet_page_style(o.r_.sheet); });
    }
    std::string class_name() const override { return "Spreadsheet"; }

private:
    // The target comes first and the source second, as in UNO. The target is a single cell, the
    // top left corner of the new place. Both sheets are taken from the structures and not from
    // this object, so a range can go to another sheet.
    void move(Args& a, bool cut) {
        Struct to = struct_arg(a[0], "com.sun.star.table.CellAddress");
        Struct from = struct_arg(a[1], "com.sun.star.table.CellRangeAddress");
        // The pointer from field() needs no check here, because struct_arg returns structures with
        // all fields of their type.
        auto n = [](const Struct& s, const char* f) { return static_cast<int>(s.field(f)->as_int()); };
        Range src{n(from, "Sheet"), n(from, "StartColumn"), n(from, "StartRow"), n(from, "EndColumn"), n(from, "EndRow")};
        Address dst{n(to, "Sheet"), n(to, "Column"), n(to, "Row")};
        if (cut)
            doc_->move_range(src, dst);
        else
            doc_->copy_range(src, dst);
    }
};

// Both corners are the same cell, which the members of Cell rely on when they use r_.start().
Variant make_cell(const DocPtr& doc, int sheet, int col, int row) {
    return Variant(make_object<Cell>(doc, Range{sheet, col, row, col, row}));
}
Variant make_range(const DocPtr& doc, const Range& r) { return Variant(make_object<CellRange>(doc, r)); }
Variant make_sheet(const DocPtr& doc, int sheet) { return Variant(make_object<Sheet>(doc, sheet)); }

class Sheets : public NodeObject<Sheets> {
public:
    // The sheets as a collection. It keeps no list of its own, so names and count follow the
    // document from call to call.
    explicit Sheets(DocPtr doc) : doc_(std::move(doc)) {}
    static void describe(Members<Sheets>& m) {
        m.method("getByIndex", 1, [](Sheets& o, Args& a) {
            int i = int_arg(a[0], "индекс");
            if (i < 0 || i >= o.doc_->sheet_count()) fail("Индекс вне диапазона", "Spreadsheets");
            return make_sheet(o.doc_, i);
        }, 1);
        m.method("getByName", 2, [](Sheets& o, Args& a) {
            int i = o.find(a[0].to_string());
            if (i < 0) fail("Нет листа " + messages::quoted(a[0].to_string()), "Spreadsheets");
            return make_sheet(o.doc_, i);
        }, 1);
        m.method("hasByName", 3, [](Sheets& o, Args& a) { return o.find(a[0].to_string()) >= 0; }, 1);
        m.method("getCount", 4, [](Sheets& o, Args&) { return o.doc_->sheet_count(); });
        m.property("Count", 5, [](Sheets& o) { return o.doc_->sheet_count(); });
        m.method("getElementNames", 6, [](Sheets& o, Args&) {
            std::vector<Variant> names;
            for (int i = 0; i < o.doc_->sheet_count(); ++i) names.push_back(Variant(o.doc_->sheet_name(i)));
            return Variant(automation::Array(std::move(names)));
        });
        // The caller gives the name first and the position second; insert_sheet takes them the
        // other way round.
        m.method("insertNewByName", 7, [](Sheets& o, Args& a) {
            o.doc_->insert_sheet(int_arg(a[1], "позиция"), a[0].to_string());
        }, 2);
        m.method("hasElements", 8, [](Sheets& o, Args&) { return o.doc_->sheet_count() > 0; });
    }
    std::string class_name() const override { return "Spreadsheets"; }

private:
    // Compares names exactly, letter case included, and gives the index from 0, or -1 when there
    // is no such sheet. hasByName and getByName both depend on it, so they agree on what exists.
    int find(const std::string& name) {
        for (int i = 0; i < doc_->sheet_count(); ++i)
            if (doc_->sheet_name(i) == name) return i;
        return -1;
    }
    DocPtr doc_;
};

// ---------------------------------------------------------------------------------
// Page styles.

class PageStyle : public NodeObject<PageStyle> {
public:
    // A page style is known by its name alone, and each property access passes that name to the
    // document.
    PageStyle(DocPtr doc, std::string name) : doc_(std::move(doc)), name_(std::move(name)) {}
    static void describe(Members<PageStyle>& m) {
        m.method("getName", 1, [](PageStyle& o, Args&) { return o.name_; });
        m.property("Name", 2, [](PageStyle& o) { return o.name_; });
        // The fixed names in the table win over properties, so everything but Name and these
        // methods is looked up as a page style property.
        m.method("getPropertyValue", 3, [](PageStyle& o, Args& a) { return o.get_dynamic(o.exact(a[0].to_string())); }, 1);
        m.method("setPropertyValue", 4, [](PageStyle& o, Args& a) { o.put_dynamic(o.exact(a[0].to_string()), a[1]); }, 2);
    }
    std::string class_name() const override { return "PageStyle"; }

protected:
    std::string dynamic_property(std::string_view n) override { return doc_->property_name(Target::PageStyle, std::string(n)); }
    Variant get_dynamic(const std::string& n) override { return to_variant(doc_->page_style_property(name_, n)); }
    void put_dynamic(const std::string& n, const Variant& v) override { doc_->set_page_style_property(name_, n, to_value(v)); }

private:
    std::string exact(const std::string& n) {
        std::string e = dynamic_property(n);
        if (e.empty()) fail("Неизвестное свойство " + messages::quoted(n), "PageStyle");
        return e;
    }
    DocPtr doc_;
    std::string name_;
};

class StyleFamily : public NodeObject<StyleFamily> {
public:
    // The page styles as a collection, asked from the document anew on each call.
    explicit StyleFamily(DocPtr doc) : doc_(std::move(doc)) {}
    static void describe(Members<StyleFamily>& m) {
        m.method("getByIndex", 1, [](StyleFamily& o, Args& a) {
            auto names = o.doc_->page_styles();
            // The index refers to the order in which page_styles() lists the names, the same order
            // that getElementNames shows.
            int i = int_arg(a[0], "индекс");
            if (i < 0 || i >= static_cast<int>(names.size())) fail("Индекс вне диапазона", "StyleFamily");
            return Variant(make_object<PageStyle>(o.doc_, names[i]));
        }, 1);
        m.method("getByName", 2, [](StyleFamily& o, Args& a) {
            std::string n = a[0].to_string();
            // Checked here so that a wrong name fails at once, and not later when the first
            // property of the style is used.
            if (!o.has(n)) fail("Нет стиля " + messages::quoted(n), "StyleFamily");
            return Variant(make_object<PageStyle>(o.doc_, n));
        }, 1);
        m.method("hasByName", 3, [](StyleFamily& o, Args& a) { return o.has(a[0].to_string()); }, 1);
        m.method("getCount", 4, [](StyleFamily& o, Args&) { return static_cast<int>(o.doc_->page_styles().size()); });
        m.property("Count", 5, [](StyleFamily& o) { return static_cast<int>(o.doc_->page_styles().size()); });
        m.method("getElementNames", 6, [](StyleFamily& o, Args&) {
            std::vector<Variant> names;
            for (auto& n : o.doc_->page_styles()) names.push_back(Variant(n));
            return Variant(automation::Array(std::move(names)));
        });
    }
    std::string class_name() const override { return "StyleFamily"; }

private:
    bool has(const std::string& n) {
        for (auto& s : doc_->page_styles())
            if (s == n) return true;
        return false;
    }
    DocPtr doc_;
};

class StyleFamilies : public NodeObject<StyleFamilies> {
public:
    // Page styles are the one family offered. Its name is written out in getByName, hasByName and
    // getElementNames, and the count is fixed at 1; a second family would have to be added in all
    // of them and in getByIndex.
    explicit StyleFamilies(DocPtr doc) : doc_(std::move(doc)) {}
    static void describe(Members<StyleFamilies>& m) {
        m.method("getByName", 1, [](StyleFamilies& o, Args& a) {
            if (a[0].to_string() != "PageStyles")
                fail("Нет семейства стилей " + messages::quoted(a[0].to_string()), "StyleFamilies");
            return Variant(make_object<StyleFamily>(o.doc_));
        }, 1);
        m.method("hasByName", 2, [](StyleFamilies&, Args& a) { return a[0].to_string() == "PageStyles"; }, 1);
        m.method("getElementNames", 3, [](StyleFamilies&, Args&) {
            return Variant(automation::Array(std::vector<Variant>{Variant("PageStyles")}));
        });
        m.method("getByIndex", 4, [](StyleFamilies& o, Args& a) {
            if (int_arg(a[0], "индекс") != 0) fail("Индекс вне диапазона", "StyleFamilies");
            return Variant(make_object<StyleFamily>(o.doc_));
        }, 1);
        m.method("getCount", 5, [](StyleFamilies&, Args&) { return 1; });
        m.property("Count", 6, [](StyleFamilies&) { return 1; });
    }
    std::string class_name() const override { return "StyleFamilies"; }

private:
    DocPtr doc_;
};

// ---------------------------------------------------------------------------------
// The document's window.

class Window : public NodeObject<Window> {
public:
    // Visibility is kept in the document and not here, so separately created Window objects for
    // one document show the same state.
    explicit Window(DocPtr doc) : doc_(std::move(doc)) {}
    static void describe(Members<Window>& m) {
        m.method("setVisible", 1, [](Window& o, Args& a) { o.doc_->set_visible(a[0].to_bool()); }, 1);
        m.method("isVisible", 2, [](Window& o, Args&) { return o.doc_->visible(); });
        m.property("Visible", 3, [](Window& o) { return o.doc_->visible(); },
                   [](Window& o, const Variant& v) { o.doc_->set_visible(v.to_bool()); });
        // Accepted so that callers who set the focus can go on, but it does nothing.
        m.method("setFocus", 4, [](Window&, Args&) {});
    }
    std::string class_name() const override { return "Window"; }

private:
    DocPtr doc_;
};

class Controller;

class Frame : public NodeObject<Frame> {
public:
    // Container window and component window are both answered with the same kind of Window over
    // the document, so hiding either hides the document.
    explicit Frame(DocPtr doc) : doc_(std::move(doc)) {}
    static void describe(Members<Frame>& m) {
        m.method("getContainerWindow", 1, [](Frame& o, Args&) { return o.window(); });
        m.property("ContainerWindow", 2, [](Frame& o) { return o.window(); });
        m.method("getComponentWindow", 3, [](Frame& o, Args&) { return o.window(); });
        m.property("ComponentWindow", 4, [](Frame& o) { return o.window(); });
    }
    std::string class_name() const override { return "Frame"; }

private:
    Variant window() { return Variant(make_object<Window>(doc_)); }
    DocPtr doc_;
};

class Controller : public NodeObject<Controller> {
public:
    // A step on the usual UNO path from the document through its controller and frame to the
    // window; it has no state of its own.
    explicit Controller(DocPtr doc) : doc_(std::move(doc)) {}
    static void describe(Members<Controller>& m) {
        m.method("getFrame", 1, [](Controller& o, Args&) { return Variant(make_object<Frame>(o.doc_)); });
        m.property("Frame", 2, [](Controller& o) { return Variant(make_object<Frame>(o.doc_)); });
    }
    std::string class_name() const override { return "Controller"; }

private:
    DocPtr doc_;
};

// ---------------------------------------------------------------------------------
// The document.

class SpreadsheetDocument : public NodeObject<SpreadsheetDocument> {
public:
    // The root of the tree for one document. The objects it hands out share ownership of the
    // Document, so they stay usable as C++ objects even when the caller lets go of this one.
    explicit SpreadsheetDocument(DocPtr doc) : doc_(std::move(doc)) {}
    static void describe(Members<SpreadsheetDocument>& m) {
        m.method("getSheets", 1, [](SpreadsheetDocument& o, Args&) { return o.sheets(); });
        m.property("Sheets", 2, [](SpreadsheetDocument& o) { return o.sheets(); });
        m.method("getCurrentController", 3, [](SpreadsheetDocument& o, Args&) { return o.controller(); });
        m.property("CurrentController", 4, [](SpreadsheetDocument& o) { return o.controller(); });
        m.method("getStyleFamilies", 5, [](SpreadsheetDocument& o, Args&) { return o.styles(); });
        m.property("StyleFamilies", 6, [](SpreadsheetDocument& o) { return o.styles(); });
        // Printer settings travel as arrays of PropertyValue structures, converted on the way in
        // and out; the document itself works with NamedValues.
        m.method("getPrinter", 7, [](SpreadsheetDocument& o, Args&) { return to_property_array(o.doc_->printer()); });
        m.property("Printer", 8, [](SpreadsheetDocument& o) { return to_property_array(o.doc_->printer()); },
                   [](SpreadsheetDocument& o, const Variant& v) { o.doc_->set_printer(to_named_values(v)); });
        m.method("setPrinter", 9, [](SpreadsheetDocument& o, Args& a) { o.doc_->set_printer(to_named_values(a[0])); }, 1);
        m.method("print", 10, [](SpreadsheetDocument& o, Args& a) { o.doc_->print(to_named_values(a[0])); }, 1);
        m.method("storeToURL", 11, [](SpreadsheetDocument& o, Args& a) {
            o.doc_->store_to(a[0].to_string(), to_named_values(a[1]));
        }, 2);
        m.method("storeAsURL", 12, [](SpreadsheetDocument& o, Args& a) {
            o.doc_->store_as(a[0].to_string(), to_named_values(a[1]));
        }, 2);
        m.method("store", 13, [](SpreadsheetDocument& o, Args&) { o.doc_->store(); });
        m.method("getURL", 14, [](SpreadsheetDocument& o, Args&) { return o.doc_->url(); });
        m.property("URL", 15, [](SpreadsheetDocument& o) { return o.doc_->url(); });
        // A document without a URL has not been given a place to be stored, so an empty text means
        // no location.
        m.method("hasLocation", 16, [](SpreadsheetDocument& o, Args&) { return !o.doc_->url().empty(); });
        m.method("isModified", 17, [](SpreadsheetDocument& o, Args&) { return o.doc_->modified(); });
        m.method("setModified", 18, [](SpreadsheetDocument& o, Args& a) { o.doc_->set_modified(a[0].to_bool()); }, 1);
        // The one argument is required by the call but not read; close and dispose both end in
        // Document::close().
        m.method("close", 19, [](SpreadsheetDocument& o, Args&) { o.doc_->close(); }, 1);
        m.method("dispose", 20, [](SpreadsheetDocument& o, Args&) { o.doc_->close(); });
    }
    std::string class_name() const override { return "SpreadsheetDocument"; }

private:
    // A new object is made on each call, so two calls give different objects over the same
    // document. Nothing is lost by this, as the state lives in the document.
    Variant sheets() { return Variant(make_object<Sheets>(doc_)); }
    Variant controller() { return Variant(make_object<Controller>(doc_)); }
    Variant styles() { return Variant(make_object<StyleFamilies>(doc_)); }
    DocPtr doc_;
};

// ---------------------------------------------------------------------------------
// The service manager and what it creates.

class Desktop : public NodeObject<Desktop> {
public:
    // Held by reference, so the Office must outlive the desktop.
    explicit Desktop(Office& office) : office_(office) {}
    static void describe(Members<Desktop>& m) {
        m.method("loadComponentFromURL", 1, [](Desktop& o, Args& a) {
            // The load properties are the fourth argument, index 3. With three arguments value_or
            // supplies an Empty value, which to_named_values reads as no properties. The second
            // and third arguments are accepted but not used.
            DocPtr doc = o.office_.load(a[0].to_string(), to_named_values(a.value_or(3, Variant())));
            return Variant(make_object<SpreadsheetDocument>(doc));
        }, Arity(3, 4));
    }
    std::string class_name() const override { return "Desktop"; }

private:
    Office& office_;
};

class IdlClass : public NodeObject<IdlClass> {
public:
    // Stands for one structure type. CoreReflection makes it after checking the type, so
    // make_struct in createObject finds a definition.
    explicit IdlClass(std::string type) : type_(std::move(type)) {}
    static void describe(Members<IdlClass>& m) {
        // createObject(out value): the new structure goes into the argument.
        m.method("createObject", 1, [](IdlClass& o, Args& a) { a[0] = struct_variant(make_struct(o.type_)); }, 1);
        m.method("getName", 2, [](IdlClass& o, Args&) { return o.type_; });
        m.property("Name", 3, [](IdlClass& o) { return o.type_; });
    }
    std::string class_name() const override { return "IdlClass"; }

private:
    std::string type_;
};

class CoreReflection : public NodeObject<CoreReflection> {
public:
    static void describe(Members<CoreReflection>& m) {
        m.method("forName", 1, [](CoreReflection&, Args& a) {
            // The type name is matched in exact letter case, like all lookups in the structure
            // table.
            std::string type = a[0].to_string();
            // An unknown type gives no class, as UNO does.
            if (!known_struct(type)) return Variant(ObjectPtr());
            return Variant(make_object<IdlClass>(type));
        }, 1);
    }
    std::string class_name() const override { return "CoreReflection"; }
};

class ServiceManager : public NodeObject<ServiceManager> {
public:
    // The entry point for callers. It passes its Office reference on to each Desktop it creates,
    // so that Office must outlive both.
    explicit ServiceManager(Office& office) : office_(office) {}
    static void describe(Members<ServiceManager>& m) {
        m.method("createInstance", 1, [](ServiceManager& o, Args& a) {
            // Service names are compared exactly, and each call creates a new object.
            std::string name = a[0].to_string();
            if (name == "com.sun.star.frame.Desktop") return Variant(make_object<Desktop>(o.office_));
            if (name == "com.sun.star.reflection.CoreReflection") return Variant(make_object<CoreReflection>());
            return Variant(ObjectPtr());  // a service that is not offered: no object, as UNO answers
        }, 1);
        m.method("Bridge_GetStruct", 2, [](ServiceManager&, Args& a) {
            std::string type = a[0].to_string();
            // In contrast to forName, an unknown type is an error here and not an empty object.
            // Checking before make_struct lets the error carry the name of this object as its
            // source.
            if (!known_struct(type)) fail("Неизвестная структура " + messages::quoted(type), "ServiceManager");
            return struct_variant(make_struct(type));
        }, 1);
    }
    std::string class_name() const override { return "ServiceManager"; }

private:
    Office& office_;
};

}  // namespace

// The one function here visible to other files; the classes above are reached through the object
// it returns. The caller keeps ownership of the Office.
ObjectPtr make_service_manager(Office& office) { return make_object<ServiceManager>(office); }

}  // namespace office::objects
