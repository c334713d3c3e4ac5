/*
 * Fills a test database with known orders and reads back what a report made of them. The
 * constructor writes menu, shifts, waiters and accounts first, because the order rows need their
 * keys, and then stores the entries of Orders(), so the tables and the sums a test computes come
 * from the same data. Output returns by three paths: template values caught by Recorder, cells
 * parsed from an office journal, and the text of a PDF file. The template services and the printer
 * outlive a single test, so the destructor resets both.
 */
#include "tests/accounts/reports/report_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "accounts/Unit_Itogi.h"
#include "core/CreateForms.h"
#include "core/Unit_Base.h"
#include "platform/print/printer.h"
#include "platform/text/format.h"
#include "printing/Unit_PrintParam.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/support/pdf_text.h"

namespace report_test {

namespace {

// Two portions at 120 with 10 per cent off: Summa() is 240, MySumma() is 120 * 90 / 100 * 2 = 216.
const Line kBorsch10{"Кухня", "Супы", "Борщ", 501, 120, 2, 10};
const Line kTea{"Бар", "Напитки", "Чай", 503, 30, 1, 0};

// Fixed notation with four decimals, ready to stand unquoted in an SQL statement: 120 becomes
// 120.0000.
std::string Num(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.4f", v);
    return b;
}

// Makes an SQL text literal; a single quote inside is doubled so that it does not end the literal.
std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

}  // namespace

// The total before line discounts. Markup and the discount by sum are not part of it, and an order
// without lines gives 0.
double Order::Summa() const {
    double s = 0;
    for (const Line& l : lines) s += l.Summa();
    return s;
}

// The total after line discounts, still without markup and the discount by sum. The second order
// has 250 + 60 * 95 / 100 * 2 = 364, against 370 from Summa().
double Order::MySumma() const {
    double s = 0;
    for (const Line& l : lines) s += l.MySumma();
    return s;
}

// The fields stand in the order of the struct: opening shift, closing shift, status, waiter,
// account, dates, markup, discount by sum, lines. Shifts, waiters and accounts are indexes into
// the arrays of ReportTest, not database keys. The position of an entry matters too, since
// ReportTest::order holds the keys in the same sequence.
const std::vector<Order>& Orders() {
    static const std::vector<Order> orders = {
        // Shift 1: a plain order, an account order with markup and a discount by sum.
        {0, 0, 3, 0, -1, "2024-05-10", "2024-05-10", 0, 0, {kBorsch10, kTea}},
        {0, 0, 3, 1, 0, "2024-05-10", "2024-05-10", 20, 15,
         {{"Кухня", "Горячее", "Плов", 502, 250, 1, 0}, {"Бар", "Напитки", "Сок", 504, 60, 2, 5}}},
        // Deferred in shift 1, settled in shift 2.
        {0, 1, 4, 1, 1, "2024-05-10", "2024-05-11", 0, 0,
         {{"Кухня", "Супы", "Борщ", 501, 120, 1, 0}, {"Бар", "Напитки", "Чай", 503, 30, 2, 0}}},
        // Shift 2: an empty order closed by an amount; a deferred order never paid.
        {1, 1, 3, 0, -1, "2024-05-11", "2024-05-11", 0, -100, {}},
        {1, -1, 2, 0, 0, "2024-05-11", "", 0, 0, {{"Кухня", "Горячее", "Плов", 502, 250, 2, 0}}},
        // Shift 3 (open): a paid order of the other account, and an open order.
        {2, 2, 3, 1, 1, "2024-05-12", "2024-05-12", 10, 0,
         {{"Бар", "Напитки", "Сок", 504, 60, 1, 0}, {"Кухня", "Супы", "Борщ", 501, 120, 1, 5}}},
        {2, -1, 1, 0, -1, "2024-05-12", "", 0, 0, {{"Бар", "Напитки", "Чай", 503, 30, 3, 0}}},
    };
    return orders;
}

// Dishes of one group must stand next to each other, because the constructor starts a new group
// whenever the name differs from the previous dish's. Codes and prices match those of the order
// lines.
const std::vector<Dish>& Menu() {
    static const std::vector<Dish> menu = {
        {"Супы", "Борщ", 501, 120}, {"Горячее", "Плов", 502, 250}, {"Напитки", "Чай", 503, 30},
        {"Напитки", "Сок", 504, 60}};
    return menu;
}

// Adds `value` over the accepted orders. Taking those with shiftClose 1 and Summa() gives 180 for
// the deferred order plus 0 for the empty one.
double Sum(const std::function<bool(const Order&)>& take, const std::function<double(const Order&)>& value) {
    double s = 0;
    for (const Order& o : Orders())
        if (take(o)) s += value(o);
    return s;
}

// Filters twice, by order and then by line. With every order accepted, code 503 and the quantity
// as value, it gives 1 + 2 + 3 = 6.
double LineSum(const std::function<bool(const Order&)>& take, const std::function<bool(const Line&)>& line,
               const std::function<double(const Line&)>& value) {
    double s = 0;
    for (const Order& o : Orders())
        if (take(o))
            for (const Line& l : o.lines)
                if (line(l)) s += value(l);
    return s;
}

ReportTest::ReportTest(test::TempDatabaseOptions options) : ProgramTest(Start::Sheets, {}, std::move(options)) {
    // The process number keeps test programs running side by side out of each other's directory;
    // anything left under the same name is removed first.
    dir_ = std::filesystem::temp_directory_path() / ("reports-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    pdf_ = dir_ / "report.pdf";
    // The windows' own datasets, as start-up binds them.
    BindFormDatasets(Form_Base->MyDB, Form_Base->TransactionRead);
    // Leaves the two accounts added below as the only ones.
    exec("DELETE FROM LS");
    menuList = AddMenuList("Основное", 1, "2024-05-01");
    int sort = 0;
    std::string lastGroup;
    std::int64_t groupKod = 0;
    for (const Dish& d : Menu()) {
        // Tea and juice share a group, so the four dishes make three groups, sorted 1, 2 and 3.
        if (d.group != lastGroup) {
            exec("INSERT INTO MENU_GROUP (KOD, KOD_SPISOK_MENU, NAME_GROUP, MY_SORT) VALUES (GEN_ID(MY_GEN, 1), " +
                 std::to_string(menuList) + ", " + Quoted(d.group) + ", " + std::to_string(++sort) + ")");
            groupKod = std::stoll(one("SELECT MAX(KOD) FROM MENU_GROUP"));
            lastGroup = d.group;
        }
        exec("INSERT INTO MENU_STR (KOD, KOD_MENU, KOD_MENU_GROUP, KOD_BLUDO_MEROV_PROGRAM, NAME, VIHOD, CENA, STATUS) "
             "VALUES (GEN_ID(MY_GEN, 1), " + std::to_string(menuList) + ", " + std::to_string(groupKod) + ", " +
             std::to_string(d.code) + ", " + Quoted(d.name) + ", '250', " + Num(d.cena) + ", '1')");
    }
    for (int i = 0; i < 3; ++i) {
        // The first two shifts get status 11 and a closing date equal to their opening date; the
        // third gets status 1 and no closing date here.
        shift[i] = AddShift(i < 2 ? 11 : 1, kShiftDates[i], menuList);
        if (i < 2)
            exec(std::string("UPDATE SMENA SET DATE_CLOSE = '") + kShiftDates[i] + "' WHERE KOD = " +
                 std::to_string(shift[i]));
    }
    for (int i = 0; i < 2; ++i) waiter[i] = AddPerson(kWaiters[i], 3);
    for (int i = 0; i < 2; ++i) {
        exec("INSERT INTO LS (KOD, FIO, PASPORT, SUMMA, PERCENT, TIP, TIP_SKIDKI, DATE_REG) VALUES (GEN_ID(MY_GEN, 1), " +
             Quoted(kAccounts[i]) + ", " + Quoted(kAccountInfo[i]) + ", 0, 0, 1, 1, '2024-05-01')");
        account[i] = std::stoll(one("SELECT MAX(KOD) FROM LS"));
    }
    int number = 0;
    for (const Order& o : Orders()) {
        // An index of -1 becomes NULL, and other indexes are turned into the key the database
        // gave. The shifts and accounts must therefore be stored before this loop.
        const std::string close = o.shiftClose < 0 ? "NULL" : std::to_string(shift[o.shiftClose]);
        const std::string ls = o.account < 0 ? "NULL" : std::to_string(account[o.account]);
        const std::string dateClose = o.dateClose.empty() ? "NULL" : Quoted(o.dateClose);
        // The totals are computed from the same lines that are inserted below, so header and lines
        // agree. The second order is stored with SUMMA 370, NEW_SUMMA 364, NACENKA 20 and
        // KASSA_SUMMA 15.
        exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_SMENA_CLOSE, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, "
             "INFO_ZAKAZ, DATE_OPEN, TIME_OPEN, DATE_CLOSE, TIME_CLOSE, KOD_LS, SUMMA, NEW_SUMMA, NACENKA, "
             "KASSA_SUMMA) VALUES (GEN_ID(MY_GEN, 1), " +
             std::to_string(shift[o.shift]) + ", " + close + ", " + std::to_string(menuList) + ", " +
             std::to_string(waiter[o.waiter]) + ", " + std::to_string(o.status) + ", " + std::to_string(++number) +
             ", 'Стол', " + Quoted(o.dateOpen) + ", '12:00:00', " + dateClose + ", " +
             (o.dateClose.empty() ? "NULL" : "'13:00:00'") + ", " + ls + ", " + Num(o.Summa()) + ", " +
             Num(o.MySumma()) + ", " + Num(o.nacenka) + ", " + Num(o.kassaSumma) + ")");
        const std::int64_t z = std::stoll(one("SELECT MAX(KOD) FROM ZAKAZ"));
        // Pushed once per entry, so order[i] is the key of Orders()[i].
        order.push_back(z);
        for (const Line& l : o.lines)
            exec("INSERT INTO ZAKAZ_STR (KOD, KOD_ZAKAZ, KOD_BLUDO_MEROV, NAME_BLUDO, NAME_GROUP, NAME_PARTNER, CENA, "
                 "KOLVO, PERCENT, ENABLE_PERCENT) VALUES (GEN_ID(MY_GEN, 1), " +
                 std::to_string(z) + ", " + std::to_string(l.code) + ", " + Quoted(l.name) + ", " + Quoted(l.group) +
                 ", " + Quoted(l.partner) + ", " + Num(l.cena) + ", " + Num(l.kolvo) + ", " +
                 std::to_string(l.percent) + ", 1)");
    }
}

// ------------------------------------------------------------------ support


void QtEnvironment::SetUp() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt keeps a reference to argc and uses argv for as long as the application lives, so these
    // must outlast this call.
    static int argc = 1;
    static char name[] = "report_test";
    static char* argv[] = {name, nullptr};
    // The platform plugin is chosen while the application is constructed, so the variable above
    // has to be set before this.
    app_ = std::make_unique<QGuiApplication>(argc, argv);
}

