// The shift totals and the account statistics through the template engine
// itself, in the Excel dialect of the recording office fake: the cells of
// the filled workbook read back from the calls that wrote them.

#include <gtest/gtest.h>

#include "accounts/Unit_ItogiPrint.h"
#include "accounts/Unit_PrintLS.h"
#include "core/TemplateCache.h"
#include "core/Unit_Base.h"
#include "core/Util_OpenOffice.h"
#include "platform/office/classes.h"
#include "platform/text/format.h"
#include "tests/accounts/reports/report_fixture.h"
#include "tests/platform/office/template_fill.h"

namespace report_test {
namespace {

struct Var {
    const char* name;
    int location;  // 3 header, 1 heading rows, 0 table, 4 end block
    const char* xs;
    const char* xe;
    const char* staticText;  // non-empty: a caption in place of the value
};

// The small template of the office tests (header rows 1 to 3, end block rows
// 4 and 5, columns A to D) with the report's variables.
const Var kVars[] = {
    {"period", 3, "A2", "D2", ""},         {"part", 1, "A", "D", ""},
    {"group", 1, "A", "D", ""},            {"kolvo", 0, "A", "A", ""},
    {"name", 0, "B", "B", ""},             {"summa", 0, "C", "C", ""},
    {"my_summa", 0, "D", "D", ""},         {"sgr", 0, "B", "B", "Итого за группу"},
    {"summa_gr", 0, "C", "C", ""},         {"spart", 0, "B", "B", "Итого за партнёра"},
    {"summa_p", 0, "C", "C", ""},          {"summa_all", 4, "B1", "B1", ""},
    {"my_summa_all", 4, "C1", "C1", ""},
};

class TemplateReports : public ReportTest {
protected:
    office::FakeOffice fake;

    void Template(int list) {
        const std::string kod = std::to_string(9600 + list), unic = std::to_string(7600 + list);
        exec("INSERT INTO PRINT_FORMS (KOD, OBRAZ, KOD_SPISKA, NAME_SHABLON, HEAD_YX, TAIL_YX, START_LINE, END_LINE, "
             "SETKA, DEFAUL, ZOOM, UNICNAME, SHABLON) VALUES (" + kod + ", 0, " + std::to_string(list) +
             ", 'Итоги', 'D3', 'D5', 'A', 'D', 1, 1, 90, " + unic + ", 'workbook')");
        for (const Var& v : kVars)
            exec("INSERT INTO PRINT_VARIABLES (KOD_FORMA, NAMEVAR, NAME, ENABLED, LOCATION, X_START, X_END, MERGEE, "
                 "WRAPP, MY_HORIZONTAL_ALIGNMENT, HORIZONTAL_ALIGNMENT, TEXT_BEFORE_VALUE, TEXT_AFTER_VALUE, "
                 "STATIC_TYPE, TEXT_STATIC, MY_FONT, FONT_NAME, FONT_SIZE, FONT_BOLD, FONT_ITALIC, FONT_UNDERLINE, "
                 "SETKA) VALUES (" + kod + ", '" + v.name + "', '" + v.name + "', 1, " + std::to_string(v.location) +
                 ", '" + v.xs + "', '" + v.xe + "', 0, 0, 0, 0, '', '', " + (*v.staticText ? "1" : "0") + ", '" +
                 v.staticText + "', 0, 'DejaVu Sans', 10, 0, 0, 0, 0)");
        const std::string cache =
            (home.Path() / "templates" / core::template_cache::CachedTemplateName(std::stoll(unic))).string();
        office_test::make_template(fake.office(), OOFileUrl(cache));
        fake.clear_journal();
        Variant(0);
    }
    // The value of the lowest written cell of a column: the end block's.
    std::string Last(const Cells& cells, int column) {
        std::string v;
        for (const auto& [at, value] : cells)
            if (at.second == column) v = value;
        return v;
    }
    // The row holding `text` in column B.
    int RowOf(const Cells& cells, const std::string& text) {
        for (const auto& [at, value] : cells)
            if (at.second == 2 && value == text) return at.first;
        ADD_FAILURE() << "no " << text;
        return -1;
    }
};

TEST_F(TemplateReports, ShiftTotalsOfTheSecondShift) {
    Template(5);
    SelectShift(1);
    TForm_ItogiPrint& d = *Form_ItogiPrint;
    d.RadioGroup1.ItemIndex(0);
    d.RadioGroup2.ItemIndex(0);
    d.BtnOK.Click();
    const Cells cells = ExcelCells(fake.journal());
    ASSERT_FALSE(cells.empty()) << (Messages().empty() ? "" : Messages()[0]);
    EXPECT_EQ(cells.at({2, 1}), "Итоги смены. Начальник смены - Администратор. Дата смены - 11.05.2024");
    // The second shift took the deferred order of the first: its dishes here.
    const auto took = [](const Order& o) { return o.status > 2 && o.shiftClose == 1; };
    for (const char* dish : {"Борщ", "Чай"}) {
        const int row = RowOf(cells, dish);
        const auto of = [&](const Line& l) { return l.name == dish; };
        EXPECT_DOUBLE_EQ(Number(cells.at({row, 3})), LineSum(took, of, [](const Line& l) { return l.Summa(); }));
    }
    const auto all = [](const Line&) { return true; };
    EXPECT_DOUBLE_EQ(Number(Last(cells, 2)), LineSum(took, all, [](const Line& l) { return l.Summa(); }));
    EXPECT_DOUBLE_EQ(Number(Last(cells, 3)), LineSum(took, all, [](const Line& l) { return l.MySumma(); }));
}

TEST_F(TemplateReports, OneAccountStatistics) {
    Template(4);
    Form_Base->QLS.Close();
    Form_Base->QLS.Open();
    ASSERT_TRUE(Form_Base->QLS.Locate("KOD", db::Value(static_cast<long long>(account[0]))));
    TForm_PrintLS& p = *Form_PrintLS;
    p.Start_Date.DateTime(text::str_to_date("10.05.2024"));
    p.End_Date.DateTime(text::str_to_date("12.05.2024"));
    p.RadioGroup2.ItemIndex(0);
    p.RadioGroup1.ItemIndex(0);
    p.BtnOKClick(p);
    const Cells cells = ExcelCells(fake.journal());
    ASSERT_FALSE(cells.empty()) << (Messages().empty() ? "" : Messages()[0]);
    EXPECT_EQ(cells.at({2, 1}), "Статистический анализ по Л/Сч. \"Альфа\" за период с 10.05.2024 по 12.05.2024");
    const auto alfa = [](const Order& o) { return o.shiftClose >= 0 && o.account == 0; };
    const auto all = [](const Line&) { return true; };
    EXPECT_DOUBLE_EQ(Number(Last(cells, 2)), LineSum(alfa, all, [](const Line& l) { return l.Summa(); }));
    // What the account was charged: markup and discount by sum included.
    EXPECT_DOUBLE_EQ(Number(Last(cells, 3)),
                     LineSum(alfa, all, [](const Line& l) { return l.MySumma(); }) +
                         Sum(alfa, [](const Order& o) { return o.nacenka - o.kassaSumma; }));
}

}  // namespace
}  // namespace report_test
