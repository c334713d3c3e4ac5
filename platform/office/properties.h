#pragma once
// The UNO structures that callers build by name, and the properties that
// the document in memory keeps (LibreOffice itself knows many more).

#include <string>
#include <string_view>
#include <vector>

#include "platform/office/document.h"

namespace office {

// A new structure of the type with every field at its UNO default
// (numbers 0, texts empty, nested structures made the same way).
// Throws office::Error for a type this layer does not know.
Struct make_struct(std::string_view type);
bool known_struct(std::string_view type);
// The exact field name for a name in any case, or "".
std::string struct_field_name(const Struct& s, std::string_view any_case);
// A field's kind: "string", "bool", "short", "long", "enum", "any" or a
// structure type; "any" for what this layer does not know.
std::string struct_field_type(std::string_view type, std::string_view field);

struct PropertyInfo {
    Target target;
    const char* name;
    Value initial;  // the value of a new document
};

// Properties the document in memory supports, by target.
const std::vector<PropertyInfo>& memory_properties();
const PropertyInfo* find_property(Target t, std::string_view any_case);

// Border properties interact (a table border sets the cells' edges), so
// their order of application matters; other properties are independent.
bool is_border_property(std::string_view name);

// UNO constants the dialects use.
namespace uno_const {
constexpr double weight_normal = 100.0, weight_bold = 150.0;  // awt::FontWeight
constexpr int slant_none = 0, slant_oblique = 1, slant_italic = 2;  // awt::FontSlant
constexpr int underline_none = 0, underline_single = 1, underline_double = 2;  // awt::FontUnderline
// table::CellHoriJustify
constexpr int hori_standard = 0, hori_left = 1, hori_center = 2, hori_right = 3, hori_block = 4, hori_repeat = 5;
// table::CellVertJustify2
constexpr int vert_standard = 0, vert_top = 1, vert_center = 2, vert_bottom = 3, vert_block = 4;
// table::BorderLineStyle
constexpr int line_solid = 0, line_dotted = 1, line_dashed = 2, line_double = 3, line_dash_dot = 16,
              line_dash_dot_dot = 17, line_none = 0x7FFF;
}  // namespace uno_const

}  // namespace office
