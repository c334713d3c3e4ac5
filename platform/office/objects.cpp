/*
 * Converts between automation Variants and office Values in both directions, and hands out ids for
 * names that become known at run time. A Struct travels as a StructObject: to_variant wraps it,
 * to_value unwraps it, and a write to one of its fields goes through convert_field, which may call
 * to_value again. Named value lists are arrays of such objects, read and built with the same
 * pieces. Bad input leaves through fail as an automation Error. The name table is shared by all
 * callers under its own mutex; the conversions keep no state.
 */
#include "platform/office/objects.h"

#include <cmath>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/office/messages.h"
#include "platform/office/properties.h"

namespace office::objects {

using automation::Error;
namespace hr = automation::hr;

namespace {

// The name at position i has the id kFirstDynamicId + i, and ids maps it back. Entries are only
// ever added, so an id keeps its meaning while the program runs. The mutex guards both containers.
struct DynamicNames {
    std::mutex m;
    std::unordered_map<std::string, DispId> ids;
    std::deque<std::string> names;  // references stay valid as it grows
};

DynamicNames& dynamic_names() {
    static DynamicNames d;
    return d;
}

}  // namespace

// Gives the same id for the same spelling each time; names that differ in case get separate ids.
// The first new name gets kFirstDynamicId, the next one kFirstDynamicId + 1.
DispId dynamic_id(const std::string& exact_name) {
    auto& d = dynamic_names();
    std::lock_guard lock(d.m);
    auto it = d.ids.find(exact_name);
    if (it != d.ids.end()) return it->second;
    // Must be computed before the push, while the size is still the new name's position.
    DispId id = kFirstDynamicId + static_cast<DispId>(d.names.size());
    d.names.push_back(exact_name);
    d.ids[exact_name] = id;
    return id;
}

// The reference outlives the lock: names are neither removed nor changed, and a deque does not
// move its elements when it grows at the end. An unknown id gives a static empty string.
const std::string& dynamic_name(DispId id) {
    static const std::string none;
    auto& d = dynamic_names();
    std::lock_guard lock(d.m);
    std::size_t i = static_cast<std::size_t>(id - kFirstDynamicId);
    if (id < kFirstDynamicId || i >= d.names.size()) return none;
    return d.names[i];
}

// Null for a value that is no object, for an empty object reference and for an object that does
// not answer kNodeIid. The result is a plain pointer and o is released on return, so keep v while
// using it.
Node* node_of(const Variant& v) {
    if (!v.is_object()) return nullptr;
    ObjectPtr o = v.to_object();
    if (!o) return nullptr;
    return static_cast<Node*>(o->query_interface(kNodeIid));
}

void fail(const std::string& text, const std::string& source) { throw Error(hr::DISP_E_EXCEPTION, text, source); }

namespace {

// A member's own name is quoted; a word of ours ("индекс") is not.
[[noreturn]] void bad_value(const char* what) {
    // The high bit of the first byte tells the two apart: "индекс" starts with 0xD0 in UTF-8,
    // while an ASCII member name stays below 0x80.
    fail("Неверное значение: " + ((what[0] & 0x80) ? std::string(what) : messages::quoted(what)));
}

}  // namespace

int int_arg(const Variant& v, const char* what) {
    try {
        double d = v.to_double();
        // Refuses 2.5, NaN (unequal to itself) and anything beyond 2147483647 either way, so the
        // cast below is always defined. The bound is symmetric, which leaves out -2147483648.
        if (std::floor(d) != d || std::fabs(d) > 2147483647.0) bad_value(what);
        return static_cast<int>(d);
    } catch (const Error&) {
        // Lets through both the Error from bad_value above and one from the conversion itself,
        // with their texts unchanged.
        throw;
    } catch (const std::exception&) {
        bad_value(what);
    }
}

// --- structures --------------------------------------------------------------------

std::string StructObject::class_name() const {
    // Keeps what follows the last dot: "com.sun.star.beans.PropertyValue" gives "PropertyValue".
    auto dot = s_.type.rfind('.');
    return dot == std::string::npos ? s_.type : s_.type.substr(dot + 1);
}

std::string StructObject::dynamic_property(std::string_view any_case) { return struct_field_name(s_, any_case); }

// Looks the name up as given, so callers pass the spelling that dynamic_property returned. An
// absent field reads as an empty Variant.
Variant StructObject::get_dynamic(const std::string& name) {
    const Value* f = s_.field(name);
    return f ? to_variant(*f) : Variant();
}

namespace {

// Turns v into the type that the field is declared with; kind is a basic type word or else the
// name of a structure type.
Value convert_field(const std::string& kind, const Variant& v, const std::string& name) {
    if (kind == "any") return to_value(v);
    if (kind == "string") return Value(v.to_string());
    if (kind == "bool") return Value(v.to_bool());
    if (kind == "short" || kind == "long" || kind == "enum") {
        double d = v.to_double();
        // An enum is taken as its number too. 3.0 is stored as the integer 3, while 3.5 is refused
        // rather than rounded.
        if (std::floor(d) != d) fail("Поле " + messages::quoted(name) + " принимает только целые числа");
        return Value(static_cast<std::int64_t>(d));
    }
    // A structure field takes a structure; fields of the same name carry over
    // (a BorderLine into a BorderLine2).
    StructObject* so = native<StructObject>(v);
    if (!so) fail("Поле " + messages::quoted(name) + " принимает структуру " + messages::quoted(kind));
    Struct out = make_struct(kind);
    // Starts from a fresh structure of the declared type: a field the source lacks keeps its
    // initial value, and a source field unknown to that type is dropped.
    for (auto& [n, fv] : out.fields)
        if (const Value* src = so->value().field(n)) fv = *src;
    return Value(std::move(out));
}

}  // namespace

void StructObject::put_dynamic(const std::string& name, const Variant& v) {
    Value* f = s_.field(name);
    if (!f) return;
    *f = convert_field(struct_field_type(s_.type, name), v, name);
}

// --- values ------------------------------------------------------------------------

Value to_value(const Variant& v) {
    using automation::VarType;
    switch (v.type()) {
        case VarType::Empty:
        case VarType::Null:
            return Value();
        case VarType::Bool:
            return Value(v.to_bool());
        case VarType::Int32:
        case VarType::Int64:
            return Value(v.to_int64());
        case VarType::Double:
        case VarType::Currency:
            return Value(v.to_double());
        case VarType::Date:
            // A date goes on as its plain day number, so to_variant would return a number, not a
            // date.
            return Value(v.to_date().days);
        case VarType::String:
            return Value(v.to_string());
        case VarType::Object: {
            if (auto* s = native<StructObject>(v)) return Value(s->value());
            // An empty object reference counts as no value; any other object that is not a
            // structure is passed on as its string form.
            if (!v.to_object()) return Value();
            return to_value(v.converted(VarType::String));
        }
        case VarType::Array: {
            Value::Sequence seq;
            for (const auto& item : v.array().items()) seq.push_back(to_value(item));
            return Value(std::move(seq));
        }
        case VarType::Error:
            // An omitted argument arrives as an Error variant and means no value; other error
            // values fail below.
            if (v.is_missing()) return Value();
            break;
    }
    fail("Значение этого типа не передаётся: " + messages::quoted(automation::type_name(v.type())));
}

Variant to_variant(const Value& v) {
    if (v.empty()) return Variant();
    if (v.is_bool()) return Variant(v.as_bool());
    if (v.is_int()) {
        std::int64_t i = v.as_int();
        // Integers take the 32-bit type when they fit: 5 becomes Int32, 3000000000 stays 64-bit.
        if (i >= INT32_MIN && i <= INT32_MAX) return Variant(static_cast<std::int32_t>(i));
        return Variant(i);
    }
    if (v.is_double()) return Variant(v.as_double());
    if (v.is_string()) return Variant(v.as_string());
    if (v.is_struct()) return Variant(automation::make_object<StructObject>(v.as_struct()));
    std::vector<Variant> items;
    for (const auto& item : v.as_sequence()) items.push_back(to_variant(item));
    return Variant(automation::Array(std::move(items)));
}

// No argument, Null and Empty all give an empty list. One item of another type fails the whole
// call, so a partial list is never returned.
NamedValues to_named_values(const Variant& v) {
    NamedValues out;
    if (v.is_empty() || v.is_missing() || v.is_null()) return out;
    auto take = [&](const Variant& item) {
        StructObject* s = native<StructObject>(item);
        if (!s || (s->value().type != "com.sun.star.beans.PropertyValue" && s->value().type != "com.sun.star.beans.NamedValue"))
            fail("Ожидается массив структур \"com.sun.star.beans.PropertyValue\"");
        const Value* name = s->value().field("Name");
        const Value* value = s->value().field("Value");
        out.push_back({name ? name->as_string() : std::string(), value ? *value : Value()});
    };
    if (v.is_array()) {
        for (const auto& item : v.array().items()) take(item);
    } else {
        take(v);  // a single structure stands for an array of one
    }
    return out;
}

// The reverse of to_named_values, keeping the order; fields other than Name and Value stay as
// make_struct sets them.
Variant to_property_array(const NamedValues& values) {
    std::vector<Variant> items;
    for (const auto& nv : values) {
        Struct s = make_struct("com.sun.star.beans.PropertyValue");
        *s.field("Name") = nv.name;
        *s.field("Value") = nv.value;
        items.push_back(Variant(automation::make_object<StructObject>(std::move(s))));
    }
    return Variant(automation::Array(std::move(items)));
}

}  // namespace office::objects
