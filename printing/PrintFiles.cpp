/*
 * Keeps two small settings files in the program folder and moves values between their lines and
 * the controls of the settings windows. MyPrtParLines emits nine lines that LoadMyPrtPar picks
 * apart by index, so a change of order in one needs the same change in the other. Form_PrintParam
 * must exist before either runs, and loading also needs Form_VariantsPrint.
 */
#include "printing/PrintFiles.h"

#include <filesystem>

#include "platform/shell/files.h"
#include "platform/shell/shell.h"
#include "platform/text/format.h"
#include "printing/Unit_PrintParam.h"
#include "printing/Unit_VariantsPrint.h"

namespace printing::print_files {
namespace {

std::filesystem::path File(const char* name) { return shell::program_file(name); }

// A missing file and an undecodable one both come back empty, so callers have one case to handle.
std::vector<std::string> Lines(const char* name) {
    const auto path = File(name);
    if (!std::filesystem::exists(path)) return {};
    try {
        return shell::read_text_lines(path);
    } catch (const shell::FileError&) {
        // Bytes that are no text: as if the file said nothing.
        return {};
    }
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// A whole number within [lo, hi], else nothing.
bool Number(const std::string& s, int lo, int hi, int& out) {
    std::int32_t v = 0;
    // out is written only on success, so the caller's earlier value survives a bad line.
    if (!text::try_str_to_int32(Trim(s), v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

int ReadPrintMode() {
    if (!std::filesystem::exists(File(kPrintSrv))) {
        WritePrintMode(0);
        return 0;
    }
    const std::vector<std::string> lines = Lines(kPrintSrv);
    int mode = 0;
    // An existing file with no usable line gives 0 and is left as it is.
    if (lines.empty() || !Number(lines[0], 0, 2, mode)) return 0;
    return mode;
}

void WritePrintMode(int mode) { shell::write_text_lines(File(kPrintSrv), {std::to_string(mode)}); }

std::vector<std::string> MyPrtParLines(int variant) {
    TForm_PrintParam& p = *Form_PrintParam;
    return {std::to_string(variant),
            std::to_string(p.LeftMargin()),
            std::to_string(p.TopMargin()),
            std::to_string(p.WidthScale()),
            std::to_string(p.HeightScale()),
            std::to_string(p.LinePitch()),
            p.LineExist.Checked() ? "1" : "0",
            p.FontDialog1.Font().Name(),
            std::to_string(p.FontDialog1.Font().Size())};
}

void WriteMyPrtPar(int variant) { shell::write_text_lines(File(kMyPrtPar), MyPrtParLines(variant)); }

void LoadMyPrtPar() {
    TForm_PrintParam& p = *Form_PrintParam;
    std::vector<std::string> lines = Lines(kMyPrtPar);
    if (lines.empty()) {
        // The controls get their defaults first because WriteMyPrtPar reads them from there.
        p.SetDefaults();
        WriteMyPrtPar(0);
        lines = Lines(kMyPrtPar);
    }
    ui::RadioGroup& variant = Form_VariantsPrint->RadioGroup1;
    ui::UpDown* const counters[] = {&p.OWidth, &p.OHeight, &p.MWidth, &p.MHeight, &p.HStr};
    for (std::size_t i = 0; i < lines.size() && i < 9; ++i) {
        const std::string& l = lines[i];
        int v = 0;
        if (i == 0) {
            // Only the first character counts: "12" selects 1, while " 1" changes nothing.
            if (!l.empty() && l[0] >= '0' && l[0] <= '2') variant.ItemIndex(l[0] - '0');
        } else if (i <= 5) {
            ui::UpDown& c = *counters[i - 1];
            // A number outside the control's own range is skipped, not clamped.
            if (Number(l, c.Min(), c.Max(), v)) c.Position(v);
        } else if (i == 6) {
            p.LineExist.Checked(l == "1");
        } else if (i == 7) {
            if (!Trim(l).empty()) p.FontDialog1.Font().Name(l);
        } else if (Number(l, 1, 400, v)) {
            p.FontDialog1.Font().Size(v);
        }
    }
}

}  // namespace printing::print_files
