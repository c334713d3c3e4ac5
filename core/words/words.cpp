#include "core/words/words.h"

#include "platform/text/format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace core::words {
namespace {

// Index by digit value; 11 and 12 are the feminine "one" and "two", 13 the
// neuter "one"; tens 11 to 19 are the teens. Index 0 adds no word.
struct Tables {
    std::array<std::string_view, 14> units;
    std::array<std::string_view, 20> tens;
    std::array<std::string_view, 10> hundreds;
    // Thousands, millions, milliards, trillions, with the endings for
    // "one", "two to four" and the rest.
    struct Group {
        std::string_view name;
        std::array<std::string_view, 3> endings;
    };
    std::array<Group, 4> groups;
};

const Tables russian{
    {"", "один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять", "", "одна",
     "две", "одно"},
    {"", "десять", "двадцать", "тридцать", "сорок", "пятьдесят", "шестьдесят", "семьдесят",
     "восемьдесят", "девяносто", "", "одиннадцать", "двенадцать", "тринадцать", "четырнадцать",
     "пятнадцать", "шестнадцать", "семнадцать", "восемнадцать", "девятнадцать"},
    {"", "сто", "двести", "триста", "четыреста", "пятьсот", "шестьсот", "семьсот", "восемьсот",
     "девятьсот"},
    {{{"тысяч", {"а", "и", ""}},
      {"миллион", {"", "а", "ов"}},
      {"миллиард", {"", "а", "ов"}},
      {"триллион", {"", "а", "ов"}}}},
};

// The Ukrainian words are written as bills have always shown them: the
// letter i is the Latin one and the apostrophe the ASCII one.
const Tables ukrainian{
    {"", "один", "два", "три", "чотири", "п'ять", "шiсть", "сiм", "вiсiм", "дев'ять", "", "одна",
     "двi", "однэ"},
    {"", "десять", "двадцять", "тридцять", "сорок", "п'ятдесят", "шiстдесят", "сiмдесят",
     "вiсiмдесят", "дев'яносто", "", "одинадцять", "дванадцять", "тринадцять", "чотирнадцять",
     "п'ятнадцять", "шiстнадцять", "сiмнадцять", "вiсiмнадцять", "дев'ятнадцять"},
    {"", "сто", "двiсти", "триста", "чотириста", "п'ятсот", "шiстсот", "сiмсот", "вiсiмсот",
     "дев'ятсот"},
    {{{"тисяч", {"а", "i", ""}},
      {"мильйон", {"", "а", "iв"}},
      {"мильйард", {"", "а", "iв"}},
      {"трильйон", {"", "а", "iв"}}}},
};

// 0 for "one", 1 for "two to four", 2 for the rest (zero and teens included).
int plural_form(int d, bool tens_position) {
    if (tens_position && d > 9) d = 5;
    if (d > 9) d -= 10;
    if (d == 1) return 0;
    if (d >= 2 && d <= 4) return 1;
    return 2;
}

// Every text starts with a word of the tables or "минус": a small Cyrillic
// letter, two bytes in UTF-8.
void capitalise_first(std::string& s) {
    if (s.size() < 2) return;
    auto b0 = static_cast<unsigned char>(s[0]);
    auto b1 = static_cast<unsigned char>(s[1]);
    if (b0 == 0xD0 && b1 >= 0xB0 && b1 <= 0xBF) {  // а..п
        s[1] = static_cast<char>(b1 - 0x20);
    } else if (b0 == 0xD1 && b1 >= 0x80 && b1 <= 0x8F) {  // р..я
        s[0] = static_cast<char>(0xD0);
        s[1] = static_cast<char>(b1 + 0x20);
    }
}

std::string number_in_words(std::string_view number, int gender, const Tables& t) {
    std::string_view digits = number;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative) digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        throw FormatError(text::NotAnIntegerText(number));
    // "007" is seven, not zero.
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.empty()) return "Ноль";
    if (digits.size() > MaxDigits)
        throw RangeError("В числе \"" + std::string(number) + "\" больше " + std::to_string(MaxDigits) +
                         " цифр: прописью его не записать");

    std::string out;
    if (negative) out = "минус ";
    // A zero digit adds nothing, not even its blank.
    auto append_word = [&out](std::string_view word) {
        if (!word.empty()) {
            out.append(word);
            out.push_back(' ');
        }
    };

    const std::size_t n = digits.size();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t group_end = i + ((n - i) % 3 == 0 ? 3 : (n - i) % 3);
        bool non_zero = false;
        int form = 2;
        for (; i < group_end; ++i) {
            const std::size_t left = n - i;
            const int position = static_cast<int>(left % 3);  // 1 units, 2 tens, 0 hundreds
            int d = digits[i] - '0';
            if (d != 0) non_zero = true;
            if (left == 4 && (d == 1 || d == 2)) d += 10;  // "одна тысяча", "две тысячи"
            if (position == 2 && d == 1 && digits[i + 1] != '0') {
                d = digits[i + 1] - '0' + 10;  // a teen takes the units digit with it
                ++i;
            }
            if (left == 1 && gender == Feminine && (d == 1 || d == 2)) d += 10;
            if (left == 1 && gender == Neuter && d == 1) d += 12;
            append_word(position == 1 ? t.units[d] : position == 2 ? t.tens[d] : t.hundreds[d]);
            form = plural_form(d, position == 2);
        }
        const std::size_t left_at_last = n - group_end + 1;
        if (non_zero && left_at_last >= 4) {
            const auto& g = t.groups[(left_at_last - 4) / 3];
            out.append(g.name).append(g.endings[form]).push_back(' ');
        }
    }
    capitalise_first(out);
    return out;
}

}  // namespace

