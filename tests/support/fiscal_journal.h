#pragma once
// Reading the register simulator's journal in tests.

#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace test {

// Receipts the register closed and kept: a receipt cancelled afterwards (the
// register's own record of an interrupted one) does not count.
inline int ClosedReceipts(const std::string& journal) {
    std::ifstream in(journal);
    std::set<std::string> closed;
    const std::regex closedLine(".*ЧЕК (\\d+) ЗАКРЫТ$"), cancelled(".*ЧЕК (\\d+) АННУЛИРОВАН$");
    std::smatch m;
    for (std::string l; std::getline(in, l);) {
        if (std::regex_match(l, m, closedLine)) closed.insert(m[1]);
        if (std::regex_match(l, m, cancelled)) closed.erase(m[1]);
    }
    return static_cast<int>(closed.size());
}

}  // namespace test
