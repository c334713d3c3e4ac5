/*
 * Translates between the office layer's Value and UNO's Any in both directions. Conversion towards
 * UNO is driven either by a wanted type, which checks ranges and kinds and throws Error on a
 * misfit, or by the value's own kind when no type is known. Structures and arrays are built and
 * read through the reflection service, since their types are known only by name at run time, and
 * each nested part goes back through the same conversions. Property lists are converted entry by
 * entry on top of that. The reflection reference is the only state, and no method changes it, so
 * calls need no particular order.
 */
#include "platform/office/uno/convert.h"

#include <com/sun/star/reflection/XIdlArray.hpp>
#include <com/sun/star/reflection/XIdlClass.hpp>
#include <com/sun/star/reflection/XIdlField2.hpp>
#include <com/sun/star/uno/TypeClass.hpp>

#include <cmath>
#include <limits>

#include "platform/office/document.h"
#include "platform/office/messages.h"

namespace office::uno_module {

using namespace css::uno;
using css::reflection::XIdlArray;
using css::reflection::XIdlClass;
using css::reflection::XIdlField;
using css::reflection::XIdlField2;
using rtl::OUString;

// The length is passed along instead of relying on a terminator, so a NUL inside the text does not
// cut it short; utf8() does the same on the way back.
OUString ustr(const std::string& s) {
    return OUString(s.data(), static_cast<sal_Int32>(s.size()), RTL_TEXTENCODING_UTF8);
}

std::string utf8(const OUString& s) {
    rtl::OString o = rtl::OUStringToOString(s, RTL_TEXTENCODING_UTF8);
    return std::string(o.getStr(), o.getLength());
}

namespace {

std::string of_type(const char* kind, const Type& target) {
    return std::string(kind) + " типа " + messages::quoted(utf8(target.getTypeName()));
}

// Booleans pass as numbers here, so a flag can be given where UNO wants an integer, a
// floating-point number or an enum.
void check_number(const Value& v, const Type& target) {
    if (!v.is_number() && !v.is_bool()) throw Error(messages::expected(of_type("число", target), v));
}

[[noreturn]] void out_of_range(const Value& v, const Type& target) {
    throw Error(messages::described(v) + " вне допустимого диапазона типа " +
                messages::quoted(utf8(target.getTypeName())));
}

template <typename T>
Any integral(const Value& v, const Type& target) {
    check_number(v, target);
    double d = v.as_double();
    // NaN needs its own test because both comparisons are false for it. The range is checked
    // before the cast, which would otherwise change the number silently: 300 for sal_Int8 exceeds
    // 127 and throws, as does -1 for sal_uInt32, whose minimum is 0.
    if (std::isnan(d) || d < static_cast<double>(std::numeric_limits<T>::min()) ||
        d > static_cast<double>(std::numeric_limits<T>::max()))
        out_of_range(v, target);
    // T decides which UNO type the Any carries, so sal_Int16 gives a short and not a long.
    return Any(static_cast<T>(v.as_int()));
}

}  // namespace

// Starts from a default object of the named type and overwrites the fields that `v` supplies. The
// loop runs over the type's fields, so a name in `v` that the type does not have is ignored.
// Callers make sure that `v` holds a structure.
Any Converter::make_struct(const Value& v, const OUString& type) const {
    Reference<XIdlClass> cls = reflection_->forName(type);
    if (!cls.is()) throw Error(messages::unknown_struct(utf8(type)));
    Any obj;
    cls->createObject(obj);
    const Struct& s = v.as_struct();
    const Sequence<Reference<XIdlField>> fields = cls->getFields();
    for (const auto& f : fields) {
        // XIdlField2 is needed for its set(), which takes the object by reference: the structure
        // lives by value inside `obj`, and the change has to land there.
        Reference<XIdlField2> f2(f, UNO_QUERY_THROW);
        const Value* fv = s.field(utf8(f2->getName()));
        if (!fv) continue;  // a field the given structure lacks keeps its default
        Reference<XIdlClass> ft = f2->getType();
        // The field's declared type steers the conversion: 5 for a short field is stored as a
        // short, where the untargeted overload would make it a long.
        Type t(ft->getTypeClass(), ft->getName());
        f2->set(obj, to_any(*fv, t));
    }
    return obj;
}

Any Converter::to_any(const Value& v, const Type& target) const {
    switch (target.getTypeClass()) {
        case TypeClass_VOID:
            return Any();
        case TypeClass_ANY:
            return to_any(v);
        case TypeClass_BOOLEAN:
            if (!v.is_bool() && !v.is_number()) throw Error(messages::expected("логическое значение", v));
            return Any(v.as_bool());
        case TypeClass_BYTE:
            return integral<sal_Int8>(v, target);
        case TypeClass_SHORT:
            return integral<sal_Int16>(v, target);
        case TypeClass_UNSIGNED_SHORT: {
            // Any has no constructor for this type (it would mean a character).
            auto n = integral<sal_Int32>(v, target).get<sal_Int32>();
            // Going through 32 bits keeps a bad number visible until this test: 70000 fits
            // sal_Int32 and is refused here, while a bare cast to 16 bits would turn it into 4464.
            if (n < 0 || n > 0xFFFF) out_of_range(v, target);
            sal_uInt16 u = static_cast<sal_uInt16>(n);
            return Any(&u, target);
        }
        case TypeClass_LONG:
            return integral<sal_Int32>(v, target);
        case TypeClass_UNSIGNED_LONG:
            return integral<sal_uInt32>(v, target);
        case TypeClass_HYPER:
            return integral<sal_Int64>(v, target);
        case TypeClass_UNSIGNED_HYPER:
            return integral<sal_uInt64>(v, target);
        case TypeClass_FLOAT:
            check_number(v, target);
            return Any(static_cast<float>(v.as_double()));
        case TypeClass_DOUBLE:
            check_number(v, target);
            return Any(v.as_double());
        case TypeClass_STRING:
            if (!v.is_string()) throw Error(messages::expected("текст", v));
            return Any(ustr(v.as_string()));
        case TypeClass_ENUM: {
            check_number(v, target);
            sal_Int32 n = static_cast<sal_Int32>(v.as_int());
            // UNO keeps an enum as a 32-bit integer; passing the address together with `target`
            // makes the Any carry the enum type instead of a plain long.
            return Any(&n, target);
        }
        case TypeClass_STRUCT:
            if (!v.is_struct()) throw Error(messages::expected(of_type("структура", target), v));
            // The target's type name is used, not the one stored in the value.
            return make_struct(v, target.getTypeName());
        case TypeClass_SEQUENCE: {
            if (!v.is_sequence()) throw Error(messages::expected("массив", v));
            Reference<XIdlClass> cls = reflection_->forName(target.getTypeName());
            if (!cls.is()) throw Error("неизвестный тип " + messages::quoted(utf8(target.getTypeName())));
            Reference<XIdlClass> elem = cls->getComponentType();
            Type et(elem->getTypeClass(), elem->getName());
            Any seq;
            cls->createObject(seq);
            Reference<XIdlArray> arr = cls->getArray();
            const auto& items = v.as_sequence();
            // The new sequence is empty, and set() writes only to existing positions, so it is
            // sized first. Items are converted to the element type one by one, and a single misfit
            // throws away the whole array.
            arr->realloc(seq, static_cast<sal_Int32>(items.size()));
            for (std::size_t i = 0; i < items.size(); ++i) arr->set(seq, static_cast<sal_Int32>(i), to_any(items[i], et));
            return seq;
        }
        // Some kinds go one way only: from_any() turns a type into text and an exception into a
        // structure, but neither can be a target here.
        default:
            throw Error("значение нельзя передать как " + messages::quoted(utf8(target.getTypeName())));
    }
}

Any Converter::to_any(const Value& v) const {
    if (v.empty()) return Any();
    if (v.is_bool()) return Any(v.as_bool());
    if (v.is_int()) {
        std::int64_t i = v.as_int();
        // The smallest fitting type is chosen: 2147483647 goes out as a long, 2147483648 as a
        // hyper.
        if (i >= std::numeric_limits<sal_Int32>::min() && i <= std::numeric_limits<sal_Int32>::max())
            return Any(static_cast<sal_Int32>(i));
        return Any(static_cast<sal_Int64>(i));
    }
    if (v.is_double()) return Any(v.as_double());
    if (v.is_string()) return Any(ustr(v.as_string()));
    if (v.is_struct()) return make_struct(v, ustr(v.as_struct().type));
    // What remains is an array, sent as a sequence of any even if its items are all alike. A call
    // that wants, say, a sequence of long needs the overload with a target.
    Sequence<Any> seq(static_cast<sal_Int32>(v.as_sequence().size()));
    for (std::size_t i = 0; i < v.as_sequence().size(); ++i) seq.getArray()[i] = to_any(v.as_sequence()[i]);
    return Any(seq);
}

Value Converter::from_any(const Any& a) const {
    // The type class tells how the bytes behind getValue() are laid out, so each cast must match
    // its case. Integers of every width become 64-bit, and the original width is not kept.
    switch (a.getValueTypeClass()) {
        case TypeClass_VOID:
            return Value();
        case TypeClass_BOOLEAN:
            return Value(*static_cast<const sal_Bool*>(a.getValue()) != 0);
        case TypeClass_BYTE:
            return Value(std::int64_t{*static_cast<const sal_Int8*>(a.getValue())});
        case TypeClass_SHORT:
            return Value(std::int64_t{*static_cast<const sal_Int16*>(a.getValue())});
        case TypeClass_UNSIGNED_SHORT:
            return Value(std::int64_t{*static_cast<const sal_uInt16*>(a.getValue())});
        case TypeClass_LONG:
        // An enum comes back as its number; the member's name is not looked up.
        case TypeClass_ENUM:
            return Value(std::int64_t{*static_cast<const sal_Int32*>(a.getValue())});
        case TypeClass_UNSIGNED_LONG:
            return Value(std::int64_t{*static_cast<const sal_uInt32*>(a.getValue())});
        case TypeClass_HYPER:
            return Value(std::int64_t{*static_cast<const sal_Int64*>(a.getValue())});
        case TypeClass_UNSIGNED_HYPER:
            return Value(static_cast<std::int64_t>(*static_cast<const sal_uInt64*>(a.getValue())));
        case TypeClass_FLOAT:
            return Value(static_cast<double>(*static_cast<const float*>(a.getValue())));
        case TypeClass_DOUBLE:
            return Value(*static_cast<const double*>(a.getValue()));
        case TypeClass_STRING:
            return Value(utf8(*static_cast<const OUString*>(a.getValue())));
        case TypeClass_TYPE:
            return Value(utf8(static_cast<const Type*>(a.getValue())->getTypeName()));
        case TypeClass_STRUCT:
        case TypeClass_EXCEPTION: {
            Reference<XIdlClass> cls = reflection_->forName(a.getValueTypeName());
            Struct s{utf8(a.getValueTypeName()), {}};
            // A type that reflection does not know gives a structure with its name and no fields
            // rather than an error; the array case below likewise gives an empty array.
            if (cls.is()) {
                const Sequence<Reference<XIdlField>> fields = cls->getFields();
                for (const auto& f : fields) {
                    Reference<XIdlField2> f2(f, UNO_QUERY_THROW);
                    s.fields.emplace_back(utf8(f2->getName()), from_any(f2->get(a)));
                }
            }
            return Value(std::move(s));
        }
        case TypeClass_SEQUENCE: {
            Reference<XIdlClass> cls = reflection_->forName(a.getValueTypeName());
            Value::Sequence out;
            if (cls.is()) {
                Reference<XIdlArray> arr = cls->getArray();
                sal_Int32 n = arr->getLen(a);
                for (sal_Int32 i = 0; i < n; ++i) out.push_back(from_any(arr->get(a, i)));
            }
            return Value(std::move(out));
        }
        default:
            return Value();  // interfaces and the like have no value form here
    }
}

Sequence<css::beans::PropertyValue> Converter::to_props(const NamedValues& values,
                                                        const std::vector<std::pair<std::string, Type>>& typed) const {
    Sequence<css::beans::PropertyValue> out(static_cast<sal_Int32>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto& p = out.getArray()[i];
        p.Name = ustr(values[i].name);
        const Type* t = nullptr;
        // Names are compared exactly, and the search does not stop at a match, so the last of
        // several entries for one name counts.
        for (const auto& [n, ty] : typed)
            if (n == values[i].name) t = &ty;
        p.Value = t ? to_any(values[i].value, *t) : to_any(values[i].value);
    }
    return out;
}

// Order and repeated names are kept; of each property only the name and value survive, not its
// handle or state.
NamedValues Converter::from_props(const Sequence<css::beans::PropertyValue>& props) const {
    NamedValues out;
    for (const auto& p : props) out.push_back({utf8(p.Name), from_any(p.Value)});
    return out;
}

}  // namespace office::uno_module
