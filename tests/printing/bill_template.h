#pragma once
// A bill template of list 2 in the test database and its fill through the
// template engine in the order every document calls it: header values, the
// table with partner and group headings, the end block moved below the
// table, end values. Shared by the engine's tests on the recording fake and
// on LibreOffice, and by the benchmark.
//
// The workbook is office_test::make_template's: header rows 1 to 3 (D3),
// end block rows 4 and 5 (D5), columns A to D.

#include <string>
#include <vector>

#include "platform/office/document.h"
#include "printing/TemplateEngine.h"

namespace bill_test {

inline constexpr long long kFormKod = 7001;
inline constexpr long long kUnicname = 4242;

// The template row (default of list 2) with its variables.
void InsertBillTemplate(const std::string& workbook);

struct Line {
    std::string partner, group, name;
    double cena, kolvo;
};
std::vector<Line> Lines(int count);

// Opens the default template of list 2 and fills it (output false: the
// document stays open in the engine). Returns the row after the table.
int FillBill(printing::template_engine::Engine& engine, const std::vector<Line>& lines);

// The filled three-line bill as a user sees it, in either office program.
void ExpectThreeLineBill(office::Document& d);

}  // namespace bill_test