void QtEnvironment::TearDown() { app_.reset(); }

namespace {

// Stands in for the template services and writes down what a report sends to them. It holds
// references to the log and counters of the test, so it must be out of service before that test
// object is gone.
class Recorder : public printing::template_services::Services {
public:
    Recorder(std::vector<Written>& log, int& opened, int& finished) : log_(log), opened_(opened), finished_(finished) {}
    int OpenTemplate(std::unique_ptr<printing::template_services::Document>& doc, db::Query&) override {
        doc = std::make_unique<printing::template_services::Document>();
        ++opened_;
        return 5;
    }
    // Logs the value at the current row and only then moves on: at row 5 with advance 1 the entry
    // says 5 and the caller's row becomes 6. Types other than float and integer are logged with
    // the number 0, so their content is in the text.
    void PutTemplateVar(printing::template_services::Document*, const R_Field& f, db::Query&, db::Query&, int& row,
                        int advance) override {
        const double n = f.FieldType == kFieldFloat ? f.FloatValue
                         : f.FieldType == kFieldInteger ? static_cast<double>(f.IntValue)
                                                        : 0.0;
        log_.push_back({row, f.Name, f.StrValue, n});
        if (advance == 1 || advance == 2) ++row;
    }
    void MoveTemplateTail(printing::template_services::Document*, const std::string&, int) override {}
    void FinishTemplate(printing::template_services::Document*, db::Query&, bool, int) override { ++finished_; }

private:
    std::vector<Written>& log_;
    int &opened_, &finished_;
};

// Splits what stands between the first "(" and the first ")" at the commas. Blanks after a comma
// stay in the part; std::stoi skips them.
std::vector<std::string> Args(const std::string& entry) {
    std::vector<std::string> out;
    const auto open = entry.find('('), close = entry.find(')');
    std::stringstream in(entry.substr(open + 1, close - open - 1));
    std::string part;
    while (std::getline(in, part, ',')) out.push_back(part);
    return out;
}

// Drops leading blanks and one surrounding pair of double quotes. The length check keeps a lone
// quote from counting as both ends.
std::string Unquoted(std::string v) {
    while (!v.empty() && v.front() == ' ') v.erase(0, 1);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

// Keeps only entries that assign to a cell; a later write to the same cell replaces the earlier
// one. The entry Worksheet.Cells(3, 2) := "'501" gives 501 under the key (3, 2). The quotes go
// first because the apostrophe is inside them.
Cells ExcelCells(const std::vector<std::string>& journal) {
    Cells cells;
    for (const std::string& e : journal) {
        if (!e.starts_with("Worksheet.Cells(")) continue;
        const auto assign = e.find(" := ");
        if (assign == std::string::npos) continue;
        const std::vector<std::string> a = Args(e.substr(0, assign));
        // As the spreadsheet shows it: a leading apostrophe marks a text.
        std::string v = Unquoted(e.substr(assign + 4));
        if (v.starts_with('\'')) v.erase(0, 1);
        cells[{std::stoi(a[0]), std::stoi(a[1])}] = v;
    }
    return cells;
}

// Needs the journal in its original order, since a set entry does not name its cell and belongs to
// the last position seen.
Cells CalcCells(const std::vector<std::string>& journal) {
    Cells cells;
    std::pair<int, int> at{-1, -1};
    for (const std::string& e : journal) {
        if (e.starts_with("Spreadsheet.getCellByPosition(")) {
            const std::vector<std::string> a = Args(e);
            // The call names the column first, so the two are swapped: getCellByPosition(1, 4) is
            // kept under (4, 1).
            at = {std::stoi(a[1]), std::stoi(a[0])};
        } else if (e.starts_with("Cell.set")) {
            const auto open = e.find('(');
            // Takes everything up to the entry's last character, the closing bracket, so a formula
            // with brackets of its own stays whole.
            cells[at] = Unquoted(e.substr(open + 1, e.size() - open - 2));
        }
    }
    return cells;
}

// Accepts a comma or a point as decimal sign, so "12,50" gives 12.5. std::stod throws when the
// cell does not begin with a number, an empty one included.
double Number(const std::string& cell) {
    std::string v = cell;
    for (char& c : v)
        if (c == ',') c = '.';
    return std::stod(v);
}

std::string Money(double v) { return text::format_float("0.00", v); }

// The recorder refers to members of this object, so it is taken out of service here, while they
// still exist.
ReportTest::~ReportTest() {
    printing::template_services::set_services(nullptr);
    print::set_printer(nullptr);
    std::filesystem::remove_all(dir_);
}

// The form's key is derived from the list, for instance 9003 for list 3, and ties the two
// variables to it. Call it before the report runs. The log is not cleared, so values of several
// reports in one test follow each other.
void ReportTest::AddTemplate(int list, bool groups, bool partners) {
    const std::string form = std::to_string(9000 + list);
    exec("INSERT INTO PRINT_FORMS (KOD, KOD_SPISKA, DEFAUL, NAME_SHABLON, TAIL_YX) VALUES (" + form + ", " +
         std::to_string(list) + ", 1, 'Отчёт', 'H9')");
    exec("INSERT INTO PRINT_VARIABLES (KOD_FORMA, NAMEVAR, NAME, ENABLED) VALUES (" + form + ", 'group', 'group', " +
         (groups ? "1" : "0") + ")");
    exec("INSERT INTO PRINT_VARIABLES (KOD_FORMA, NAMEVAR, NAME, ENABLED) VALUES (" + form + ", 'part', 'part', " +
         (partners ? "1" : "0") + ")");
    printing::template_services::set_services(std::make_unique<Recorder>(written, opened, finished));
}

// Searches from the end, so a total written several times gives its final value. When nothing is
// found the test is marked failed, and -1e9 is returned because a function with a result cannot
// use a fatal assert.
double ReportTest::Last(const std::string& name) const {
    for (auto it = written.rbegin(); it != written.rend(); ++it)
        if (it->name == name) return it->number;
    ADD_FAILURE() << "no value written to " << name;
    return -1e9;
}

// Keeps the order of writing and repeated texts; a name that was not written gives an empty list.
std::vector<std::string> ReportTest::TextsOf(const std::string& name) const {
    std::vector<std::string> out;
    for (const Written& w : written)
        if (w.name == name) out.push_back(w.text);
    return out;
}

// Gives the window's query a statement of its own and puts its cursor on the wanted shift. The
// outer join keeps a shift whose person is not found.
void ReportTest::SelectShift(int i) {
    db::Query& s = Form_Itogi->QSmenaI;
    s.Close();
    s.SQL = {"select Smena.*, Person.Fio From Smena", "Left outer Join Person On Smena.Kod_Person = Person.Kod",
             "order by DATE_OPEN"};
    s.Open();
    ASSERT_TRUE(s.Locate("KOD", db::Value(static_cast<long long>(shift[i]))));
}

void ReportTest::Variant(int v) { Form_VariantsPrint->RadioGroup1.ItemIndex(v); }

// Has to come before the report is run, as it makes the PDF file the target of printing.
void ReportTest::PrintToPdf() {
    print::add_pdf_printer("Отчёты", pdf_);
    print::select_printer("Отчёты");
}

std::string ReportTest::PrintedText() const { return test::PdfText(pdf_); }

// Returns the first match from the top and reads the PDF again on each call.
std::string ReportTest::LineWith(const std::string& caption) const {
    std::stringstream in(PrintedText());
    std::string line;
    while (std::getline(in, line))
        if (line.find(caption) != std::string::npos) return line;
    return {};
}

}  // namespace report_test
