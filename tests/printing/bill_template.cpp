/*
 * Stores a bill template in the test database, fills it through the template engine and checks the
 * finished document cell by cell. InsertBillTemplate commits one form row and its variables;
 * FillBill reads them back with two queries and hands both to the engine with each value. A single
 * row counter runs through the table and tells where the end block goes. The figures in
 * ExpectThreeLineBill are those of Lines(3), so prices, quantities and expectations have to change
 * together. The database is reached through Form_Base, which must exist before the insert or the
 * fill.
 */
#include "tests/printing/bill_template.h"

#include <gtest/gtest.h>

#include "core/Unit_Base.h"
#include "platform/text/format.h"

namespace bill_test {

namespace {

// One PRINT_VARIABLES row. kVars fills it by position, so a member that is moved or added here
// shifts the values of the whole table.
struct Var {
    const char* namevar;
    int enabled, location;
    const char* xs;
    const char* xe;
    int merge, wrap, myAlign, align;
    const char* before;
    const char* after;
    int isStatic;
    const char* staticText;
    int myFont, bold, setka;
};

// Header, group rows, table row, end block.
const Var kVars[] = {
    {"nz", 1, 3, "A2", "D2", 1, 0, 1, 3, "", "", 0, "", 1, 1, 0},
    {"Partner", 1, 1, "A", "D", 1, 0, 0, 0, "", "", 0, "", 0, 0, 1},
    {"namegr", 0, 1, "A", "D", 0, 0, 0, 0, "", "", 0, "", 0, 0, 0},
    {"kolvo", 1, 0, "A", "A", 0, 0, 0, 0, "", "", 0, "", 0, 0, 0},
    {"name", 1, 0, "B7", "B7", 0, 0, 0, 0, "", "", 0, "", 0, 0, 0},
    {"cena", 1, 0, "C", "C", 0, 0, 0, 0, "", "руб.", 0, "", 0, 0, 0},
    {"summa", 1, 0, "D", "D", 0, 0, 0, 0, "", "", 0, "", 0, 0, 0},
    {"sitog", 1, 4, "A1", "A1", 0, 0, 0, 0, "", "", 1, "ИТОГО:", 0, 0, 0},
    {"kassa", 1, 4, "B1", "D1", 0, 0, 1, 4, "", "", 0, "", 0, 0, 0},
    {"kassa_str", 1, 4, "B2", "D2", 1, 1, 0, 0, "Сумма:", "", 0, "", 0, 0, 0},
};

// A field made by hand instead of read from a query; FieldType has to agree with the value member
// that is set.
R_Field Text(const char* name, const std::string& value) {
    R_Field f;
    f.Name = name;
    f.FieldType = kFieldString;
    f.StrValue = value;
    return f;
}

R_Field Number(const char* name, double value) {
    R_Field f;
    f.Name = name;
    f.FieldType = kFieldFloat;
    f.FloatValue = value;
    return f;
}

}  // namespace

void InsertBillTemplate(const std::string& workbook) {
    TForm_Base& b = *Form_Base;
    // A write transaction left open by earlier work is dropped with its changes, so that the
    // template starts in one of its own.
    if (b.TransactionWrite.InTransaction()) b.TransactionWrite.Rollback();
    b.TransactionWrite.StartTransaction();
    db::Query& w = b.QWrite1;
    w.Close();
    // KOD_SPISKA 2 and DEFAUL 1 are what FillBill selects by; with other values it would not find
    // this form.
    w.SQL = {"INSERT INTO PRINT_FORMS (KOD, OBRAZ, KOD_SPISKA, NAME_SHABLON, HEAD_YX, TAIL_YX, START_LINE, END_LINE,",
             "SETKA, DEFAUL, ZOOM, UNICNAME, SHABLON)",
             "VALUES (:K, 0, 2, 'Счёт со скидкой', 'D3', 'D5', 'A', 'D', 1, 1, 90, :U, :S)"};
    w.ParamByName("K").AsInt64(kFormKod);
    w.ParamByName("U").AsInt64(kUnicname);
    w.ParamByName("S").AsBytes(workbook);
    w.ExecSQL();
    // The same query object serves each variable: it is closed and given its text again, then all
    // parameters are bound anew. :NV is bound once and fills both NAMEVAR and NAME.
    for (const Var& v : kVars) {
        w.Close();
        w.SQL = {"INSERT INTO PRINT_VARIABLES (KOD_FORMA, NAMEVAR, NAME, ENABLED, LOCATION, X_START, X_END, MERGEE,",
                 "WRAPP, MY_HORIZONTAL_ALIGNMENT, HORIZONTAL_ALIGNMENT, TEXT_BEFORE_VALUE, TEXT_AFTER_VALUE,",
                 "STATIC_TYPE, TEXT_STATIC, MY_FONT, FONT_NAME, FONT_SIZE, FONT_BOLD, FONT_ITALIC, FONT_UNDERLINE, SETKA)",
                 "VALUES (:F, :NV, :NV, :E, :L, :XS, :XE, :M, :W, :MA, :A, :B, :AF, :ST, :TS, :MF, 'DejaVu Sans', 13.6,",
                 ":FB, 0, 0, :SK)"};
        w.ParamByName("F").AsInt64(kFormKod);
        w.ParamByName("NV").AsString(v.namevar);
        w.ParamByName("E").AsInteger(v.enabled);
        w.ParamByName("L").AsInteger(v.location);
        w.ParamByName("XS").AsString(v.xs);
        w.ParamByName("XE").AsString(v.xe);
        w.ParamByName("M").AsInteger(v.merge);
        w.ParamByName("W").AsInteger(v.wrap);
        w.ParamByName("MA").AsInteger(v.myAlign);
        w.ParamByName("A").AsInteger(v.align);
        w.ParamByName("B").AsString(v.before);
        w.ParamByName("AF").AsString(v.after);
        w.ParamByName("ST").AsInteger(v.isStatic);
        w.ParamByName("TS").AsString(v.staticText);
        w.ParamByName("MF").AsInteger(v.myFont);
        w.ParamByName("FB").AsInteger(v.bold);
        w.ParamByName("SK").AsInteger(v.setka);
        w.ExecSQL();
    }
    // One commit for the form and its variables, so a failure on the way leaves no half-written
    // template behind.
    b.TransactionWrite.Commit();
}

// With a count of 3 only i = 2 passes the bar test (6 >= 6), giving two kitchen lines and one bar
// line. Prices are 100, 112.5 and 125, quantities 1, 2 and 3; dishes repeat after four lines and
// quantities after three. A count of 0 gives an empty list.
std::vector<Line> Lines(int count) {
    const char* dishes[] = {"Борщ украинский", "Пельмени сибирские", "Салат «Оливье»", "Чай с лимоном"};
    std::vector<Line> out;
    for (int i = 0; i < count; ++i) {
        const bool bar = i * 3 >= count * 2;  // the last third from the bar
        out.push_back({bar ? "Бар" : "Кухня", bar ? "Напитки" : "Горячее", dishes[i % 4], 100.0 + 12.5 * i,
                       1.0 + i % 3});
    }
    return out;
}

// Needs the template stored beforehand. Both queries stay open to the end, because the engine is
// given them with each value.
int FillBill(printing::template_engine::Engine& e, const std::vector<Line>& lines) {
    TForm_Base& b = *Form_Base;
    db::Query& form = b.QRead1;
    db::Query& vars = b.QRead2;
    form.Close();
    form.SQL = {"SELECT * FROM PRINT_FORMS WHERE KOD_SPISKA = 2 AND DEFAUL = 1"};
    form.Open();
    vars.Close();
    vars.SQL = {"SELECT * FROM PRINT_VARIABLES WHERE KOD_FORMA = " + std::to_string(kFormKod)};
    vars.Open();

    int row = e.OpenTemplate(form);
    // The header has a counter of its own, so placing the order line leaves the table's starting
    // row alone.
    int head = 1;
    e.PutTemplateVar(Text("nz", "01.03.2024, № 15"), form, vars, head, 0);
    std::string partner, group;
    double total = 0;
    // The names start empty, so the first line already brings its headings. For Lines(3) the rows
    // run: 4 kitchen heading, 5 and 6 dishes, 7 bar heading, 8 dish, which leaves row at 9 for the
    // end block.
    for (const Line& l : lines) {
        if (l.partner != partner) e.PutTemplateVar(Text("partner", partner = l.partner), form, vars, row, 2);
        // namegr is stored with ENABLED 0, so this call puts nothing in the bill and takes no row:
        // the first dish is expected right below the partner heading.
        if (l.group != group) e.PutTemplateVar(Text("namegr", group = l.group), form, vars, row, 2);
        e.PutTemplateVar(Text("name", l.name), form, vars, row, 0);
        e.PutTemplateVar(Number("cena", l.cena), form, vars, row, 0);
        e.PutTemplateVar(Number("kolvo", l.kolvo), form, vars, row, 0);
        // The last cell of a line passes 1 where the others pass 0; this is what moves the table
        // on to the next row.
        e.PutTemplateVar(Number("summa", l.cena * l.kolvo), form, vars, row, 1);
        total += l.cena * l.kolvo;
    }
    // Has to come after the last table line, when row is final, and before the end values, which
    // are placed on the moved block.
    e.MoveTemplateTail(form.FieldByName("TAIL_YX").AsString(), row);
    // The dash never shows: sitog is a static variable, and its stored text is expected in the
    // cell instead.
    e.PutTemplateVar(Text("sitog", "-"), form, vars, row, 0);
    e.PutTemplateVar(Number("kassa", total), form, vars, row, 0);
    e.PutTemplateVar(Text("kassa_str", "пятьсот рублей"), form, vars, row, 0);
    e.FinishTemplate(form, false, row);
    return row;
}

void ExpectThreeLineBill(office::Document& d) {
    // Rows are given as the user counts them and columns from 0, so text(0, 2) is A2. The ranges
    // passed to merged count both from 0: {0, 0, 1, 3, 1} is A2:D2 on the first sheet.
    auto text = [&](int col, int row) { return d.cell({0, col, row - 1}).text; };
    auto number = [&](int col, int row) { return d.cell({0, col, row - 1}).number; };
    // Header: the title kept, the order line merged over A2:D2.
    EXPECT_EQ(text(0, 1), "Кафе «Ромашка»");
    EXPECT_EQ(text(0, 2), "01.03.2024, № 15");
    EXPECT_TRUE(d.merged({0, 0, 1, 3, 1}));
    EXPECT_EQ(text(1, 3), "Наименование");
    // Table from row 4: the kitchen heading, two dishes, the bar heading, one dish.
    EXPECT_EQ(text(0, 4), "Кухня");
    EXPECT_TRUE(d.merged({0, 0, 3, 3, 3}));
    EXPECT_EQ(text(1, 5), "Борщ украинский");
    // The expected price goes through the same formatter instead of a fixed string. The stored
    // suffix has no leading space; the one expected here is put in when the value is joined to it.
    EXPECT_EQ(text(2, 5), text::format_float("0.00", 100.0) + " руб.");
    EXPECT_DOUBLE_EQ(number(0, 5), 1.0);
    EXPECT_DOUBLE_EQ(number(3, 5), 100.0);
    EXPECT_EQ(text(1, 6), "Пельмени сибирские");
    EXPECT_DOUBLE_EQ(number(3, 6), 225.0);
    EXPECT_EQ(text(0, 7), "Бар");
    EXPECT_EQ(text(1, 8), "Салат «Оливье»");
    EXPECT_DOUBLE_EQ(number(3, 8), 375.0);
    // The end block right below the table: its first row from the stored
    // row 4, its second from row 5, with the end values on them.
    EXPECT_EQ(text(0, 9), "ИТОГО:");
    // The sum of the three lines: 100 + 225 + 375.
    EXPECT_DOUBLE_EQ(number(1, 9), 700.0);
    EXPECT_EQ(text(0, 10), "Спасибо за визит!");
    EXPECT_EQ(text(1, 10), "Сумма: пятьсот рублей");
    // B10:D10, from the range B2:D2 stored for kassa_str, counted from the first row of the moved
    // end block.
    EXPECT_TRUE(d.merged({0, 1, 9, 3, 9}));
    // Nothing may be left below the bill once the end block has been moved.
    EXPECT_EQ(text(0, 11), "");
    EXPECT_EQ(text(0, 12), "");
}

}  // namespace bill_test
