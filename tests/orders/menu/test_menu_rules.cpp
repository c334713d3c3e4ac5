// The menu rules on their own, linked without a window: the search text is
// upper-cased as the database's UPPER does under WIN1251, and a short code
// is measured in characters, not in bytes.
#include <gtest/gtest.h>

#include <string>

#include "orders/MenuRules.h"

namespace {

TEST(MenuRules, UpperTextAsTheDatabaseSeesIt) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"борщ", "БОРЩ"},      {"Чай с лимоном", "ЧАЙ С ЛИМОНОМ"}, {"ёжик", "ЁЖИК"},
        {"ђ ѓ є", "Ђ Ѓ Є"},    {"coffee 2", "COFFEE 2"},           {"«№5»", "«№5»"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(orders::menu::UpperText(c.in), c.out) << c.in;
}

TEST(MenuRules, AShortCodeIsCountedInCharacters) {
    std::string cyrillic;
    for (std::size_t i = 0; i < orders::menu::kShortCodeLength; ++i) cyrillic += "ж";  // two bytes each
    EXPECT_TRUE(orders::menu::FitsShortCode(cyrillic));
    EXPECT_FALSE(orders::menu::FitsShortCode(cyrillic + "1"));
    EXPECT_TRUE(orders::menu::FitsShortCode(std::string(orders::menu::kShortCodeLength, '7')));
    EXPECT_FALSE(orders::menu::FitsShortCode(std::string(orders::menu::kShortCodeLength + 1, '7')));
}

}  // namespace
