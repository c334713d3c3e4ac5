#pragma once
// The totals files for the accounting programs: the costing program's file
// (a text wrapped in the sealed container that the menu reader opens) and
// the plain file of other programs. Both are CP1251 text, a value a line,
// every line ended by CR LF; numbers and dates follow the workstation's
// regional settings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace accounts::totalsexport {

// A quantity or price in the general number format; NULL gives "".
std::string Number(std::optional<double> v);
// An amount rounded to whole kopecks, halves to the even kopeck, in the same
// format; NULL gives "0".
std::string Amount(std::optional<double> v);

struct DishRow {
    std::optional<std::int64_t> code;  // the costing program's dish code
    std::optional<double> price, quantity;
};

// What both files carry; the amounts as the shift row holds them (NULL is 0).
struct Totals {
    int day = 0, month = 0, year = 0;
    // The sealed file's label, or the pre-order line "PZ dd-mm-yy  hh:mm".
    std::string label;
    bool preorder = false;
    std::optional<std::int64_t> kodMenuMerov;
    std::vector<DishRow> dishes;
    std::optional<double> skidka, takeFromLs, sendToLs, summaZakazov, nacenka, kassa;
};

inline constexpr const char* kSealedStart = "<<<< ИТОГОВЫЙ ФАЙЛ VORLANTO >>>>";
inline constexpr const char* kSealedMiddle = "<<<< ОТЛОЖЕННЫЕ ПЛАТЕЖИ И СКИДКИ >>>>";
inline constexpr const char* kSealedEnd = "<<<< КОНЕЦ ИТОГОВОГО ФАЙЛА VORLANTO >>>>";

std::vector<std::string> SealedLines(const Totals& t);
std::vector<std::string> PlainLines(const Totals& t);

// The lines in CP1251, each followed by CR LF; text::EncodingError for a
// character CP1251 has no code for.
std::string Text(const std::vector<std::string>& lines);

// The container: 15 seed characters, 10 digits of the plain bytes' sum, the
// plain bytes combined with generator 1's key stream seeded by the seed.
// Seeds the shared generator from the clock and consumes it in one run.
std::string Seal(std::string_view plain);

}  // namespace accounts::totalsexport
