/*
 * Takes typed amounts along two separate paths and turns amounts back into text. One path keeps
 * the text and unifies its separator for a later conversion; the other reads the digits straight
 * into integers, so no double and no rounding enters.
 */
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

std::optional<std::int64_t> TypedKopecks(std::string_view typed) {
    std::int64_t whole = 0, fraction = 0;
    int wholeDigits = 0, fractionDigits = 0;
    bool separated = false;
    for (const char c : typed) {
        if (c == '.' || c == ',') {
            if (separated) return std::nullopt;
            separated = true;
        } else if (c >= '0' && c <= '9') {
            int& digits = separated ? fractionDigits : wholeDigits;
            // The count rises before the test, so a digit too many is refused before it reaches
            // the value.
            if (++digits > (separated ? AmountFractionDigits : AmountWholeDigits)) return std::nullopt;
            std::int64_t& value = separated ? fraction : whole;
            value = value * 10 + (c - '0');
        } else {
            return std::nullopt;
        }
    }
    if (wholeDigits + fractionDigits == 0) return std::nullopt;
    static_assert(AmountFractionDigits == 2, "a kopeck is a hundredth");
    // Scales a short fraction to hundredths: "5,5" has fraction 5 and one digit, so one turn makes
    // it 50 and the result is 550; "5,05" takes no turn and gives 505.
    for (int d = fractionDigits; d < AmountFractionDigits; ++d) fraction *= 10;
    return whole * 100 + fraction;
}

// Below 2^53 kopecks the double is the nearest to the amount and the money
// format's rounding to two decimals gives the kopecks back as they were.
std::string MoneyKopecks(std::int64_t kopecks) { return Money(static_cast<double>(kopecks) / 100); }

}  // namespace core
