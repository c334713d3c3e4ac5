#pragma once
// Menu files built the way an accounting program writes them: CP1251 lines
// ended by CR LF, and for the costing program the sealed container around
// them (15 seed digits, 10 digits of the body's byte sum, the body scrambled
// with generator 1).

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "accounts/MenuImport.h"
#include "core/Unit_Util.h"
#include "platform/text/codepage.h"

namespace menufiles {

// `lines` in UTF-8.
inline std::string Text(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += text::to_cp1251(l) + "\r\n";
    return out;
}

inline std::string Seal(const std::string& body, const std::string& seed = "123456789012345") {
    std::uint64_t sum = 0;
    for (unsigned char c : body) sum += c;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%010llu", static_cast<unsigned long long>(sum % 10000000000ULL));
    Form_Util->InitSeed1(seed);
    std::string out = seed + digits;
    for (unsigned char c : body) out.push_back(static_cast<char>(c ^ Form_Util->NextKeyByte1()));
    return out;
}

inline std::vector<std::string> Dish(const std::string& code, const std::string& name, const std::string& price,
                                     const std::string& maxPercent = "10") {
    return {code, name, price, "250 г", "описание", "1", maxPercent, "2", "46" + code, "15", "5"};
}

// A menu of `groups` groups of `dishes` dishes each under the given markers.
inline std::vector<std::string> Menu(const accounts::menu_import::Markers& m, int groups, int dishes) {
    std::vector<std::string> l = {std::string(m.start), "501", "15", "3", "2024", "Импорт"};
    for (int g = 1; g <= groups; ++g) {
        l.push_back(std::string(m.group));
        for (const std::string& v : std::vector<std::string>{std::to_string(g), "Группа " + std::to_string(g), std::to_string(g), "7",
                                     std::string("Кухня")})
            l.push_back(v);
        for (int d = 1; d <= dishes; ++d)
            for (const std::string& v : Dish(std::to_string(g * 10 + d), "Блюдо " + std::to_string(g * 10 + d),
                                             std::to_string(100 + d) + ".50"))
                l.push_back(v);
    }
    l.push_back(std::string(m.end));
    return l;
}

}  // namespace menufiles
