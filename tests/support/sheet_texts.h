#pragma once
// Texts a user may type (a name, a dish, an order's note) that a spreadsheet
// would take for a formula or a number unless it is told they are texts,
// and the SQL literal that stores one as it is.

#include <string>
#include <vector>

namespace test {

inline const std::vector<std::string> kFormulaLikeTexts = {"=1+1", "+1", "-1", "@SUM(A1)", "=HYPERLINK(\"http://x\")",
                                                           "0012", "'в кавычке", "1e5"};

inline std::string SqlText(const std::string& t) {
    std::string out = "'";
    for (char c : t) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

}  // namespace test
