#pragma once
// What the office layer tells its caller when a document call fails, in the
// user's words (a report shows it after «Отчёт не построен: »). The document
// in memory and the one on LibreOffice say the same thing for the same
// fault, so both take their texts from here. A name, path or URL is quoted
// as given; the office program's own message, where there is one, follows
// after a colon as the office gives it.

#include <string>

#include "platform/office/document.h"

namespace office::messages {

std::string quoted(const std::string& name);

std::string document_closed();
std::string no_sheet(int index);
std::string sheet_exists(const std::string& name);
std::string range_outside_sheet();
std::string no_property(Target t, const std::string& name);
std::string no_line(Target t, int index);
std::string bad_lines(bool rows);
std::string no_page_style(const std::string& name);
std::string printer_not_found(const std::string& name);
std::string no_location();
std::string cannot_open(const std::string& url);
std::string unknown_struct(const std::string& type);

// A value as a failure names it: "число 12", "текст \"абв\"", "пустое значение".
std::string described(const Value& v);
// "ожидается <what>, получено <the value>".
std::string expected(const std::string& what, const Value& got);

}  // namespace office::messages
