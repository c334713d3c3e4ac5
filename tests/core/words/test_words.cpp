// Sums in words, compared byte for byte. Every number text ends with one
// blank except "Ноль"; in the money text that blank and the separating one
// give two blanks before the currency name. In the Ukrainian texts the
// letter i is the Latin one.

#include "core/words/words.h"

#include <gtest/gtest.h>

#include "tests/support/error_text.h"
#include "tests/support/latin_words.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using core::words::Feminine;
using core::words::Masculine;
using core::words::Neuter;

// A row gives the number as text, so it can hold what an integer would lose, such as the minus of
// "-0" or leading zeros. The gender bears on the forms of one and two; the expected text includes
// the trailing blank.
struct NumberCase {
    const char* number;
    int gender;
    const char* expected;
};

// The language comes in as a function pointer, so the Russian and the Ukrainian table share this
// loop. The function returns std::string, which makes the comparison with expected one of
// contents, not of addresses.
void expect_numbers(const std::vector<NumberCase>& cases,
                    std::string (*propis)(std::string_view, int)) {
    // A mismatch does not stop the loop, and the message names the row by number and gender
    // because the failing source line is the same for the whole table.
    for (const auto& c : cases)
        EXPECT_EQ(propis(c.number, c.gender), c.expected)
            << "number " << c.number << ", gender " << c.gender;
}

// 999999999999999 in words: fifteen digits in five groups of three, the largest number the
// functions take. One more is sixteen digits and is refused with RangeError further down. The
// literals join without a separator, so the blank at the end of a piece must stay.
const char* const kRuLargest =
    "Девятьсот девяносто девять триллионов девятьсот девяносто девять миллиардов "
    "девятьсот девяносто девять миллионов девятьсот девяносто девять тысяч "
    "девятьсот девяносто девять ";

// The same fifteen nines in Ukrainian. The apostrophes are plain ASCII ones; a typographic
// apostrophe would read the same and still fail the byte comparison.
const char* const kUaLargest =
    "Дев'ятсот дев'яносто дев'ять трильйонiв дев'ятсот дев'яносто дев'ять мильйардiв "
    "дев'ятсот дев'яносто дев'ять мильйонiв дев'ятсот дев'яносто дев'ять тисяч "
    "дев'ятсот дев'яносто дев'ять ";

// The asked gender reaches just the last group of three digits. Thousands stay feminine and
// millions masculine whatever is asked: 1000 as neuter is still "Одна тысяча", 1000000 as feminine
// still "Один миллион", while 1001 turns from "один" to "одна" at its end.
TEST(NumberPropisRu, Table) {
    // The group's name follows its last two digits: 21000 ends in 1 and gives "тысяча", 22000
    // gives "тысячи", but 11000, 12000 and 14000 give "тысяч", because 11 to 14 do not count as
    // ending in 1 to 4. An empty group is left out with its name: 1000001 has no thousands in its
    // text.
    expect_numbers(
        {
            {"0", Masculine, "Ноль"},
            {"-0", Feminine, "Ноль"},
            {"1", Masculine, "Один "},
            {"1", Feminine, "Одна "},
            {"1", Neuter, "Одно "},
            {"2", Masculine, "Два "},
            {"2", Feminine, "Две "},
            {"2", Neuter, "Два "},
            {"5", Feminine, "Пять "},
            {"10", Masculine, "Десять "},
            {"11", Feminine, "Одиннадцать "},
            {"12", Feminine, "Двенадцать "},
            {"13", Masculine, "Тринадцать "},
            {"14", Neuter, "Четырнадцать "},
            {"19", Masculine, "Девятнадцать "},
            {"21", Masculine, "Двадцать один "},
            {"21", Feminine, "Двадцать одна "},
            {"21", Neuter, "Двадцать одно "},
            {"22", Feminine, "Двадцать две "},
            {"100", Masculine, "Сто "},
            {"101", Masculine, "Сто один "},
            {"110", Masculine, "Сто десять "},
            {"111", Feminine, "Сто одиннадцать "},
            {"1000", Masculine, "Одна тысяча "},
            {"1000", Neuter, "Одна тысяча "},
            {"1001", Masculine, "Одна тысяча один "},
            {"1001", Feminine, "Одна тысяча одна "},
            {"2000", Masculine, "Две тысячи "},
            {"2001", Feminine, "Две тысячи одна "},
            {"4000", Masculine, "Четыре тысячи "},
            {"5000", Masculine, "Пять тысяч "},
            {"10000", Masculine, "Десять тысяч "},
            {"11000", Masculine, "Одиннадцать тысяч "},
            {"12000", Masculine, "Двенадцать тысяч "},
            {"14000", Masculine, "Четырнадцать тысяч "},
            {"21000", Masculine, "Двадцать одна тысяча "},
            {"22000", Masculine, "Двадцать две тысячи "},
            {"120000", Masculine, "Сто двадцать тысяч "},
            {"121000", Masculine, "Сто двадцать одна тысяча "},
            {"1000000", Feminine, "Один миллион "},
            {"1000001", Masculine, "Один миллион один "},
            {"1002003", Feminine, "Один миллион две тысячи три "},
            {"2000000", Masculine, "Два миллиона "},
            {"5000000", Masculine, "Пять миллионов "},
            {"11000000", Masculine, "Одиннадцать миллионов "},
            {"21000000", Masculine, "Двадцать один миллион "},
            {"1000000000", Masculine, "Один миллиард "},
            {"3000000000", Masculine, "Три миллиарда "},
            {"12000000000", Masculine, "Двенадцать миллиардов "},
            {"1000000000000", Masculine, "Один триллион "},
            {"4000000000001", Neuter, "Четыре триллиона одно "},
            {"999999999999999", Masculine, kRuLargest},
            {"-5", Masculine, "Минус пять "},
            {"-21", Feminine, "Минус двадцать одна "},
            {"-1000", Masculine, "Минус одна тысяча "},
            // A leading zero does not make the number zero.
            {"007", Masculine, "Семь "},
            {"-0000000000000000002", Feminine, "Минус две "},
            // Unknown genders read as masculine.
            {"1", 0, "Один "},
            {"1", 4, "Один "},
        },
        core::words::NumberPropisRu);
}

