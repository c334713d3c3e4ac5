// The template export file (.wvt): a file read is written and read back the
// same; every other file is refused with the reader's own error.
#include "printing/TemplateFile.h"
#include "tests/fuzz/fuzz_target.h"

VORLANTO_FUZZ_TARGET(wvt) {
    printing::template_file::TemplateFile f;
    try {
        f = printing::template_file::Read(input);
    } catch (const printing::template_file::FormatError&) {
        return;
    }
    fuzz::expect(f.variables.size() * printing::template_file::kVariableSize + printing::template_file::kFormSize + 21 + f.workbook.size() == input.size(),
                 "the parts of a .wvt file do not add up to its size");
    fuzz::expect(printing::template_file::Read(printing::template_file::Write(f)) == f, ".wvt does not read back");
}
