#pragma once
// Conversions between the office layer's values and UNO's.

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/reflection/XIdlReflection.hpp>
#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Sequence.hxx>
#include <rtl/ustring.hxx>

#include <string>

#include "platform/office/value.h"

namespace office::uno_module {

namespace css = ::com::sun::star;

rtl::OUString ustr(const std::string& utf8);
std::string utf8(const rtl::OUString& s);

class Converter {
public:
    explicit Converter(css::uno::Reference<css::reflection::XIdlReflection> reflection)
        : reflection_(std::move(reflection)) {}

    // To the given UNO type; throws office::Error when the value does not fit.
    css::uno::Any to_any(const Value& v, const css::uno::Type& target) const;
    // To the value's own UNO type (for targets of type any).
    css::uno::Any to_any(const Value& v) const;
    Value from_any(const css::uno::Any& a) const;

    // Options and descriptions as property values; `typed` lists names whose
    // values must have a particular type (enums, structures).
    css::uno::Sequence<css::beans::PropertyValue> to_props(
        const NamedValues& values, const std::vector<std::pair<std::string, css::uno::Type>>& typed = {}) const;
    NamedValues from_props(const css::uno::Sequence<css::beans::PropertyValue>& props) const;

private:
    css::uno::Any make_struct(const Value& v, const rtl::OUString& type) const;
    css::uno::Reference<css::reflection::XIdlReflection> reflection_;
};

}  // namespace office::uno_module