// The same rules of gender and group names as in the Russian table, with the language's own forms:
// neuter one is "Однэ", feminine two "Двi". A change to the Russian word lists must leave these
// rows as they are.
TEST(NumberPropisUa, Table) {
    expect_numbers(
        {
            {"0", Masculine, "Ноль"},
            {"1", Masculine, "Один "},
            {"1", Feminine, "Одна "},
            {"1", Neuter, "Однэ "},
            {"2", Masculine, "Два "},
            {"2", Feminine, "Двi "},
            {"5", Masculine, "П'ять "},
            {"6", Masculine, "Шiсть "},
            {"10", Masculine, "Десять "},
            {"11", Feminine, "Одинадцять "},
            {"12", Feminine, "Дванадцять "},
            {"13", Masculine, "Тринадцять "},
            {"14", Masculine, "Чотирнадцять "},
            {"21", Masculine, "Двадцять один "},
            {"21", Feminine, "Двадцять одна "},
            {"21", Neuter, "Двадцять однэ "},
            {"100", Masculine, "Сто "},
            {"101", Masculine, "Сто один "},
            {"200", Masculine, "Двiсти "},
            {"1000", Neuter, "Одна тисяча "},
            {"1001", Masculine, "Одна тисяча один "},
            {"2000", Masculine, "Двi тисячi "},
            {"2001", Feminine, "Двi тисячi одна "},
            {"5000", Masculine, "П'ять тисяч "},
            {"11000", Masculine, "Одинадцять тисяч "},
            {"14000", Masculine, "Чотирнадцять тисяч "},
            {"21000", Masculine, "Двадцять одна тисяча "},
            {"120000", Masculine, "Сто двадцять тисяч "},
            {"1000000", Masculine, "Один мильйон "},
            {"1000001", Masculine, "Один мильйон один "},
            {"2000000", Masculine, "Два мильйона "},
            {"5000000", Masculine, "П'ять мильйонiв "},
            {"2000000000", Masculine, "Два мильйарда "},
            {"5000000000000", Masculine, "П'ять трильйонiв "},
            {"999999999999999", Masculine, kUaLargest},
            {"-5", Masculine, "Минус п'ять "},
        },
        core::words::NumberPropisUa);
}

// The text has to be an optional minus followed by digits and nothing else. Blanks are not
// trimmed, a plus is not taken although a minus is, and a lone minus is no number.
TEST(NumberPropis, RefusesWhatIsNoWholeNumber) {
    // The last entry is an Arabic-Indic digit: a digit by Unicode, but not one of the ASCII digits
    // 0 to 9.
    for (const char* bad : {"", "-", "--1", "+5", " 5", "5 ", "12a", "1.5", "1,5", "٣"}) {
        EXPECT_THROW(core::words::NumberPropisRu(bad, Masculine), core::words::FormatError) << bad;
        EXPECT_THROW(core::words::NumberPropisUa(bad, Masculine), core::words::FormatError) << bad;
    }
}

