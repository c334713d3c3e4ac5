// The template export file (.wvt): a file read is written and read back the
// same; every other file is refused with the reader's own error.
#include "printing/TemplateFile.h"
#include "tests/fuzz/fuzz_target.h"

VORLANTO_FUZZ_TARGET(wvt) {
    wvt::TemplateFile f;
    try {
        f = wvt::Read(input);
    } catch (const wvt::FormatError&) {
        return;
    }
    fuzz::expect(f.variables.size() * wvt::kVariableSize + wvt::kFormSize + 21 + f.workbook.size() == input.size(),
                 "the parts of a .wvt file do not add up to its size");
    fuzz::expect(wvt::Read(wvt::Write(f)) == f, ".wvt does not read back");
}
