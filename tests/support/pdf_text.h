#pragma once
// The text of a PDF file through pdftotext, layout kept; pdftotext's own
// complaint takes the text's place when it fails, so an assertion shows it.

#include <cstdio>
#include <filesystem>
#include <string>

namespace test {

inline std::string PdfText(const std::filesystem::path& pdf) {
    std::string out;
    if (FILE* f = ::popen(("pdftotext -layout '" + pdf.string() + "' - 2>&1").c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        ::pclose(f);
    }
    return out;
}

}  // namespace test
