/*
 * Checks conversion between UTF-8 and the single-byte pages CP1251 and CP866 in both directions.
 * Fixed pairs pin the tables and a pass over all byte values shows that no code is lost, while
 * unassigned bytes, missing characters and malformed UTF-8 must raise text::EncodingError. The
 * last test covers text::printable, which does not refuse such input but puts question marks in
 * its place.
 */
#include "platform/text/codepage.h"

#include <gtest/gtest.h>

namespace {

using text::CodePage;

// Both texts end at their first NUL, so a case cannot contain one.
struct Known {
    CodePage cp;
    const char* utf8;
    const char* bytes;
};

TEST(CodePage, KnownTextsBothWays) {
    // The same sign has different codes in the two pages: № is 0xB9 in CP1251 and 0xFC in CP866,
    // so a mixed-up table shows at once.
    const Known cases[] = {
        {CodePage::Cp1251, "Привет, мир!", "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!"},
        {CodePage::Cp1251, "Ёё№€", "\xA8\xB8\xB9\x88"},
        {CodePage::Cp1251, "AllPrintSection_№", "AllPrintSection_\xB9"},
        {CodePage::Cp866, "АЯаяЁё", "\x80\x9F\xA0\xEF\xF0\xF1"},
        {CodePage::Cp866, "№ р", "\xFC \xE0"},
        {CodePage::Cp866, "plain ASCII", "plain ASCII"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(text::encode(c.utf8, c.cp), c.bytes);
        EXPECT_EQ(text::decode(c.bytes, c.cp), c.utf8);
    }
}

// Getting each byte back also proves that no two bytes of a page decode to the same text.
TEST(CodePage, EveryAssignedByteRoundTrips) {
    for (CodePage cp : {CodePage::Cp1251, CodePage::Cp866}) {
        // An int, because an unsigned char would wrap from 255 to 0 and the loop would not end.
        for (int b = 0; b < 256; ++b) {
            if (cp == CodePage::Cp1251 && b == 0x98) continue;  // unassigned
            // Built with a length of one, so that byte 0 is tested as a character and not as an
            // empty string.
            std::string byte(1, static_cast<char>(b));
            EXPECT_EQ(text::encode(text::decode(byte, cp), cp), byte) << b;
        }
    }
}

TEST(CodePage, CharacterWithoutCodeIsAnError) {
    try {
        // The euro sign has a code in CP1251, so the error has to name the character after it,
        // U+4E2D.
        text::to_cp1251("цена 5€ 中");
        FAIL();
    } catch (const text::EncodingError& e) {
        EXPECT_STREQ(e.what(), "у знака U+4E2D нет кода в кодировке CP1251");
    }
    EXPECT_THROW(text::to_cp866("€"), text::EncodingError);
    // Answers without throwing, for callers that only want to know.
    EXPECT_FALSE(text::representable("€", CodePage::Cp866));
    EXPECT_TRUE(text::representable("€", CodePage::Cp1251));
}

TEST(CodePage, UnassignedByteIsAnError) {
    try {
        text::from_cp1251("a\x98z");
        FAIL();
    } catch (const text::EncodingError& e) {
        EXPECT_STREQ(e.what(), "байт 0x98 не обозначает никакого знака в кодировке CP1251");
    }
}

TEST(CodePage, MalformedUtf8IsRefused) {
    // In order: an overlong NUL, a lone continuation byte, a three-byte character cut short, the
    // surrogate U+D800, a value above U+10FFFF, and a lead byte at the end of the text.
    const char* bad[] = {"\xC0\x80", "\x80", "ab\xE2\x82", "\xED\xA0\x80", "\xF5\x80\x80\x80", "\xD0"};
    for (const char* s : bad) {
        EXPECT_THROW(text::utf8_to_u32(s), text::EncodingError) << s;
        EXPECT_THROW(text::to_cp1251(s), text::EncodingError) << s;
    }
}

TEST(CodePage, CharacterCounting) {
    // Counts characters, not bytes: the text has 7 characters in 13 bytes.
    EXPECT_EQ(text::utf8_length("Привет!"), 7u);
    EXPECT_EQ(text::utf8_prefix("Привет", 3), "При");
    EXPECT_EQ(text::utf8_prefix("Привет", 10), "Привет");
    EXPECT_EQ(text::utf8_prefix("Привет", 0), "");
    // Characters of one, three, four and two bytes, one of each length UTF-8 has.
    EXPECT_EQ(text::u32_to_utf8(text::utf8_to_u32("a€😀я")), "a€😀я");
}

// A computer's or folder's name made storable in CP1251 and one line long:
// each character it cannot keep becomes one "?", everything else stays
// byte for byte, and the result always converts.
TEST(CodePage, PrintableKeepsWhatCp1251HoldsAndReplacesTheRest) {
    // A well-formed character gives one "?" whatever its length, so the six bytes of "日本" give
    // two. Malformed input gives one for each byte: the three bytes of a surrogate give three. The
    // texts are std::string so that one can hold a NUL.
    const struct {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"Cyrillic and Latin", "касса-1 /opt/Vorlanto/", "касса-1 /opt/Vorlanto/"},
        {"letters CP1251 holds", "ёЁ№€ЎўЇїЄєҐґ«»–—…‰™ §©®°±µ¶·", "ёЁ№€ЎўЇїЄєҐґ«»–—…‰™ §©®°±µ¶·"},
        {"no-break space and soft hyphen", "a\u00A0b\u00ADc", "a\u00A0b\u00ADc"},
        {"printable ASCII", " !\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~", " !\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~"},
        {"Kazakh", "Жүктемелер қ", "Ж?ктемелер ?"},
        {"accented Latin", "Téléchargements", "T?l?chargements"},
        {"CJK", "日本", "??"},
        {"emoji (4 bytes)", "a😀b", "a?b"},
        {"line feed", "kassa\n/opt/", "kassa?/opt/"},
        {"carriage return and line feed", "a\r\nb", "a??b"},
        {"tab", "a\tb", "a?b"},
        {"NUL and other C0", std::string("a\0b\x01\x1B\x1F", 6), "a?b???"},
        {"DEL", "a\x7F" "b", "a?b"},
        {"C1 controls", "a\u0080b\u0085c\u009F", "a?b?c?"},
        {"line and paragraph separators", "a\u2028b\u2029c", "a?b?c"},
        {"a lone continuation byte", "a\x80" "b", "a?b"},
        {"a lead byte without its continuation", "a\xD0" "b", "a?b"},
        {"a text cut in a character", "ab\xE2\x82", "ab??"},
        {"an overlong form", "\xC0\x80", "??"},
        {"a surrogate", "\xED\xA0\x80", "???"},
        {"beyond U+10FFFF", "\xF5\x80\x80\x80", "????"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shown = text::printable(c.in);
        EXPECT_EQ(shown, c.out);
        EXPECT_TRUE(text::representable(shown, CodePage::Cp1251));
        EXPECT_EQ(shown.find_first_of("\r\n"), std::string::npos);
        // Already printable: unchanged.
        EXPECT_EQ(text::printable(shown), shown);
    }
    // One character gives one: a name cut to n characters is the cut of its printable form.
    const std::string name = "Жүктемелер\nTéléchargements日本";
    // The name has 28 characters, so the last two lengths go past its end, where both sides must
    // give the whole name.
    for (std::size_t n = 0; n <= 30; ++n)
        EXPECT_EQ(text::printable(text::utf8_prefix(name, n)), text::utf8_prefix(text::printable(name), n)) << n;
    // CP866 lacks what CP1251 has, and holds what CP1251 lacks.
    EXPECT_EQ(text::printable("€№╬", CodePage::Cp866), "?№╬");
}

}  // namespace
