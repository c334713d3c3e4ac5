#pragma once
// Where each word of a PDF stands (pdftotext -bbox) and the document's
// title (pdfinfo): what a printed page shows and how a viewer names it.

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace test {

struct PdfWord {
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string text;
};

inline std::string PdfShell(const std::string& command) {
    std::string out;
    if (FILE* f = ::popen((command + " 2>&1").c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        ::pclose(f);
    }
    return out;
}

// Every word of every page in reading order; the entities pdftotext writes
// for & < > " are turned back.
inline std::vector<PdfWord> PdfWords(const std::filesystem::path& pdf) {
    std::vector<PdfWord> out;
    std::istringstream in(PdfShell("pdftotext -bbox '" + pdf.string() + "' -"));
    std::string l;
    int page = 0;
    while (std::getline(in, l)) {
        if (l.find("<page ") != std::string::npos) ++page;
        const auto at = l.find("<word ");
        if (at == std::string::npos) continue;
        PdfWord w;
        w.page = page;
        if (std::sscanf(l.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &w.xMin, &w.yMin,
                        &w.xMax, &w.yMax) != 4)
            continue;
        const auto b = l.find('>', at) + 1, e = l.find("</word>");
        if (e == std::string::npos) continue;
        const std::string raw = l.substr(b, e - b);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            static const std::pair<const char*, char> entities[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
            bool replaced = false;
            for (const auto& [name, c] : entities)
                if (raw.compare(i, std::char_traits<char>::length(name), name) == 0) {
                    w.text += c;
                    i += std::char_traits<char>::length(name) - 1;
                    replaced = true;
                    break;
                }
            if (!replaced) w.text += raw[i];
        }
        out.push_back(w);
    }
    return out;
}

// The words on the line of `word` (the first one so spelled), left to right.
inline std::vector<PdfWord> PdfLineOf(const std::vector<PdfWord>& words, const std::string& word) {
    std::vector<PdfWord> line;
    const PdfWord* anchor = nullptr;
    for (const PdfWord& w : words)
        if (w.text == word) {
            anchor = &w;
            break;
        }
    if (!anchor) return line;
    for (const PdfWord& w : words)
        if (w.page == anchor->page && w.yMin < anchor->yMax && anchor->yMin < w.yMax) line.push_back(w);
    std::sort(line.begin(), line.end(), [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
    return line;
}

// The words of a page that the page's sources do not hold: a word passes
// when it is made of pieces of the held texts, each piece a word of one or
// a part of one at least two characters long (cells that overlap run their
// texts together into one word).
inline std::vector<std::string> PdfWordsNotHeld(const std::vector<PdfWord>& words, const std::vector<std::string>& held) {
    // Characters, not bytes: a piece never splits one.
    auto starts = [](const std::string& t, std::size_t i) {
        return i == t.size() || (static_cast<unsigned char>(t[i]) & 0xC0) != 0x80;
    };
    auto chars = [&](const std::string& p) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < p.size(); ++i) n += starts(p, i);
        return n;
    };
    std::vector<std::string> whole;
    for (const std::string& h : held) {
        std::istringstream in(h);
        for (std::string w; in >> w;) whole.push_back(w);
    }
    auto piece = [&](const std::string& p) {
        if (std::find(whole.begin(), whole.end(), p) != whole.end()) return true;
        for (const std::string& h : held)
            if (chars(p) >= 2 && h.find(p) != std::string::npos) return true;
        return false;
    };
    std::vector<std::string> out;
    for (const PdfWord& w : words) {
        const std::string& t = w.text;
        std::vector<bool> reach(t.size() + 1, false);
        reach[0] = true;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (reach[i])
                for (std::size_t j = i + 1; j <= t.size(); ++j)
                    if (starts(t, j) && !reach[j] && piece(t.substr(i, j - i))) reach[j] = true;
        if (!reach[t.size()]) out.push_back(t);
    }
    return out;
}

// Where a table's headings and one row of its values fail to stand in
// columns: heading i must lie over value i, and no later heading over it
// (a wide heading may reach over the next column). Empty when they do.
inline std::vector<std::string> PdfHeadingsNotOver(const std::vector<PdfWord>& headings,
                                                   const std::vector<PdfWord>& values) {
    std::vector<std::string> out;
    if (headings.size() != values.size()) {
        out.push_back(std::to_string(headings.size()) + " headings over " + std::to_string(values.size()) + " values");
        return out;
    }
    for (std::size_t i = 0; i < values.size(); ++i)
        for (std::size_t k = i; k < headings.size(); ++k) {
            const bool over = headings[k].xMin <= values[i].xMax && values[i].xMin <= headings[k].xMax;
            if (over != (k == i))
                out.push_back("\"" + headings[k].text + "\" " + std::to_string(headings[k].xMin) + "-" +
                              std::to_string(headings[k].xMax) + (over ? " over " : " not over ") + "\"" +
                              values[i].text + "\" " + std::to_string(values[i].xMin) + "-" +
                              std::to_string(values[i].xMax));
        }
    return out;
}

// The "Title:" line of pdfinfo, as the viewer shows it.
inline std::string PdfTitle(const std::filesystem::path& pdf) {
    std::istringstream in(PdfShell("pdfinfo '" + pdf.string() + "'"));
    std::string l;
    while (std::getline(in, l))
        if (l.rfind("Title:", 0) == 0) {
            const auto v = l.find_first_not_of(' ', 6);
            return v == std::string::npos ? std::string() : l.substr(v);
        }
    return {};
}

}  // namespace test
