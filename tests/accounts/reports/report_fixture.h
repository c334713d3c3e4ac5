#pragma once
// Known orders for the report tests: three shifts (two closed, one open),
// two waiters, two personal accounts and dishes of two partners, with a
// deferred order of the first shift settled in the second, one deferred and
// never paid, an empty order closed by an amount and an open order. The
// tests compute what a report must show from Orders() with their own loops
// and compare it with the printed or filled document.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <filesystem>
#include <map>
#include <memory>
#include <utility>

#include <QGuiApplication>

#include "printing/Template_Services.h"
#include "tests/support/program_test.h"

namespace report_test {

struct Line {
    std::string partner, group, name;
    std::int64_t code;  // the costing program's dish code
    double cena, kolvo;
    int percent;  // line discount in per cent
    double Summa() const { return cena * kolvo; }
    double MySumma() const { return cena * (100 - percent) / 100 * kolvo; }
};

struct Order {
    int shift;       // index of the opening shift (0..2)
    int shiftClose;  // index of the shift that took the money, -1 none
    int status;      // ZAKAZ.STATUS
    int waiter;      // 0 or 1
    int account;     // -1 none, 0 or 1
    std::string dateOpen, dateClose;  // "YYYY-MM-DD"; dateClose empty when unpaid
    double nacenka, kassaSumma;       // markup, discount by sum (negative: an empty order's amount)
    std::vector<Line> lines;

    double Summa() const;
    double MySumma() const;
};

struct Dish {
    std::string group, name;
    std::int64_t code;
    double cena;
};

const std::vector<Order>& Orders();
const std::vector<Dish>& Menu();
inline const char* const kShiftDates[3] = {"2024-05-10", "2024-05-11", "2024-05-12"};
inline const char* const kWaiters[2] = {"Иванов", "Петрова"};
inline const char* const kAccounts[2] = {"Альфа", "Бета"};
inline const char* const kAccountInfo[2] = {"Гости", "Офис"};

// Sums over the orders that pass `take`.
double Sum(const std::function<bool(const Order&)>& take, const std::function<double(const Order&)>& value);
double LineSum(const std::function<bool(const Order&)>& take, const std::function<bool(const Line&)>& line,
               const std::function<double(const Line&)>& value);

// The PDF printer needs a Qt application; offscreen, without a display.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<QGuiApplication> app_;
};
inline const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// One template variable as a report wrote it.
struct Written {
    int row;
    std::string name, text;
    double number;
};

// Cells of a sheet: (row, column) counted as the office program's own calls
// count them, to the value written (numbers as written by the journal).
using Cells = std::map<std::pair<int, int>, std::string>;
// Worksheet.Cells(r, c) := v of an Excel journal.
Cells ExcelCells(const std::vector<std::string>& journal);
// Spreadsheet.getCellByPosition(c, r) then Cell.setString/setValue/setFormula
// of an OpenOffice journal, keyed (r, c).
Cells CalcCells(const std::vector<std::string>& journal);
double Number(const std::string& cell);
std::string Money(double v);  // as the printed reports write amounts

class ReportTest : public test::ProgramTest {
protected:
    // Over the program's schema, or the database `options` builds.
    explicit ReportTest(test::TempDatabaseOptions options = {});
    ~ReportTest() override;

    // A default template of `list` whose "group" and "part" are enabled as
    // asked; the reports write into the recording template services.
    void AddTemplate(int list, bool groups = true, bool partners = true);
    std::vector<Written> written;
    int opened = 0, finished = 0;
    // The last number written to a variable; fails the test when none was.
    double Last(const std::string& name) const;
    std::vector<std::string> TextsOf(const std::string& name) const;

    // The shift totals window's shift list, on the fixture's shift i.
    void SelectShift(int i);
    // ReportPrintVariant: 0 Excel, 1 direct printing, 2 OpenOffice.
    void Variant(int v);
    // Direct printing to a PDF file; its text through pdftotext.
    void PrintToPdf();
    std::string PrintedText() const;
    bool Printed() const { return std::filesystem::exists(pdf_); }
    // The printed line that holds `caption` ("" when none does).
    std::string LineWith(const std::string& caption) const;

    std::filesystem::path dir_, pdf_;

    std::int64_t shift[3] = {};
    std::int64_t waiter[2] = {};
    std::int64_t account[2] = {};
    std::int64_t menuList = 0;
    std::vector<std::int64_t> order;  // keys, as Orders()
};

}  // namespace report_test
