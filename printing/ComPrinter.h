#pragma once
// The settings of one serial receipt or kitchen printer, and the two stored
// forms they come from: the 33-character description kept as the text of a
// kitchen section ("SECTION_1" .. "SECTION_5") and the bill printer's row
// "PrtZakazCom".

#include <stdexcept>
#include <string>
#include <string_view>

struct ComPrinterSlot {
    std::string port = "com1";  // "com1" .. "com9" as chosen
    int speed = 9600;
    bool cut = false;           // cut the paper after each document
    bool cp866 = true;          // false: send Windows-1251 as stored
    int width = 40;             // characters per line
    int commandSet = 0;         // 0 Epson, 1 Pelgor, 2 TM200
};

// A stored description that claims to be one but does not read as one.
class ComPrinterSpecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True exactly when the text is 33 characters long, begins with "com" and
// has a blank as its fifth character.
bool IsComPrinterSpec(std::string_view text);

// Reads a description into the slot: port, speed, width and command set;
// the cut only when the text says "AutoCut", code page 1251 only when it
// says "1251" (otherwise the slot keeps what it had). Throws
// ComPrinterSpecError when a number field holds no number.
void ReadComPrinterSpec(std::string_view desc, ComPrinterSlot& slot);

// The description of a slot: "com3 019200   AutoCut  866 042 01".
std::string ComPrinterSpec(const ComPrinterSlot& slot);

// The bill printer's row: STRING_PARAM the port, INTEGER_PARAM the speed,
// FLOAT_PARAM the width, MEMO_PARAM one letter for command set and cut,
// DATE_PARAM 1.0 for code page 866. Throws ComPrinterSpecError for a width
// that is no line width.
void ReadPrtZakazCom(std::string_view port, int speed, double width, std::string_view letter, double codePage,
                     ComPrinterSlot& slot);
