/*
 * Gives the menu windows stateless text checks and price formatting, along with a key from the
 * database generator and a slot appended to a record in place.
 */
#include "orders/MenuRules.h"

#include <cmath>
#include <cstdint>

#include "platform/text/codepage.h"

namespace orders::menu {

bool FitsShortCode(std::string_view utf8) { return text::utf8_length(utf8) <= kShortCodeLength; }

std::string UpperText(std::string_view utf8) {
    std::u32string s = text::utf8_to_u32(utf8);
    for (char32_t& c : s) {
        // Works on code points, not bytes, so а..я reach their capitals by one subtraction of
        // 0x20.
        if ((c >= U'a' && c <= U'z') || (c >= U'\u0430' && c <= U'\u044F'))
            c -= 0x20;
        else if (c == U'\u0451')
            c = U'\u0401';
        else if (c >= U'\u0450' && c <= U'\u045F')
            c -= 0x50;
    }
    return text::u32_to_utf8(s);
}

std::string PriceText(double cena, const std::string& rub, const std::string& kop) {
    // 12.05 gives 1205, split into 12 and 5, with the 5 padded to "05".
    const std::int64_t total = std::llround(cena * 100.0);
    const std::int64_t roubles = total / 100, kopecks = total % 100;
    std::string k = (kopecks < 10 ? "0" : "") + std::to_string(kopecks);
    if (roubles > 0) return std::to_string(roubles) + rub + " " + k + kop;
    return k + kop;
}

std::int64_t NewKey(db::Query& q) {
    q.Close();
    q.SQL = {"SELECT GEN_ID(MY_GEN, 1) FROM RDB$DATABASE"};
    q.Open();
    const std::int64_t k = q.Fields(0).AsInt64();
    q.Close();
    return k;
}

R_Field& AddField(R_Record& r, const std::string& name, std::int32_t type) {
    R_Field& f = r.Fields.at(static_cast<std::size_t>(r.Count++));
    // Clears values a reused slot may still hold.
    f = R_Field{};
    f.Name = name;
    f.FieldType = type;
    return f;
}

}  // namespace orders::menu
