/*
 * Converts printer settings between a slot and their stored forms. The description has fixed
 * columns, so ComPrinterSpec and ReadComPrinterSpec must agree on every position. Both readers
 * check their numbers before they change the slot, so a rejected text or width leaves it as it
 * was.
 */
#include "printing/ComPrinter.h"

#include <cmath>
#include <cstdio>

namespace {

// The descriptions are plain ASCII; a text with other characters is counted
// by characters, not bytes, so that it is never mistaken for one.
std::size_t characters(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// `from` counts from 1. Leading blanks are skipped, so " 42" and "042" both give 42; an empty
// field, or a blank after the digits, throws.
int number(std::string_view desc, std::size_t from, std::size_t count, const char* what) {
    std::string_view digits = desc.substr(from - 1, count);
    while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
    auto none = [&] {
        throw ComPrinterSpecError("в описании COM-принтера \"" + std::string(desc) + "\" нет числа в поле " + what);
    };
    int v = 0;
    if (digits.empty()) none();
    for (char c : digits) {
        // Checking v before the multiplication keeps it at 1000000009 at most, which fits an int.
        if (c < '0' || c > '9' || v > 100000000) none();
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

bool IsComPrinterSpec(std::string_view text) {
    // The length is tested first, which makes reading the fifth character valid.
    return characters(text) == 33 && text.size() == 33 && text.substr(0, 3) == "com" && text[4] == ' ';
}

void ReadComPrinterSpec(std::string_view desc, ComPrinterSlot& slot) {
    if (!IsComPrinterSpec(desc)) 
        throw ComPrinterSpecError("\"" + std::string(desc) + "\" не является описанием COM-принтера");
    const int speed = number(desc, 6, 6, "скорости");
    const int width = number(desc, 28, 3, "ширины строки");
    const int commandSet = number(desc, 32, 2, "системы команд");
    slot.port = std::string(desc.substr(0, 4));
    slot.speed = speed;
    // Counted from 0, the cut text fills 12 to 20 and the code page 22 to 25. "NoAutoCut" does not
    // clear a cut set earlier, so a reused slot keeps it.
    if (desc.substr(12, 9) == "  AutoCut") slot.cut = true;
    if (desc.substr(22, 4) == "1251") slot.cp866 = false;
    slot.width = width;
    slot.commandSet = commandSet;
}

std::string ComPrinterSpec(const ComPrinterSlot& slot) {
    // The port as it is: a NUL byte in it must not cut the description short.
    char buf[64];
    // Both choices of each text are padded to equal length, making this part 29 characters. Only
    // with a four-character port and numbers that fit their fields does the result have the 33
    // that can be read back.
    std::snprintf(buf, sizeof buf, " %06d%s%s %03d %02d", slot.speed, slot.cut ? "   AutoCut" : " NoAutoCut",
                  slot.cp866 ? "  866" : " 1251", slot.width, slot.commandSet);
    return slot.port + buf;
}

void ReadPrtZakazCom(std::string_view port, int speed, double width, std::string_view letter, double codePage,
                     ComPrinterSlot& slot) {
    // Also stops NaN and infinity, whose conversion to int below would be undefined.
    if (!std::isfinite(width) || width < 0 || width > 100000)
        throw ComPrinterSpecError("ширина строки COM-принтера для заказа вне допустимых пределов");
    slot.port = std::string(port);
    slot.speed = speed;
    slot.width = static_cast<int>(std::nearbyint(width));
    slot.cp866 = codePage == 1.0;
    if (letter == "Y" || letter == "N") {
        slot.commandSet = 0;
        slot.cut = letter == "Y";
    } else if (!letter.empty()) {
        const char c = letter.front();
        // Upper case means cut, lower case none: "A" is set 1 with cut, "b" set 2 without. Other
        // letters leave the command set alone, and an empty text leaves the cut as well.
        slot.cut = static_cast<unsigned char>(c) <= 96;
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper == 'A') slot.commandSet = 1;
        if (upper == 'B') slot.commandSet = 2;
    }
}
