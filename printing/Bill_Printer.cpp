/*
 * Draws an order's bill straight onto the printer, row by row, through the PrintLine of the print
 * settings window. PrintZakazPrinter fetches the printer and Draw does the rest: it opens the job,
 * prints heading, dishes, adjustments, total and end lines, and closes the job. A running line
 * number carries the position through all these parts, and the total grows with the dishes before
 * the adjustments change it. The dish lines are read through Form_Base->QRead3, so the order must
 * come in another query: its fields are still read after QRead3 is closed.
 */
#include "printing/Bill_Printer.h"
// Before anything brings in <cmath>, which names e M_E.
#include "core/Amounts.h"
#include "printing/Unit_DesignZak.h"

#include <cmath>

#include "core/Unit_Base.h"
#include "core/Unit_Util.h"
#include "platform/print/printer.h"
#include "platform/text/codepage.h"
#include "platform/text/format.h"
#include "printing/Bill_Common.h"
#include "printing/Unit_DesignZak.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_PrintParam.h"
#include "printing/Unit_VariantsPrint.h"

// <cmath> names e M_E; the design window's end lines are M_E here.
#undef M_E

namespace printing::bills {
namespace {

// Rounds to the nearest whole number; in the default rounding mode a half goes to the even
// neighbour, so 2.5 gives 2.
int R(double v) { return static_cast<int>(std::nearbyint(v)); }

using core::Money;

void Draw(print::Printer& printer, db::Query& order) {
    TForm_PrintParam& pp = *Form_PrintParam;
    const TForm_DesignZak& design = *Form_DesignZak;
    const int W = 210 - 2 * pp.LeftMargin();
    // Columns are shares of the width between the margins. With a margin of 10, W is 190 and N,
    // qty, price, S and nameEnd become 8, 122, 138, 164 and 120, so a name ends just before the
    // quantity.
    const int N = R(W * 4 / 100.0), qty = R(W * 64.4 / 100), price = R(W * 72.4 / 100), S = R(W * 86.4 / 100),
              nameEnd = R(W * 63.4 / 100);
    const int size = pp.FontDialog1.Font().Size();
    const bool ruled = pp.LineExist.Checked();
    // Printer units per column unit, needed because text_width is compared in printer units. A
    // page 4200 wide at a scale of 100 gives 20.
    const double h = R(printer.page_width() * pp.WidthScale() / 100.0) / 210.0;
    auto put = [&](int x, int& line, const std::string& s, bool rule) { pp.PrintLine(x, line, size, s, rule); };

    printer.begin_doc("Заказ № " + Str(order, "NUMBER_ZAKAZ"));
    printer.canvas().font.style = pp.FontDialog1.Font().Style();
    int line = 1;
    for (int i = 0; i < design.M_Z.Lines().Count(); ++i) {
        put(0, line, design.M_Z.Lines()[i], false);
        ++line;
    }
    put(0, line, order.FieldByName("DATE_OPEN").AsString() + " №" + Str(order, "NUMBER_ZAKAZ"), ruled);
    line += 2;
    if (design.CB_Tab.Checked()) {
        pp.PrintCaption({0, N, qty, price, S}, line, size, design.E_Tab.Text(), ruled);
        ++line;
    }

    db::Query& q = Form_Base->QRead3;
    OpenBillLines(q, order.FieldByName("KOD").AsInt64(), "SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ");
    double total = 0;
    int number = 0;
    print::Canvas& c = printer.canvas();
    const int nameWidth = R((nameEnd - N) * h);
    for (q.First(); !q.Eof(); q.Next()) {
        const double cena = Num(q, "CENA"), kolvo = Num(q, "KOLVO");
        put(0, line, std::to_string(++number), false);
        put(qty, line, text::format_float("0.###", kolvo), false);
        put(price, line, Money(cena), false);
        put(S, line, Money(cena * kolvo), false);
        // Wrapping works on whole code points, as a cut inside a UTF-8 sequence would leave broken
        // text on both rows.
        std::u32string name = text::utf8_to_u32(Str(q, "NAME_BLUDO"));
        // The canvas has the line's font after the first PrintLine.
        while (name.size() > 1 && c.text_width(text::u32_to_utf8(name)) > nameWidth) {
            // Finds the longest beginning that fits, by characters and not by words. At least one
            // character is taken even if it is too wide, so the name shrinks each time and the
            // outer loop ends.
            std::size_t n = name.size() - 1;
            while (n > 1 && c.text_width(text::u32_to_utf8(name.substr(0, n))) > nameWidth) --n;
            put(N, line, text::u32_to_utf8(name.substr(0, n)), false);
            name.erase(0, n);
            ++line;
        }
        // The rest of the name closes the dish; only this row is ruled, while number and amounts
        // stand on the dish's first row.
        put(N, line, text::u32_to_utf8(name), ruled);
        ++line;
        total += cena * kolvo;
    }
    q.Close();
    put(S, line, Money(total), ruled);
    ++line;
    const double markup = Num(order, "SUMMA_NACENKA"), discount = Num(order, "SKIDKA"),
                 sumDiscount = Num(order, "KASSA_SUMMA");
    auto adjustment = [&](const std::string& caption, double amount) {
        put(N, line, caption, false);
        put(S, line, Money(amount), ruled);
        ++line;
    };
    // A ticked CB_Nacenka keeps the markup out of both the print and the total. Otherwise a
    // negative one counts too, unlike the discounts below, which apply only above zero.
    if (!Form_MyPrint->CB_Nacenka.Checked() && markup != 0) {
        adjustment(design.E_Nac.Text() + " " + Str(order, "NAME_NACENKA"), markup);
        total += markup;
    }
    if (discount > 0) {
        adjustment(design.E_Skid.Text() + " ", discount);
        total -= discount;
    }
    // Discounts are printed as positive amounts but subtracted: dishes of 1000 with markup 100,
    // discount 50 and sum discount 30 end at 1020.
    if (sumDiscount > 0) {
        adjustment("Скидка суммой: ", sumDiscount);
        total -= sumDiscount;
    }
    adjustment(design.E_Itog.Text() + " ", total);
    put(0, line, Form_Util->SummaPropis(total), false);
    line += 2;
    for (int i = 0; i < design.M_E.Lines().Count(); ++i) {
        put(0, line, design.M_E.Lines()[i], false);
        ++line;
    }
    printer.end_doc();
}

}  // namespace

bool PrintZakazPrinter(db::Query& order) {
    // Declared outside the try so that the handler can reach it; it is still null when fetching
    // the printer itself failed.
    print::Printer* printer = nullptr;
    try {
        printer = &print::printer();
        Draw(*printer, order);
        return true;
    } catch (const std::exception& e) {
        // A job that failed half way must not stay open on the printer.
        if (printer && printer->printing()) printer->abort_doc();
        ui::ShowMessage(e);
        return false;
    }
}

}  // namespace printing::bills
