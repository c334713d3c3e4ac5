#pragma once
// Values that pass between the spreadsheet layer and the office program:
// the UNO value kinds the callers need (enums travel as integers, as
// automation clients see them), structures by value and sequences.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace office {

struct Value;

// A UNO structure by its full type name ("com.sun.star.table.BorderLine")
// and its fields in declaration order.
struct Struct {
    std::string type;
    std::vector<std::pair<std::string, Value>> fields;

    Value* field(const std::string& name);
    const Value* field(const std::string& name) const;
};

struct Value {
    using Sequence = std::vector<Value>;
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Struct, Sequence> v;

    Value() = default;
    Value(bool b) : v(b) {}
    Value(int i) : v(std::int64_t{i}) {}
    Value(std::int64_t i) : v(i) {}
    Value(double d) : v(d) {}
    Value(const char* s) : v(std::string(s)) {}
    Value(std::string s) : v(std::move(s)) {}
    Value(Struct s) : v(std::move(s)) {}
    Value(Sequence s) : v(std::move(s)) {}

    bool empty() const { return std::holds_alternative<std::monostate>(v); }
    bool is_bool() const { return std::holds_alternative<bool>(v); }
    bool is_int() const { return std::holds_alternative<std::int64_t>(v); }
    bool is_double() const { return std::holds_alternative<double>(v); }
    bool is_number() const { return is_int() || is_double(); }
    bool is_string() const { return std::holds_alternative<std::string>(v); }
    bool is_struct() const { return std::holds_alternative<Struct>(v); }
    bool is_sequence() const { return std::holds_alternative<Sequence>(v); }

    // Numeric views accept bool and both number kinds; anything else is 0.
    std::int64_t as_int() const;
    double as_double() const;
    bool as_bool() const;
    const std::string& as_string() const;  // empty string for non-strings
    const Struct& as_struct() const;        // throws office::Error for non-structs
    Struct& as_struct();
    const Sequence& as_sequence() const;    // empty for non-sequences

    friend bool operator==(const Value& a, const Value& b);
};

struct NamedValue {
    std::string name;
    Value value;
    friend bool operator==(const NamedValue&, const NamedValue&) = default;
};
using NamedValues = std::vector<NamedValue>;

// The value of the first entry called `name` (exact match), or nullptr.
const Value* find(const NamedValues& values, const std::string& name);

// Debug form used in journals: 12, 1.5, "text", true,
// BorderLine{Color=1,...}, [a, b].
std::string to_string(const Value& v);

}  // namespace office
