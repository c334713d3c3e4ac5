/*
 * Gives the variant inside a Value its reading, comparing and printing rules. The scalar readers
 * try the alternatives that convert and otherwise return a neutral value, while a struct has no
 * neutral form, so as_struct throws. Comparison and printing recurse through struct fields and
 * sequence elements, so nested values follow the same rules at every depth.
 */
#include "platform/office/value.h"

#include <cmath>
#include <cstdio>

#include "platform/office/document.h"
#include "platform/office/messages.h"

namespace office {

// The pointer leads into the fields vector, so adding or removing fields can invalidate it. With
// duplicate names the first entry wins.
Value* Struct::field(const std::string& name) {
    for (auto& [n, v] : fields)
        if (n == name) return &v;
    return nullptr;
}

const Value* Struct::field(const std::string& name) const {
    for (const auto& [n, v] : fields)
        if (n == name) return &v;
    return nullptr;
}

std::int64_t Value::as_int() const {
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
    // Rounds to nearest with halves away from zero: 2.5 gives 3 and -2.5 gives -3, where a plain
    // cast would give 2 and -2.
    if (auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(std::llround(*d));
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    return 0;
}

double Value::as_double() const {
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
    return 0.0;
}

bool Value::as_bool() const {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i != 0;
    // Tests the unrounded number, so 0.4 is true here although as_int gives 0.
    if (auto* d = std::get_if<double>(&v)) return *d != 0.0;
    return false;
}

const std::string& Value::as_string() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return none;
}

const Struct& Value::as_struct() const {
    if (auto* s = std::get_if<Struct>(&v)) return *s;
    throw Error(messages::expected("структура", *this));
}

Struct& Value::as_struct() {
    if (auto* s = std::get_if<Struct>(&v)) return *s;
    throw Error(messages::expected("структура", *this));
}

const Value::Sequence& Value::as_sequence() const {
    static const Sequence none;
    if (auto* s = std::get_if<Sequence>(&v)) return *s;
    return none;
}

bool operator==(const Value& a, const Value& b) {
    // Kinds must match before contents count: integer 1 differs from double 1.0 and from true.
    if (a.v.index() != b.v.index()) return false;
    // Structs are compared by parts here: the variant's own comparison would convert each Struct
    // back to a Value and call this operator without end. Field order matters.
    if (auto* s = std::get_if<Struct>(&a.v)) {
        const auto& t = std::get<Struct>(b.v);
        return s->type == t.type && s->fields == t.fields;
    }
    return a.v == b.v;
}

const Value* find(const NamedValues& values, const std::string& name) {
    for (const auto& nv : values)
        if (nv.name == name) return &nv.value;
    return nullptr;
}

static std::string short_type(const std::string& type) {
    auto dot = type.rfind('.');
    return dot == std::string::npos ? type : type.substr(dot + 1);
}

std::string to_string(const Value& v) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "Empty"; }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.15g", d);
            std::string s = buf;
            // Keeps whole doubles distinct from integers: 2.0 prints as "2" and becomes "2.0". An
            // exponent, "inf" or "nan" already contains one of these characters and stays as it
            // is.
            if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
            return s;
        }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(const Struct& s) const {
            std::string out = short_type(s.type) + "{";
            bool first = true;
            for (const auto& [n, f] : s.fields) {
                if (!first) out += ",";
                first = false;
                out += n + "=" + to_string(f);
            }
            return out + "}";
        }
        std::string operator()(const Value::Sequence& seq) const {
            std::string out = "[";
            for (std::size_t i = 0; i < seq.size(); ++i) {
                if (i) out += ", ";
                out += to_string(seq[i]);
            }
            return out + "]";
        }
    };
    return std::visit(Visitor{}, v.v);
}

}  // namespace office