std::string NumberPropisRu(std::string_view number, int wordGender) {
    return number_in_words(number, wordGender, russian);
}

std::string NumberPropisUa(std::string_view number, int wordGender) {
    return number_in_words(number, wordGender, ukrainian);
}

// A double times 100 needs 53 + 7 bits: extended precision holds it exactly,
// where a double product would round (999999999999999 x 100 gives 4 kopecks
// too many).
static_assert(std::numeric_limits<long double>::digits >= 60,
              "kopecks need an exact product of a double and 100");

std::int64_t RoundToKopecks(double amount) {
    if (!std::isfinite(amount)) throw RangeError("Сумма не является числом");
    const long double x = static_cast<long double>(amount) * 100.0L;
    long double whole = std::trunc(x);
    const long double rest = x - whole;  // exact
    if (std::fabs(rest) > 0.5L ||
        (std::fabs(rest) == 0.5L && std::fmod(whole, 2.0L) != 0.0L))
        whole += rest > 0 ? 1.0L : -1.0L;
    constexpr long double limit = 9223372036854775808.0L;  // 2^63
    if (whole < -limit || whole >= limit)
        throw RangeError("Сумма слишком велика, чтобы счесть её в копейках");
    return static_cast<std::int64_t>(whole);
}

std::string SummaPropis(double amount, const CurrencySettings& settings) {
    const std::int64_t kopecks = RoundToKopecks(amount);
    const std::int64_t units = kopecks / 100;  // toward zero
    const std::int64_t rest = kopecks - 100 * units;
    const int gender = settings.ROD >= 0 && settings.ROD <= 2 ? settings.ROD + 1 : Masculine;
    const std::string number = std::to_string(units);
    std::string text = settings.my_language == 0 ? NumberPropisRu(number, gender)
                                                 : NumberPropisUa(number, gender);
    text.push_back(' ');
    text.append(settings.NAME_RUB);
    text.push_back(' ');
    text.append(std::to_string(rest));
    text.push_back(' ');
    text.append(settings.NAME_KOP);
    return text;
}

}  // namespace core::words
