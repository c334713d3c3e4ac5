/*
 * Builds the Russian sentences that the printing code throws in PrintError. Each call returns a
 * new string, so nothing refers to the printer name passed in, and callers may append details, as
 * end_doc does with the file name.
 */
#pragma once
// Texts of the print errors the user sees.

#include <string>
#include <string_view>

namespace print::messages {

inline std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

inline std::string not_printing() { return "Печать не начата"; }
inline std::string already_printing(std::string_view printer) {
    return "Принтер " + quoted(printer) + " уже печатает";
}
inline std::string unknown_printer(std::string_view printer) {
    return "Принтер " + quoted(printer) + " не найден";
}
inline std::string no_printer() {
    return "В системе нет ни одного принтера. Добавьте принтер в настройках принтеров системы (CUPS: "
           "http://localhost:631 или команда lpadmin)";
}
// The number appears as the caller passed it, counted from 0: asking for index 3 among three
// printers reports 3.
inline std::string unknown_index(int index) { return "Нет принтера с номером " + std::to_string(index); }
inline std::string cannot_start(std::string_view printer) {
    return "Не удалось начать печать на принтере " + quoted(printer);
}
inline std::string failed(std::string_view printer) { return "Ошибка печати на принтере " + quoted(printer); }
inline std::string no_gui() { return "Печать недоступна: графическая подсистема не запущена"; }

}  // namespace print::messages
