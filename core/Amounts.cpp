#include "core/Amounts.h"

#include "platform/text/format.h"

namespace core {

std::string Money(double v) { return text::format_float(MoneyFormat, v); }

std::string TypedNumber(std::string_view typed) {
    const char separator = text::locale().decimal_separator;
    std::string s(typed);
    for (char& c : s)
        if (c == '.' || c == ',') c = separator;
    return s;
}

}  // namespace core
