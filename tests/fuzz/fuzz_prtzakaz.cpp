// The bill printer's row "PrtZakazCom" (its fields taken from the lines of the
// input) and PrtZakaz.txt, the closed order's text for outside programs:
// every line of any CP1251 text is written and read back unchanged.
#include <cmath>
#include <cstdlib>

#include "platform/shell/files.h"
#include "platform/text/codepage.h"
#include "printing/ComPrinter.h"
#include "tests/fuzz/fuzz_target.h"

VORLANTO_FUZZ_TARGET(prtzakaz) {
    const std::vector<std::string> fields = shell::split_lines(input);
    auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
    ComPrinterSlot slot;
    try {
        ReadPrtZakazCom(field(0), static_cast<int>(std::strtol(field(1).c_str(), nullptr, 10)),
                        std::strtod(field(2).c_str(), nullptr), field(3), std::strtod(field(4).c_str(), nullptr), slot);
        fuzz::expect(slot.width >= 0 && slot.width <= 100000, "a bill printer with an impossible line width");
        fuzz::expect(slot.commandSet >= 0 && slot.commandSet <= 2, "a bill printer with an unknown command set");
    } catch (const ComPrinterSpecError&) {
    }

    std::vector<std::string> lines;
    try {
        lines = shell::split_lines(text::from_cp1251(input));
    } catch (const text::EncodingError&) {
        return;  // the one byte CP1251 leaves undefined
    }
    for (std::string& l : lines)  // a line end inside a line is no line of the file
        for (char& c : l)
            if (c == '\r') c = ' ';
    const std::filesystem::path file = fuzz::scratch_dir() / "PrtZakaz.txt";
    shell::write_text_lines(file, lines);
    fuzz::expect(shell::read_text_lines(file) == lines, "PrtZakaz.txt does not read back");
}
