#pragma once
// The workstation's own print settings beside the program: the print mode
// in PrintSrv.txt (one line) and the report variant with the direct-printing
// page in MyPrtPar.txt (nine lines). A line that does not read leaves its
// setting at the default, and the rest of the file still loads.

#include <string>
#include <vector>

namespace printing::print_files {

inline constexpr const char* kPrintSrv = "PrintSrv.txt";
inline constexpr const char* kMyPrtPar = "MyPrtPar.txt";

// The print mode stored, 0 when the file is missing (it is then written
// with "0") or its line is no mode.
int ReadPrintMode();
void WritePrintMode(int mode);

// Rewrites MyPrtPar.txt: the variant on line 1, lines 2 to 9 from the
// direct-printing window's controls.
void WriteMyPrtPar(int variant);
// The nine lines of a variant and the current direct-printing values.
std::vector<std::string> MyPrtParLines(int variant);
// Reads MyPrtPar.txt into the report variant and the direct-printing window
// (a missing or empty file is written with the defaults first).
void LoadMyPrtPar();

}  // namespace printing::print_files
