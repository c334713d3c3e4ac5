#pragma once
// Sums in words for bills and the order window: whole numbers in Russian or
// Ukrainian words in the grammatical gender of the counted noun, and money
// amounts followed by the currency names the settings sheet keeps. The
// routines hold no state; the caller passes the current settings.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace core::words {

// WordGender of the counted noun. The settings keep the gender choice's item
// index (ROD), so WordGender = ROD + 1; any other value reads as masculine.
inline constexpr int Masculine = 1;
inline constexpr int Feminine = 2;
inline constexpr int Neuter = 3;

// Group names run up to the trillions, so a whole number has at most this
// many digits (leading zeros not counted).
inline constexpr std::size_t MaxDigits = 15;

// A number or amount beyond what can be written in words.
class RangeError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// A text that is not an optionally signed string of decimal digits.
class FormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The number in words, first letter capital, each word followed by one
// blank ("Двадцать одна тысяча "); zero is "Ноль" with no blank. number is
// decimal digits with an optional leading "-". Throws FormatError or
// RangeError.
std::string NumberPropisRu(std::string_view number, int wordGender);
std::string NumberPropisUa(std::string_view number, int wordGender);

// The settings the money text uses (values of the settings sheet).
struct CurrencySettings {
    int my_language = 0;   // 0 Russian words, any other value Ukrainian
    int ROD = 0;           // gender choice item index: 0 "Он", 1 "Она", 2 "Оно"
    std::string NAME_RUB;  // currency unit, put after the words as typed
    std::string NAME_KOP;  // minor unit, put after the kopeck number as typed
};

// amount x 100 rounded to the nearest whole number, a tie to the even one.
// The product is taken exactly, so large amounts get no stray kopecks.
// Throws RangeError when the amount is not finite or does not fit.
std::int64_t RoundToKopecks(double amount);

// The amount in words: the whole units in words, a blank, NAME_RUB, a blank,
// the kopecks as a plain number (with "-" for a negative amount), a blank,
// NAME_KOP: "Сто двадцать три  руб. 45 коп.". Throws RangeError from
// 10^15 units up.
std::string SummaPropis(double amount, const CurrencySettings& settings);

}  // namespace core::words
