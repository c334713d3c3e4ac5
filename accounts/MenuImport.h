#pragma once
// Menu files from the accounting programs: the costing program's sealed
// container and the plain file of other programs share one text layout
// (CP1251, a value a line) and differ in their markers. Everything is read
// and checked here before a single row is written, so a bad file is refused
// whole.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace accounts::menu_import {

struct Markers {
    std::string_view start, group, end;
};
inline constexpr Markers kSealedMarkers{"<<<< МЕНЮ ПРОГРАММЫ MEROVIK >>>>", "<<<< НОВАЯ ГРУППА МЕНЮ >>>>",
                                        "<<<< КОНЕЦ ФАЙЛА МЕНЮ ПРОГРАММЫ MEROVIK >>>>"};
inline constexpr Markers kPlainMarkers{"<!!!>", "<###>", "<@@@>"};

inline constexpr const char* kBrokenText =
    "Структура файла нарушена, либо он не является файлом меню программы Merovik";
inline constexpr const char* kNotMenuText = "Файл не является файлом меню программы Merovik";
inline constexpr const char* kFailedText = "Произошла ошибка при приёме меню !!!";
inline constexpr const char* kDoneText = "Меню успешно принято !!!";
inline constexpr const char* kLogText = "Принято меню из \"Merovik\"";

struct Dish {
    std::int64_t kodMerov = 0;
    std::string name, vihod, dop, status, section, sKod, myTime, myAlarm;  // UTF-8
    double cena = 0;
    std::int64_t maxPercent = 0;
};
struct Group {
    std::int64_t kodMerov = 0, sort = 0, kodPartner = 0;
    std::string name, partner;
    std::vector<Dish> dishes;
};
struct Menu {
    std::int64_t kodMenu = 0;
    int day = 0, month = 0, year = 0;
    std::string name;
    std::vector<Group> groups;
};

// What a reader found: the menu, or the message that refuses the file.
struct Result {
    std::optional<Menu> menu;
    const char* refusal = nullptr;
};

// The body of a sealed container: 15 seed digits, 10 digits of the byte sum,
// then the body scrambled with generator 1 seeded by the 15 digits. nullopt
// when the header or the sum does not hold.
std::optional<std::string> UnsealContainer(std::string_view file);

// The menu text (CP1251 bytes) under the given markers.
Result ParseMenuText(std::string_view bytes, const Markers& markers);

}  // namespace accounts::menu_import
