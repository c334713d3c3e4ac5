#pragma once
// The words of Latin letters in a text the program shows a user, leaving out
// what stands in double quotation marks and the names given (of things the
// program works with, or a path the test made): what remains should be
// none, since the program's own words are Russian.

#include <cctype>
#include <string>
#include <vector>

namespace test {

inline std::string LatinWordsIn(std::string text, const std::vector<std::string>& names = {}) {
    for (const std::string& n : names)
        for (std::size_t at; !n.empty() && (at = text.find(n)) != std::string::npos;) text.replace(at, n.size(), " ");
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '"') {
            quoted = !quoted;
            ++i;
            continue;
        }
        if (quoted || !std::isalpha(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_')) ++j;
        out += (out.empty() ? "" : " ") + text.substr(i, j - i);
        i = j;
    }
    return out;
}

}  // namespace test
