#pragma once
// Reading the register simulator's journal in tests.

#include <fstream>
#include <regex>
#include <set>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

// The receipts of the journal that ended more than once (closed and then
// cancelled, or closed twice): a register closes a receipt at one moment, so
// this is empty on any journal, whenever its program was killed.
inline std::vector<std::string> ReceiptsEndedTwice(const std::string& journal) {
    std::ifstream in(journal);
    std::map<std::string, int> ends;
    const std::regex ended(".*ЧЕК (\\d+) (ЗАКРЫТ|АННУЛИРОВАН)$");
    std::smatch m;
    for (std::string l; std::getline(in, l);)
        if (std::regex_match(l, m, ended)) ++ends[m[1]];
    std::vector<std::string> twice;
    for (const auto& [number, n] : ends)
        if (n > 1) twice.push_back(number);
    return twice;
}

// The totals ("ИТОГ") of the receipts closed and kept, in the order closed.
inline std::vector<std::string> ClosedReceiptTotals(const std::string& journal) {
    std::ifstream in(journal);
    std::map<std::string, std::string> closed;  // receipt number -> total
    std::vector<std::string> order;
    const std::regex total(".*ИТОГ (\\S+)$"), closedLine(".*ЧЕК (\\d+) ЗАКРЫТ$"), cancelled(".*ЧЕК (\\d+) АННУЛИРОВАН$");
    std::string last;
    std::smatch m;
    for (std::string l; std::getline(in, l);) {
        if (std::regex_match(l, m, total)) last = m[1];
        if (std::regex_match(l, m, closedLine)) {
            closed[m[1]] = last;
            order.push_back(m[1]);
        }
        if (std::regex_match(l, m, cancelled)) closed.erase(m[1]);
    }
    std::vector<std::string> out;
    for (const std::string& n : order)
        if (closed.count(n)) out.push_back(closed[n]);
    return out;
}

// A receipt the register closed and kept, as its journal shows it.
struct KeptReceipt {
    std::string number;
    std::vector<std::pair<std::string, std::string>> items;  // name, amount ("120.00")
    std::string total;
};

// Every receipt of the journal closed and kept, in the order closed.
inline std::vector<KeptReceipt> KeptReceipts(const std::string& journal) {
    std::ifstream in(journal);
    const std::regex opened(".*ЧЕК (\\d+) ПРОДАЖА.*"), item(".*ПОЗИЦИЯ \"(.*)\" \\S+ x \\S+ = (\\S+) ОТДЕЛ \\d+$"),
        total(".*ИТОГ (\\S+)$"), closedLine(".*ЧЕК (\\d+) ЗАКРЫТ$"), cancelled(".*ЧЕК (\\d+) АННУЛИРОВАН$");
    std::vector<KeptReceipt> kept;
    KeptReceipt current;
    std::smatch m;
    for (std::string l; std::getline(in, l);) {
        if (std::regex_match(l, m, opened)) current = KeptReceipt{m[1], {}, {}};
        else if (std::regex_match(l, m, item)) current.items.emplace_back(m[1], m[2]);
        else if (std::regex_match(l, m, total)) current.total = m[1];
        else if (std::regex_match(l, m, closedLine)) kept.push_back(current);
        else if (std::regex_match(l, m, cancelled))
            std::erase_if(kept, [&](const KeptReceipt& r) { return r.number == m[1].str(); });
    }
    return kept;
}

}  // namespace test
