#pragma once
// How numbers and dates read as text (Field::AsString) are written. The
// program installs the locale's formats at start-up (general number format,
// decimal separator, short date); the defaults are neutral.

#include <functional>
#include <string>

#include "platform/text/datetime.h"

namespace db {

struct TextFormats {
    char decimalSeparator = '.';  // also used for exact NUMERIC values
    std::function<std::string(double)> floatText;                // default: up to 15 significant digits
    std::function<std::string(text::DateTime)> dateText;         // default: dd.mm.yyyy
    std::function<std::string(text::DateTime)> timeText;         // default: hh:mm:ss
    std::function<std::string(text::DateTime)> dateTimeText;     // default: date, blank, time (date only at midnight)
};

// Set once at start-up, before other threads read fields.
void SetTextFormats(TextFormats formats);
const TextFormats& GetTextFormats();

}  // namespace db
