// The serial printer descriptions of the kitchen sections: read or refused;
// a description read is written and read back to the same printer.
#include "printing/ComPrinter.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

bool same(const ComPrinterSlot& a, const ComPrinterSlot& b) {
    return a.port == b.port && a.speed == b.speed && a.cut == b.cut && a.cp866 == b.cp866 && a.width == b.width &&
           a.commandSet == b.commandSet;
}

}  // namespace

VORLANTO_FUZZ_TARGET(com_printer) {
    ComPrinterSlot slot;
    try {
        ReadComPrinterSpec(input, slot);
    } catch (const ComPrinterSpecError&) {
        return;
    }
    fuzz::expect(IsComPrinterSpec(input), "a text that is no description was read");
    const std::string described = ComPrinterSpec(slot);
    fuzz::expect(IsComPrinterSpec(described), "a printer written as no description");
    ComPrinterSlot again;
    ReadComPrinterSpec(described, again);
    fuzz::expect(same(slot, again), "a description does not read back");
}
