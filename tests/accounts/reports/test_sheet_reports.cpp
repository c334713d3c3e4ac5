// The reports that build their own sheets, over the known orders: the sales
// by waiter in Excel, in OpenOffice and on a PDF printer, and the per-dish
// statistics chosen in their dialog, in Excel and OpenOffice.

#include <gtest/gtest.h>

#include "printing/Unit_PrintParam.h"
#include "tests/support/pdf_words.h"

#include <algorithm>
#include <map>

#include "accounts/Report_Services.h"
#include "accounts/Unit_ItogiPrint.h"
#include "accounts/Unit_StatisticB.h"
#include "platform/office/classes.h"
#include "platform/text/codepage.h"
#include "platform/text/format.h"
#include "tests/accounts/reports/report_fixture.h"
#include "tests/support/sheet_texts.h"

namespace report_test {
namespace {

class SheetReports : public ReportTest {
protected:
    TForm_ItogiPrint& d = *Form_ItogiPrint;
    void Shift(int i, int type) {
        SelectShift(i);
        d.RadioGroup1.ItemIndex(0);
        d.RadioGroup2.ItemIndex(type);
    }
    void Period(const char* from, const char* to, int type) {
        d.RadioGroup1.ItemIndex(1);
        d.RadioGroup2.ItemIndex(type);
        d.Start_Date.DateTime(text::str_to_date(from));
        d.End_Date.DateTime(text::str_to_date(to));
    }
};

struct WaiterTotal {
    int count = 0;
    double summa = 0, kassa = 0;
};

// Per waiter, the paid and settled orders whose money shifts [first, last] took.
std::map<int, WaiterTotal> Expected(int first, int last) {
    std::map<int, WaiterTotal> out;
    for (const Order& o : Orders())
        if (o.status > 2 && o.shiftClose >= first && o.shiftClose <= last) {
            WaiterTotal& w = out[o.waiter];
            ++w.count;
            w.summa += o.Summa();
            w.kassa += o.MySumma() + o.nacenka - o.kassaSumma;
        }
    return out;
}

TEST_F(SheetReports, WaitersInExcelAndOpenOffice) {
    struct Case {
        const char* what;
        int variant;
        bool period;
        int first, last;
        const char* title;
    };
    const Case cases[] = {
        {"Excel, the first shift", 0, false, 0, 0, "Итоги по официантам за смену от 10.05.2024, Нач.смены Администратор"},
        {"OpenOffice, three days", 2, true, 0, 2, "Итоги по официантам за период с 10.05.2024 по 12.05.2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        office::FakeOffice fake;
        Variant(c.variant);
        if (c.period)
            Period("10.05.2024", "12.05.2024", 1);
        else
            Shift(c.first, 1);
        d.BtnOK.Click();
        const bool excel = c.variant == 0;
        const Cells cells = excel ? ExcelCells(fake.journal()) : CalcCells(fake.journal());
        // Excel counts rows and columns from 1 and starts the waiters on
        // row 4; OpenOffice counts from 0 and starts them on row 2.
        const int first = excel ? 4 : 2, fio = excel ? 2 : 1, kassa = excel ? 8 : 6;
        EXPECT_EQ(cells.at({excel ? 1 : 0, excel ? 1 : 0}), c.title);
        const std::map<int, WaiterTotal> expected = Expected(c.first, c.last);
        int row = first;
        for (const auto& [waiter, w] : expected) {
            EXPECT_EQ(cells.at({row, fio}), kWaiters[waiter]);
            EXPECT_EQ(Number(cells.at({row, fio + 1})), w.count);
            EXPECT_DOUBLE_EQ(Number(cells.at({row, fio + 2})), w.summa);
            EXPECT_DOUBLE_EQ(Number(cells.at({row, kassa})), w.kassa);
            ++row;
        }
        // The totals row sums the waiter rows (sheet rows counted from 1).
        const int n = static_cast<int>(expected.size());
        EXPECT_EQ(cells.at({row, fio + 1}), "=SUM(C" + std::to_string(first + (excel ? 0 : 1)) + ":C" +
                                                std::to_string(n + (excel ? 3 : 2)) + ")");
    }
}

TEST_F(SheetReports, WaitersOnAPdfPrinter) {
    PrintToPdf();
    Variant(1);
    Period("10.05.2024", "12.05.2024", 1);
    d.BtnOK.Click();
    ASSERT_TRUE(Printed());
    EXPECT_NE(PrintedText().find("Итоги по официантам за период с 10.05.2024 по 12.05.2024"), std::string::npos);
    WaiterTotal all;
    for (const auto& [waiter, w] : Expected(0, 2)) {
        const std::string line = LineWith(kWaiters[waiter]);
        EXPECT_NE(line.find(Money(w.summa)), std::string::npos) << line;
        EXPECT_NE(line.find(Money(w.kassa)), std::string::npos) << line;
        all.summa += w.summa;
        all.kassa += w.kassa;
    }
    const std::string total = LineWith(Money(all.kassa));
    EXPECT_NE(total.find(Money(all.summa)), std::string::npos) << PrintedText();
}

// Each heading of the printed table over its column's values, read back
// from the page: a waiter's row (the name one word here) under them. Text
// 4 mm high: at the initial 6 mm the bold "Наценка" is wider than its
// column and runs into "Касса".
TEST_F(SheetReports, WaiterHeadingsStandOverTheirValues) {
    Form_PrintParam->FontDialog1.Font().Size(4);
    PrintToPdf();
    Variant(1);
    Period("10.05.2024", "12.05.2024", 1);
    d.BtnOK.Click();
    ASSERT_TRUE(Printed());
    const std::vector<test::PdfWord> words = test::PdfWords(pdf_);
    const std::vector<test::PdfWord> headings = test::PdfLineOf(words, "Ф.И.О.");
    std::vector<std::string> texts;
    for (const test::PdfWord& h : headings) texts.push_back(h.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Ф.И.О.", "Заказов", "Сумма", "Скидка", "Наценка", "Касса"}));
    EXPECT_EQ(test::PdfHeadingsNotOver(headings, test::PdfLineOf(words, kWaiters[1])), std::vector<std::string>{});
}

TEST_F(SheetReports, WaitersOfAnEmptyPeriodMakeNoSheet) {
    office::FakeOffice fake;
    Variant(0);
    Period("01.01.2024", "02.01.2024", 1);
    d.BtnOK.Click();
    EXPECT_TRUE(fake.journal().empty());
    EXPECT_EQ(Messages(), (std::vector<std::string>{accounts::reports::kNothingToPrint}));
}

// ------------------------------------------------------------------ dish statistics

struct Sale {
    std::string date;
    double cena, kolvo, summa;
};

// The sales of a dish code among the orders `take` chooses, by closing date and price.
std::vector<Sale> SalesOf(std::int64_t code, const std::function<bool(const Order&)>& take) {
    std::map<std::pair<std::string, double>, Sale> by;
    for (const Order& o : Orders())
        if (take(o))
            for (const Line& l : o.lines)
                if (l.code == code) {
                    const double cena = l.cena * (100 - l.percent) / 100;
                    std::string date;
                    if (!o.dateClose.empty())
                        date = o.dateClose.substr(8, 2) + "." + o.dateClose.substr(5, 2) + "." + o.dateClose.substr(0, 4);
                    Sale& s = by[{o.dateClose, cena}];
                    s.date = date;
                    s.cena = cena;
                    s.kolvo += l.kolvo;
                    s.summa += l.MySumma();
                }
    std::vector<Sale> out;
    for (const auto& [key, s] : by) out.push_back(s);
    return out;
}

class DishStatistics : public SheetReports {
protected:
    // Chooses the dishes by name in the dialog and presses OK.
    void Choose(const std::vector<std::pair<const char*, const char*>>& dishes) {
        host().expectModal<TForm_StatisticB>([this, dishes](TForm_StatisticB& s) {
            for (const auto& [group, dish] : dishes) {
                ASSERT_TRUE(s.Qg.Locate("NAME_GROUP", db::Value(std::string(group))));
                // The dishes follow the group once the list rests.
                EXPECT_EQ(s.GridB.Color(), ui::clBtnFace);
                host().advance(250);
                EXPECT_EQ(s.GridB.Color(), ui::clWindow);
                ASSERT_TRUE(s.Qb.Locate("NAME", db::Value(std::string(dish))));
                s.BtnAdd.Click();
            }
            s.BtnOk.Click();
            // A report that did not come out leaves the choice open.
            if (s.ModalResult() == ui::mrNone) s.BtnCancel.Click();
        });
        d.BtnOK.Click();
    }
};

TEST_F(DishStatistics, SalesByDateAndPriceInBothOfficePrograms) {
    struct Case {
        const char* what;
        int variant;
        bool period;
        std::function<bool(const Order&)> take;
    };
    const Case cases[] = {
        // Every order the open shift opened counts, the open one too.
        {"Excel, the open shift", 0, false, [](const Order& o) { return o.shift == 2; }},
        {"direct printing opens OpenOffice, closing dates of two days", 1, true,
         [](const Order& o) { return o.dateClose == "2024-05-10" || o.dateClose == "2024-05-11"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        office::FakeOffice fake;
        Variant(c.variant);
        if (c.period)
            Period("10.05.2024", "11.05.2024", 2);
        else
            Shift(2, 2);
        Choose({{"Супы", "Борщ"}, {"Напитки", "Чай"}});
        const bool excel = c.variant == 0;
        const Cells cells = excel ? ExcelCells(fake.journal()) : CalcCells(fake.journal());
        // Both give the same sheet; OpenOffice counts from 0.
        const int o = excel ? 0 : 1;
        int row = 3 - o;
        for (const auto& [name, code] : {std::pair{"Борщ", 501}, std::pair{"Чай", 503}}) {
            EXPECT_EQ(cells.at({row, 1 - o}), name);
            ++row;
            double kolvo = 0, summa = 0;
            for (const Sale& s : SalesOf(code, c.take)) {
                EXPECT_EQ(cells.at({row, 2 - o}), s.date);
                EXPECT_DOUBLE_EQ(Number(cells.at({row, 3 - o})), s.cena);
                EXPECT_DOUBLE_EQ(Number(cells.at({row, 5 - o})), s.summa);
                kolvo += s.kolvo;
                summa += s.summa;
                ++row;
            }
            EXPECT_EQ(cells.at({row, 1 - o}), "Итого:");
            EXPECT_DOUBLE_EQ(Number(cells.at({row, 4 - o})), kolvo);
            EXPECT_DOUBLE_EQ(Number(cells.at({row, 5 - o})), summa);
            row += 2;
        }
    }
}

TEST_F(DishStatistics, ChosenListAndRefusals) {
    office::FakeOffice fake;
    Variant(0);
    Shift(2, 2);
    host().expectModal<TForm_StatisticB>([this](TForm_StatisticB& s) {
        // OK with nothing chosen asks for a dish and stays.
        s.BtnOk.Click();
        EXPECT_EQ(Messages().back().rfind("Добавте в ссписок одно или несколько блюд", 0), 0u);
        host().advance(250);
        for (const char* dish : {"Борщ"}) {
            ASSERT_TRUE(s.Qb.Locate("NAME", db::Value(std::string(dish))));
            s.BtnAdd.Click();
            s.BtnAdd.Click();
        }
        s.Qg.Locate("NAME_GROUP", db::Value(std::string("Горячее")));
        host().advance(250);
        s.BtnAdd.Click();
        EXPECT_EQ(s.Memo1.Lines().Count(), 3);
        // "-" removes the line that holds the caret, from both lists.
        s.Memo1.SelStart(static_cast<int>(text::utf8_to_u32(s.Memo1.Lines()[0] + "\r\n").size()) + 1);
        s.BtnDel.Click();
        EXPECT_EQ(s.Memo1.Text(), "Борщ\r\nПлов\r\n");
        EXPECT_EQ(s.Memo2.Text(), "501\r\n502\r\n");
        s.BtnCancel.Click();
    });
    d.BtnOK.Click();
    EXPECT_TRUE(fake.journal().empty());

    // A menu without groups: the dish choice does not open.
    exec("DELETE FROM MENU_GROUP");
    d.BtnOK.Click();
    EXPECT_TRUE(host().modalLog().size() == 1u);

    // Dishes without sales in the period: nothing to report.
    exec("INSERT INTO MENU_GROUP (KOD, KOD_SPISOK_MENU, NAME_GROUP, MY_SORT) VALUES (GEN_ID(MY_GEN, 1), " +
         std::to_string(menuList) + ", 'Супы', 1)");
    exec("UPDATE MENU_STR SET KOD_MENU_GROUP = (SELECT MAX(KOD) FROM MENU_GROUP)");
    Period("01.01.2024", "02.01.2024", 2);
    host().clearMessageBoxes();
    Choose({{"Супы", "Борщ"}});
    EXPECT_TRUE(fake.journal().empty());
    EXPECT_EQ(Messages(), (std::vector<std::string>{accounts::reports::kNothingToPrint}));
}

// ------------------------------------------------------------------ data texts

// The cell of the one sheet the export left, as the spreadsheet shows it.
office::CellContent SheetCell(office::FakeOffice& fake, int row, int col) {
    const std::vector<office::MemoryWorkbook> books = fake.office().documents();
    if (books.size() != 1) {
        ADD_FAILURE() << books.size() << " documents";
        return {};
    }
    const auto& cells = books[0].sheets.at(0).cells;
    const auto it = cells.find({row, col});
    return it == cells.end() ? office::CellContent{} : it->second.content;
}

// The names of one column of the sheet from `row` down to the first empty cell.
std::vector<office::CellContent> NameColumn(office::FakeOffice& fake, int row, int col) {
    std::vector<office::CellContent> out;
    for (office::CellContent c; (c = SheetCell(fake, row, col)).kind != office::CellContent::Kind::Empty; ++row)
        out.push_back(c);
    return out;
}

// Each tricky name comes out as the text it is in either program: never a
// formula, never a number. Rows and columns counted from 0 here.
TEST_F(SheetReports, AWaitersNameIsWrittenAsTheTextItIsInEitherProgram) {
    for (const std::string& t : test::kFormulaLikeTexts)
        for (const int variant : {0, 2}) {
            SCOPED_TRACE((variant == 0 ? "Excel: " : "OpenOffice: ") + t);
            exec("UPDATE PERSON SET FIO = " + test::SqlText(t) + " WHERE KOD = " + std::to_string(waiter[0]));
            office::FakeOffice fake;
            Variant(variant);
            Period("10.05.2024", "12.05.2024", 1);
            d.BtnOK.Click();
            std::vector<std::string> names;
            for (const office::CellContent& c : NameColumn(fake, variant == 0 ? 3 : 2, 1)) {
                EXPECT_EQ(c.kind, office::CellContent::Kind::Text) << c.text;
                names.push_back(c.text);
            }
            EXPECT_EQ(std::count(names.begin(), names.end(), t), 1) << testing::PrintToString(names);
        }
}

TEST_F(DishStatistics, ADishsNameIsWrittenAsTheTextItIsInEitherProgram) {
    for (const std::string& t : test::kFormulaLikeTexts)
        for (const int variant : {0, 2}) {
            SCOPED_TRACE((variant == 0 ? "Excel: " : "OpenOffice: ") + t);
            exec("UPDATE MENU_STR SET NAME = " + test::SqlText(t) + " WHERE KOD_BLUDO_MEROV_PROGRAM = 501");
            office::FakeOffice fake;
            // Direct printing opens OpenOffice.
            Variant(variant == 0 ? 0 : 1);
            Shift(2, 2);
            Choose({{"Супы", t.c_str()}});
            const office::CellContent c = SheetCell(fake, 2, 0);
            EXPECT_EQ(c.kind, office::CellContent::Kind::Text);
            EXPECT_EQ(c.text, t);
        }
}

}  // namespace
}  // namespace report_test
