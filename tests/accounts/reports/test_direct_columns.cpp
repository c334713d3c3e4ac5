// The shift totals and the sales by waiter printed directly, read back from
// the PDF: at the direct-printing font's own size, with an amount of four
// figures in every column, each word stands inside its column (from its
// column's place to the next column's, the last one to the end of the
// page's rule) and every heading stands apart.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "accounts/Unit_ItogiPrint.h"
#include "printing/Unit_PrintParam.h"
#include "tests/accounts/reports/report_fixture.h"
#include "tests/support/case_names.h"
#include "tests/support/pdf_words.h"

namespace report_test {
namespace {

struct Table {
    const char* name;
    int type;                      // the dialog's report type
    std::vector<double> columns;   // the columns' places, per cent of the printable width
    std::vector<std::string> headings;
};

const Table kTables[] = {
    {"shift totals", 0, {49, 59, 75, 91}, {"Наименование", "К-во", "Сумма", "Сум", "-", "%", "Скидка"}},
    {"sales by waiter", 1, {38, 51, 65, 75, 87}, {"Ф.И.О.", "Заказов", "Сумма", "Скидка", "Наценка", "Касса"}},
};

void PrintTo(const Table& t, std::ostream* os) { *os << t.name; }

class DirectColumns : public ReportTest, public ::testing::WithParamInterface<Table> {
protected:
    TForm_ItogiPrint& d = *Form_ItogiPrint;
    DirectColumns() {
        // A dish of 9390,00 at 25 % off in the first shift's first paid
        // order: 2347,50 of discount, amounts of four figures.
        std::size_t i = 0;
        while (!(Orders()[i].shift == 0 && Orders()[i].shiftClose == 0)) ++i;
        const std::string z = std::to_string(order[i]);
        exec("INSERT INTO ZAKAZ_STR (KOD, KOD_ZAKAZ, KOD_BLUDO_MEROV, NAME_BLUDO, NAME_GROUP, NAME_PARTNER, CENA, "
                  "KOLVO, PERCENT, ENABLE_PERCENT) VALUES (GEN_ID(MY_GEN, 1), " + z +
                  ", 505, 'Осётр', 'Горячее', 'Кухня', 9390, 1, 25, 1)");
        exec("UPDATE ZAKAZ SET SUMMA = SUMMA + 9390, NEW_SUMMA = NEW_SUMMA + 7042.5 WHERE KOD = " + z);
    }
};

TEST_P(DirectColumns, EveryWordStandsInsideItsColumnAndThePageRule) {
    const Table& t = GetParam();
    PrintToPdf();
    Variant(1);
    SelectShift(0);
    d.RadioGroup1.ItemIndex(0);
    d.RadioGroup2.ItemIndex(t.type);
    d.BtnOK.Click();
    ASSERT_TRUE(Printed());
    const std::vector<test::PdfWord> words = test::PdfWords(pdf_);
    ASSERT_FALSE(words.empty());

    // Millimetres from the left margin, as the report places its texts.
    TForm_PrintParam& pp = *Form_PrintParam;
    const double pointsPerMm = 595.28 / 210.0 * pp.WidthScale() / 100.0;
    const int width = 210 - 2 * pp.LeftMargin();
    auto at = [&](double percent) { return static_cast<int>(std::nearbyint(width * percent / 100.0)); };
    auto mm = [&](double points) { return points / pointsPerMm - pp.LeftMargin(); };
    constexpr double kBearing = 0.3;  // a glyph may reach this much before its place

    // The title runs across the page above the table.
    const std::vector<test::PdfWord> title = test::PdfLineOf(words, words.front().text);
    auto inTitle = [&](const test::PdfWord& w) {
        return w.page == title.front().page && w.yMin < title.front().yMax && title.front().yMin < w.yMax;
    };
    std::vector<std::string> outside;
    bool fourFigures = false;
    for (const test::PdfWord& w : words) {
        const double from = mm(w.xMin), to = mm(w.xMax);
        const auto comma = w.text.find(',');
        fourFigures = fourFigures || (comma != std::string::npos && comma >= 4 &&
                                      w.text.find_first_not_of("0123456789") == comma);
        const std::string where = "\"" + w.text + "\" " + std::to_string(from) + "-" + std::to_string(to) + " mm";
        if (from < -kBearing || to > width) outside.push_back(where + " past the rule's ends 0-" + std::to_string(width));
        // A word in the table's columns ends before the next column.
        if (inTitle(w)) continue;
        for (std::size_t k = t.columns.size(); k-- > 0;) {
            if (from + kBearing < at(t.columns[k])) continue;
            const int end = k + 1 < t.columns.size() ? at(t.columns[k + 1]) : width;
            if (to > end) outside.push_back(where + " past its column's end " + std::to_string(end));
            break;
        }
    }
    EXPECT_TRUE(fourFigures) << "no amount of four figures printed";
    EXPECT_EQ(outside, std::vector<std::string>{}) << t.name;

    std::vector<std::string> headings;
    for (const test::PdfWord& h : test::PdfLineOf(words, t.headings.front())) headings.push_back(h.text);
    EXPECT_EQ(headings, t.headings) << t.name;
}

INSTANTIATE_TEST_SUITE_P(Reports, DirectColumns, ::testing::ValuesIn(kTables),
                         [](const ::testing::TestParamInfo<Table>& i) { return test::CaseName(i.param.name); });

}  // namespace
}  // namespace report_test