// The limit counts digits, not characters: the minus is not one of them, and the zeros in front of
// the 2 in the Russian table do not count either. So a text of the wrong form gives FormatError
// and a well formed but too long one RangeError.
TEST(NumberPropis, RefusesMoreDigitsThanGroupNamesCover) {
    // The first two are one above the fifteen nines in size. The third, twenty nines, does not fit
    // a 64-bit integer either, so it must be refused without overflowing on the way.
    for (const char* big : {"1000000000000000", "-1000000000000000", "99999999999999999999"}) {
        EXPECT_THROW(core::words::NumberPropisRu(big, Masculine), core::words::RangeError) << big;
        EXPECT_THROW(core::words::NumberPropisUa(big, Masculine), core::words::RangeError) << big;
    }
}

// Rounding works on the value the double really holds, not on the decimal text in the source. A
// tie therefore needs an amount that binary stores exactly.
TEST(RoundToKopecks, NearestWithTiesToEven) {
    struct Case {
        double amount;
        std::int64_t kopecks;
    };
    // Eighths are such amounts: 0.125 is 12.5 kopecks and goes down to the even 12, 0.375 is 37.5
    // and goes up to the even 38. The row of fifteen nines needs 99999999999999900, but doubles of
    // that size lie 16 apart and the nearest is ...904, so multiplying by 100 as a double would be
    // four kopecks off.
    for (const Case& c : std::vector<Case>{
             {0.0, 0},
             {-0.0, 0},
             {123.45, 12345},
             {0.125, 12},   // ties: to the even neighbour
             {0.375, 38},
             {0.625, 62},
             {0.875, 88},
             {-0.125, -12},
             {-0.375, -38},
             {1.005, 100},  // the double lies just below 1.005
             {2.675, 267},
             {0.994, 99},
             {0.996, 100},
             {-0.004, 0},
             {999999999999999.0, 99999999999999900},  // a double product gives ...904
             {9.2e16, 9200000000000000000},
         })
        EXPECT_EQ(core::words::RoundToKopecks(c.amount), c.kopecks) << c.amount;

    // The bound is that of a signed 64-bit integer, about 9.22e18 kopecks: 9.2e16 still fits as
    // 9.2e18, 9.3e16 does not. NaN and the infinities have no integer value and end in the same
    // RangeError.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(), 9.3e16, -9.3e16, 1e300})
        EXPECT_THROW(core::words::RoundToKopecks(bad), core::words::RangeError) << bad;
}

// Here rod counts from 0: 0, 1 and 2 give "Один", "Одна" and "Одно". It is not on the scale of
// NumberCase's gender, where 0 is an unknown value, so the two must not be swapped.
struct MoneyCase {
    double amount;
    int rod;
    const char* expected;
};

// The row's rod replaces the ROD of the base settings, so the second value in a caller's braces
// has no effect on the result.
void expect_money(const core::words::CurrencySettings& base, const std::vector<MoneyCase>& cases) {
    for (const auto& c : cases) {
        // A fresh copy per row keeps one row's ROD out of the next.
        core::words::CurrencySettings s = base;
        s.ROD = c.rod;
        EXPECT_EQ(core::words::SummaPropis(c.amount, s), c.expected)
            << "amount " << c.amount << ", ROD " << c.rod;
    }
}

TEST(SummaPropis, Russian) {
    expect_money({0, 0, "руб.", "коп."},
                 {
                     {123.45, 0, "Сто двадцать три  руб. 45 коп."},
                     {0.0, 0, "Ноль руб. 0 коп."},
                     {0.5, 0, "Ноль руб. 50 коп."},
                     {0.01, 1, "Ноль руб. 1 коп."},
                     {2001.01, 1, "Две тысячи одна  руб. 1 коп."},
                     {1.0, 0, "Один  руб. 0 коп."},
                     {1.01, 1, "Одна  руб. 1 коп."},
                     {1.02, 2, "Одно  руб. 2 коп."},
                     {2.05, 1, "Две  руб. 5 коп."},
                     {11.11, 0, "Одиннадцать  руб. 11 коп."},
                     {21.21, 1, "Двадцать одна  руб. 21 коп."},
                     {5000.0, 0, "Пять тысяч  руб. 0 коп."},
                     {2000000.99, 0, "Два миллиона  руб. 99 коп."},
                     {0.125, 0, "Ноль руб. 12 коп."},
                     {10.375, 0, "Десять  руб. 38 коп."},
                     {0.996, 0, "Один  руб. 0 коп."},
                     {-5.25, 0, "Минус пять  руб. -25 коп."},
                     {-0.25, 0, "Ноль руб. -25 коп."},
                     {-0.001, 0, "Ноль руб. 0 коп."},
                     {999999999999999.0, 0,
                      "Девятьсот девяносто девять триллионов девятьсот девяносто девять "
                      "миллиардов девятьсот девяносто девять миллионов девятьсот девяносто "
                      "девять тысяч девятьсот девяносто девять  руб. 0 коп."},
                     {99999999999.99, 0,
                      "Девяносто девять миллиардов девятьсот девяносто девять миллионов "
                      "девятьсот девяносто девять тысяч девятьсот девяносто девять  руб. 99 коп."},
                     // An item index outside the choice reads as masculine.
                     {1.0, -1, "Один  руб. 0 коп."},
                     {1.0, 3, "Один  руб. 0 коп."},
                 });
}

