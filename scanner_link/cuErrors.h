#pragma once
// The driver's result codes and their messages, as the program shows them.

#include <span>
#include <string>

struct TEntry {
    int Code;
    const char* Message;
};

// Every row, in the order of the table.
std::span<const TEntry> DriverErrors();
// The message of a code; the text of -199 ("Неопознанная ошибка") for a code the table lacks.
std::string DriverErrorMessage(int code);
