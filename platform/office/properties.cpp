/*
 * Describes UNO structures and the properties of cells, columns, rows and page styles as constant
 * tables, and answers questions about them. make_struct looks a type up in the structure table and
 * fills in default values, calling itself through field_default when a field is a structure too.
 * The property table is built on first use and takes its border values from make_struct, so the
 * structure table is set up along the way. Lookups scan the tables in order and may hand out
 * pointers into them, which stay valid because nothing changes the vectors once they are built.
 */
#include "platform/office/properties.h"

#include <algorithm>
#include <cctype>

#include "platform/office/messages.h"

namespace office {

namespace {

// Compares byte by byte without regard to letter case, which is enough for the Latin names in the
// tables. The sizes are compared first because std::equal with three iterators reads as many
// characters of b as a has. The casts keep a negative char out of std::tolower, where it would be
// undefined behaviour.
bool iequal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// One field of a structure. The type text is either a basic kind or the full name of another entry
// in the table.
struct FieldDef {
    const char* name;
    const char* type;  // "short", "long", "string", "bool", "any", "enum", or a structure type
};

struct StructDef {
    const char* type;
    std::vector<FieldDef> fields;
};

// A nested type needs its own entry here, or make_struct throws while building the outer one. No
// entry may contain itself, directly or through others, since make_struct would then never end.
// The place of an entry in the list does not matter, because nested types are looked up when a
// structure is made.
const std::vector<StructDef>& struct_defs() {
    static const std::vector<StructDef> defs = {
        {"com.sun.star.beans.PropertyValue", {{"Name", "string"}, {"Handle", "long"}, {"Value", "any"}, {"State", "enum"}}},
        {"com.sun.star.beans.NamedValue", {{"Name", "string"}, {"Value", "any"}}},
        {"com.sun.star.table.BorderLine",
         {{"Color", "long"}, {"InnerLineWidth", "short"}, {"OuterLineWidth", "short"}, {"LineDistance", "short"}}},
        {"com.sun.star.table.BorderLine2",
         {{"Color", "long"},
          {"InnerLineWidth", "short"},
          {"OuterLineWidth", "short"},
          {"LineDistance", "short"},
          {"LineStyle", "short"},
          {"LineWidth", "long"}}},
        {"com.sun.star.table.TableBorder",
         {{"TopLine", "com.sun.star.table.BorderLine"},
          {"IsTopLineValid", "bool"},
          {"BottomLine", "com.sun.star.table.BorderLine"},
          {"IsBottomLineValid", "bool"},
          {"LeftLine", "com.sun.star.table.BorderLine"},
          {"IsLeftLineValid", "bool"},
          {"RightLine", "com.sun.star.table.BorderLine"},
          {"IsRightLineValid", "bool"},
          {"HorizontalLine", "com.sun.star.table.BorderLine"},
          {"IsHorizontalLineValid", "bool"},
          {"VerticalLine", "com.sun.star.table.BorderLine"},
          {"IsVerticalLineValid", "bool"},
          {"Distance", "short"},
          {"IsDistanceValid", "bool"}}},
        {"com.sun.star.table.TableBorder2",
         {{"TopLine", "com.sun.star.table.BorderLine2"},
          {"IsTopLineValid", "bool"},
          {"BottomLine", "com.sun.star.table.BorderLine2"},
          {"IsBottomLineValid", "bool"},
          {"LeftLine", "com.sun.star.table.BorderLine2"},
          {"IsLeftLineValid", "bool"},
          {"RightLine", "com.sun.star.table.BorderLine2"},
          {"IsRightLineValid", "bool"},
          {"HorizontalLine", "com.sun.star.table.BorderLine2"},
          {"IsHorizontalLineValid", "bool"},
          {"VerticalLine", "com.sun.star.table.BorderLine2"},
          {"IsVerticalLineValid", "bool"},
          {"Distance", "short"},
          {"IsDistanceValid", "bool"}}},
        {"com.sun.star.table.CellRangeAddress",
         {{"Sheet", "short"}, {"StartColumn", "long"}, {"StartRow", "long"}, {"EndColumn", "long"}, {"EndRow", "long"}}},
        {"com.sun.star.table.CellAddress", {{"Sheet", "short"}, {"Column", "long"}, {"Row", "long"}}},
        {"com.sun.star.awt.Size", {{"Width", "long"}, {"Height", "long"}}},
        {"com.sun.star.awt.Point", {{"X", "long"}, {"Y", "long"}}},
    };
    return defs;
}

// The type must match exactly, letter case included; an unknown type gives nullptr.
const StructDef* find_def(std::string_view type) {
    for (const auto& d : struct_defs())
        if (d.type == type) return &d;
    return nullptr;
}

// A type that is none of the basic kinds is taken as a structure name, so a misspelt kind in the
// table ends as the unknown structure error of make_struct. For TableBorder, TopLine becomes a
// whole BorderLine with its four numbers at 0, and IsTopLineValid becomes false.
Value field_default(std::string_view type) {
    if (type == "string") return std::string();
    if (type == "bool") return false;
    if (type == "any") return Value();
    if (type == "short" || type == "long" || type == "enum") return std::int64_t{0};
    return make_struct(type);
}

// The field pointer is used unchecked because the BorderLine2 entry has OuterLineWidth; renaming
// it there would break this line.
Struct line(int width) {
    Struct s = make_struct("com.sun.star.table.BorderLine2");
    s.field("OuterLineWidth")->v = std::int64_t{width};
    return s;
}

}  // namespace

Struct make_struct(std::string_view type) {
    const StructDef* d = find_def(type);
    if (!d) throw Error(messages::unknown_struct(std::string(type)));
    Struct s{d->type, {}};
    // The result has all fields of its definition, in table order, so code that makes a structure
    // may dereference field() for any name listed there.
    for (const auto& f : d->fields) s.fields.emplace_back(f.name, field_default(f.type));
    return s;
}

bool known_struct(std::string_view type) { return find_def(type) != nullptr; }

// Searches the structure's own fields and not the table, so it also works for a structure whose
// type the table does not have.
std::string struct_field_name(const Struct& s, std::string_view any_case) {
    for (const auto& [n, v] : s.fields)
        if (iequal(n, any_case)) return n;
    return {};
}

// Here the field name must be exact, so a name in a caller's spelling has to go through
// struct_field_name first.
std::string struct_field_type(std::string_view type, std::string_view field) {
    if (const StructDef* d = find_def(type))
        for (const auto& f : d->fields)
            if (f.name == field) return f.type;
    return "any";
}

const std::vector<PropertyInfo>& memory_properties() {
    using T = Target;
    // A name may stand under several targets with different values: Width is 2258 for a column and
    // 21000 for a page style. The type written here is the type of the initial value, so
    // CharHeight and CharWeight are floating-point while colours and enum values are 64-bit whole
    // numbers.
    static const std::vector<PropertyInfo> props = {
        {T::Cells, "CellBackColor", std::int64_t{-1}},
        {T::Cells, "IsCellBackgroundTransparent", true},
        {T::Cells, "CharColor", std::int64_t{-1}},
        {T::Cells, "CharFontName", "Liberation Sans"},
        {T::Cells, "CharHeight", 10.0},
        {T::Cells, "CharWeight", uno_const::weight_normal},
        {T::Cells, "CharPosture", std::int64_t{0}},
        {T::Cells, "CharUnderline", std::int64_t{0}},
        {T::Cells, "CharStrikeout", std::int64_t{0}},
        {T::Cells, "CharShadowed", false},
        {T::Cells, "CharContoured", false},
        {T::Cells, "CharCrossedOut", false},
        {T::Cells, "HoriJustify", std::int64_t{0}},
        {T::Cells, "VertJustify", std::int64_t{0}},
        {T::Cells, "IsTextWrapped", false},
        {T::Cells, "ShrinkToFit", false},
        {T::Cells, "NumberFormat", std::int64_t{0}},
        {T::Cells, "RotateAngle", std::int64_t{0}},
        {T::Cells, "ParaIndent", std::int64_t{0}},
        {T::Cells, "CellStyle", "Default"},
        {T::Cells, "TopBorder", line(0)},
        {T::Cells, "BottomBorder", line(0)},
        {T::Cells, "LeftBorder", line(0)},
        {T::Cells, "RightBorder", line(0)},
        {T::Cells, "TopBorder2", line(0)},
        {T::Cells, "BottomBorder2", line(0)},
        {T::Cells, "LeftBorder2", line(0)},
        {T::Cells, "RightBorder2", line(0)},
        {T::Cells, "DiagonalTLBR", line(0)},
        {T::Cells, "DiagonalBLTR", line(0)},
        {T::Cells, "DiagonalTLBR2", line(0)},
        {T::Cells, "DiagonalBLTR2", line(0)},
        {T::Cells, "TableBorder", Value()},
        {T::Cells, "TableBorder2", Value()},
        {T::Column, "Width", std::int64_t{2258}},
        {T::Column, "OptimalWidth", false},
        {T::Column, "IsVisible", true},
        {T::Column, "IsStartOfNewPage", false},
        {T::Row, "Height", std::int64_t{452}},
        {T::Row, "OptimalHeight", true},
        {T::Row, "IsVisible", true},
        {T::Row, "IsStartOfNewPage", false},
        {T::PageStyle, "PageScale", std::int64_t{100}},
        {T::PageStyle, "ScaleToPages", std::int64_t{0}},
        {T::PageStyle, "ScaleToPagesX", std::int64_t{0}},
        {T::PageStyle, "ScaleToPagesY", std::int64_t{0}},
        {T::PageStyle, "IsLandscape", false},
        {T::PageStyle, "Width", std::int64_t{21000}},
        {T::PageStyle, "Height", std::int64_t{29700}},
        {T::PageStyle, "LeftMargin", std::int64_t{2000}},
        {T::PageStyle, "RightMargin", std::int64_t{2000}},
        {T::PageStyle, "TopMargin", std::int64_t{2000}},
        {T::PageStyle, "BottomMargin", std::int64_t{2000}},
        {T::PageStyle, "HeaderIsOn", true},
        {T::PageStyle, "FooterIsOn", true},
        {T::PageStyle, "CenterHorizontally", false},
        {T::PageStyle, "CenterVertically", false},
        {T::PageStyle, "PrintGrid", false},
    };
    return props;
}

// Both target and name must match, since names such as Height belong to rows and to page styles.
// The pointer leads into the static table and must not be freed; nullptr means that the target has
// no such property.
const PropertyInfo* find_property(Target t, std::string_view any_case) {
    for (const auto& p : memory_properties())
        if (p.target == t && iequal(p.name, any_case)) return &p;
    return nullptr;
}

// Looks for the word in exact letter case anywhere in the name: TopBorder, LeftBorder2 and
// TableBorder match, DiagonalTLBR does not. Pass the exact name from the table, not a caller's
// spelling.
bool is_border_property(std::string_view name) { return name.find("Border") != std::string_view::npos; }

}  // namespace office