// The language index chooses the words of the number and nothing more; the currency names are
// those of the settings, so "коп." appears under both languages.
TEST(SummaPropis, Ukrainian) {
    expect_money({1, 1, "грн.", "коп."},
                 {
                     {123.45, 1, "Сто двадцять три  грн. 45 коп."},
                     {0.5, 1, "Ноль грн. 50 коп."},
                     {2001.01, 1, "Двi тисячi одна  грн. 1 коп."},
                     {1.0, 0, "Один  грн. 0 коп."},
                     {1.01, 1, "Одна  грн. 1 коп."},
                     {1.02, 2, "Однэ  грн. 2 коп."},
                     {2.05, 1, "Двi  грн. 5 коп."},
                     {11.11, 1, "Одинадцять  грн. 11 коп."},
                     {21.21, 1, "Двадцять одна  грн. 21 коп."},
                     {21000.0, 1, "Двадцять одна тисяча  грн. 0 коп."},
                     {-5.25, 1, "Минус п'ять  грн. -25 коп."},
                 });
}

// Empty braces leave the language at Russian, as "Пять" instead of "П'ять" shows.
TEST(SummaPropis, LanguageAndNamesAsTheSettingsGive) {
    // Any language index but 0 is Ukrainian.
    EXPECT_EQ(core::words::SummaPropis(2.0, {2, 1, "гр", "к"}), "Двi  гр 0 к");
    EXPECT_EQ(core::words::SummaPropis(2.0, {-1, 1, "гр", "к"}), "Двi  гр 0 к");
    // The names go in as typed, empty ones too.
    EXPECT_EQ(core::words::SummaPropis(5.0, {}), "Пять   0 ");
    // The blanks typed around the name are kept beside those of the format: one from the number,
    // one separating and one typed make three before "Песо", one typed and one separating make two
    // after it.
    EXPECT_EQ(core::words::SummaPropis(5.5, {0, 0, " Песо ", "сентаво"}), "Пять   Песо  50 сентаво");
}

// 1e15 would still fit a 64-bit count of kopecks, as 1e17; it fails because its whole part has
// sixteen digits. 9.3e16 is beyond both limits. A caller meets the same RangeError either way.
TEST(SummaPropis, RefusesAmountsTooLargeForWords) {
    for (double big : {1e15, -1e15, 9.3e16, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(core::words::SummaPropis(big, {0, 0, "руб.", "коп."}), core::words::RangeError) << big;
}

// A bill whose amount cannot be written in words says why in Russian.
TEST(Words, RefusalsAreToldInRussian) {
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string said;
    };
    // The last case shows where a large amount is stopped: the text quotes the whole roubles as a
    // number of sixteen digits, the same sentence the number functions give, and not the one about
    // kopecks.
    const std::vector<Case> cases = {
        {"letters in the number", [] { core::words::NumberPropisRu("12a", Masculine); },
         "\"12a\" не является целым числом"},
        {"more digits than words", [] { core::words::NumberPropisUa("-1000000000000000", Masculine); },
         "В числе \"-1000000000000000\" больше 15 цифр: прописью его не записать"},
        {"no number", [] { core::words::RoundToKopecks(std::numeric_limits<double>::quiet_NaN()); },
         "Сумма не является числом"},
        {"too many kopecks", [] { core::words::RoundToKopecks(9.3e16); },
         "Сумма слишком велика, чтобы счесть её в копейках"},
        {"an amount too large for words", [] { core::words::SummaPropis(1e15, {0, 0, "руб.", "коп."}); },
         "В числе \"1000000000000000\" больше 15 цифр: прописью его не записать"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The throwing call is wrapped in a function so that it runs inside the helper, which
        // turns the exception into its text.
        const std::string said = test::ErrorTextOf(c.act);
        EXPECT_EQ(said, c.said);
        // An empty result is expected for the first case too, although its message quotes "12a"
        // with a Latin letter in it.
        EXPECT_EQ(test::LatinWordsIn(said), "");
    }
}

}  // namespace
