/*
 * Turns A1-style text into zero-based ranges and back. parse_range() splits the text at the colon,
 * has each side read into an optional column and an optional row, then decides from which of these
 * are present whether it is a cell range, whole columns or whole rows. Text that does not fit
 * gives nullopt instead of an exception.
 */
#include "platform/office/cell_ref.h"

#include <algorithm>
#include <cctype>

namespace office {

std::optional<int> column_index(std::string_view letters) {
    if (letters.empty() || letters.size() > 3) return std::nullopt;
    int n = 0;
    for (char c : letters) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return std::nullopt;
        // Letters are digits from 1 to 26, with no zero. For "AB", A gives 1 and B gives 1 * 26 +
        // 2 = 28; the final minus one makes 27.
        n = n * 26 + (std::toupper(static_cast<unsigned char>(c)) - 'A' + 1);
    }
    return n - 1;
}

std::string column_letters(int col) {
    std::string s;
    // Taking one off before the division undoes the missing zero digit. Column 27 starts with n =
    // 28, gives B, goes on with n = 1, gives A, and ends with "AB".
    for (int n = col + 1; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
    return s;
}

namespace {

struct Part {
    std::optional<int> col, row;  // either may be missing (whole row/column)
};

std::optional<Part> parse_part(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && s[i] == '$') ++i;
    std::size_t letters = i;
    while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) ++i;
    Part p;
    if (i > letters) {
        p.col = column_index(s.substr(letters, i - letters));
        if (!p.col) return std::nullopt;
    } else if (letters != 0) {
        return std::nullopt;  // "$" without letters
    }
    if (i < s.size() && s[i] == '$') {
        if (!p.col) return std::nullopt;
        ++i;
    }
    std::size_t digits = i;
    long row = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        row = row * 10 + (s[i] - '0');
        // Stopping here keeps a long run of digits from overflowing row.
        if (row > 100000000) return std::nullopt;
        ++i;
    }
    if (i != s.size()) return std::nullopt;
    if (i > digits) {
        if (row < 1) return std::nullopt;
        p.row = static_cast<int>(row - 1);
    }
    if (!p.col && !p.row) return std::nullopt;
    return p;
}

}  // namespace

std::optional<Range> parse_range(std::string_view ref, int sheet, int column_limit, int row_limit) {
    auto colon = ref.find(':');
    auto first = parse_part(ref.substr(0, colon));
    if (!first) return std::nullopt;
    Part second = *first;
    if (colon != std::string_view::npos) {
        auto p = parse_part(ref.substr(colon + 1));
        if (!p) return std::nullopt;
        second = *p;
    }
    // A single part must be a cell; a pair must be cells, columns or rows alike.
    bool cells = first->col && first->row && second.col && second.row;
    // The colon is required because a single part is copied into second: "A" alone is refused
    // while "A:A" is a column.
    bool cols = first->col && !first->row && second.col && !second.row && colon != std::string_view::npos;
    bool rows = !first->col && first->row && !second.col && second.row && colon != std::string_view::npos;
    if (!cells && !cols && !rows) return std::nullopt;
    // Starts as the whole sheet, so an axis the text leaves out keeps its full span: "A:C" gets
    // rows 0 to row_limit - 1.
    Range r{sheet, 0, 0, column_limit - 1, row_limit - 1};
    if (first->col) {
        r.col1 = std::min(*first->col, *second.col);
        r.col2 = std::max(*first->col, *second.col);
    }
    if (first->row) {
        r.row1 = std::min(*first->row, *second.row);
        r.row2 = std::max(*first->row, *second.row);
    }
    if (r.col2 >= column_limit || r.row2 >= row_limit) return std::nullopt;
    return r;
}

std::string a1(int col, int row) { return column_letters(col) + std::to_string(row + 1); }

std::string a1(const Range& r) {
    std::string s = a1(r.col1, r.row1);
    if (r.col1 != r.col2 || r.row1 != r.row2) s += ":" + a1(r.col2, r.row2);
    return s;
}

}  // namespace office
