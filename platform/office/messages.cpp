/*
 * Builds the Russian texts of document failures from the values at fault. Each function returns a
 * new string and keeps no state, so calls may come in any order. Names pass through quoted, and
 * expected relies on described to word the value that was received.
 */
#include "platform/office/messages.h"

namespace office::messages {

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

std::string document_closed() { return "документ закрыт"; }

// The index is printed as passed, without a shift to counting from one: 0 reads as 0.
std::string no_sheet(int index) { return "в документе нет листа с индексом " + std::to_string(index); }

std::string sheet_exists(const std::string& name) { return "лист " + quoted(name) + " уже есть в документе"; }

std::string range_outside_sheet() { return "диапазон ячеек выходит за пределы листа"; }

std::string no_property(Target t, const std::string& name) {
    switch (t) {
        case Target::Cells: return "у ячеек нет свойства " + quoted(name);
        case Target::Column:
        case Target::Row: return "у столбцов и строк нет свойства " + quoted(name);
        // Leaves the switch for the page style text below, which also ends the function for a
        // value outside the listed targets.
        case Target::PageStyle: break;
    }
    return "у стилей страниц нет свойства " + quoted(name);
}

// Only Row is worded as a row; any other target reads as a column.
std::string no_line(Target t, int index) {
    return std::string(t == Target::Row ? "на листе нет строки" : "на листе нет столбца") + " с индексом " +
           std::to_string(index);
}

std::string bad_lines(bool rows) {
    return rows ? "неверный индекс или число строк" : "неверный индекс или число столбцов";
}

std::string no_page_style(const std::string& name) { return "в документе нет стиля страницы " + quoted(name); }

std::string printer_not_found(const std::string& name) { return "принтер " + quoted(name) + " не найден"; }

std::string no_location() { return "у документа ещё нет файла: сохраните его под именем"; }

std::string cannot_open(const std::string& url) { return "не удалось открыть " + quoted(url); }

std::string unknown_struct(const std::string& type) { return "неизвестный тип структуры " + quoted(type); }

// The tests run in turn and a sequence is what remains, so as_sequence comes last. A sequence is
// given by its length, not its items: three values read "массив (значений: 3)".
std::string described(const Value& v) {
    if (v.empty()) return "пустое значение";
    if (v.is_bool()) return v.as_bool() ? "логическое значение истина" : "логическое значение ложь";
    if (v.is_number()) return "число " + to_string(v);
    if (v.is_string()) return "текст " + quoted(v.as_string());
    if (v.is_struct()) return "структура " + quoted(v.as_struct().type);
    return "массив (значений: " + std::to_string(v.as_sequence().size()) + ")";
}

std::string expected(const std::string& what, const Value& got) {
    return "ожидается " + what + ", получено " + described(got);
}

}  // namespace office::messages
