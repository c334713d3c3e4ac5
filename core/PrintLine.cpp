#include "core/PrintLine.h"

// The design window's M_E clashes with the constant of <cmath>: its header first.
#include "printing/Unit_DesignMenu.h"
#include "printing/Unit_PrintParam.h"

#include <cmath>

#include "orders/Unit_Menu.h"
#include "platform/print/printer.h"
#include "platform/text/format.h"

namespace direct_print {
namespace {

// Round, halves to the even neighbour.
int R(double v) { return static_cast<int>(std::nearbyint(v)); }

int Number(const ui::Edit& e, int design) {
    std::int32_t v = 0;
    return text::try_str_to_int32(e.Text(), v) ? v : design;
}

struct Geometry {
    int H;       // printable height in dots
    double v;    // vertical dots per millimetre
    double h;    // horizontal dots per millimetre
    int L, T;    // left and top margins in dots
};

Geometry Measure(print::Printer& p) {
    Geometry g;
    g.H = R(p.page_height() * HeightScale() / 100.0);
    g.v = g.H / 297.0;
    g.h = R(p.page_width() * WidthScale() / 100.0) / 210.0;
    g.L = R(LeftMargin() * g.h);
    g.T = R(TopMargin() * g.v);
    return g;
}

void DrawAt(print::Printer& p, const Geometry& g, int x, int line, bool rule, const std::string& text, int qHeight) {
    print::Canvas& c = p.canvas();
    const int y = g.T + R(LinePitch() * line * g.v);
    c.text_out(g.L + R(x * g.h), y, text);
    if (!rule) return;
    const int ruleY = g.T + R(LinePitch() * line * g.v + qHeight);
    const print::Pen pen = c.pen;
    c.pen.width = 2;
    c.line(g.L, ruleY, g.L + R((210 - 2 * LeftMargin()) * g.h), ruleY);
    c.pen = pen;
}

}  // namespace

int LeftMargin() { return Number(Form_PrintParam->OWidth, 10); }
int TopMargin() { return Number(Form_PrintParam->OHeight, 10); }
int WidthScale() { return Number(Form_PrintParam->MWidth, 100); }
int HeightScale() { return Number(Form_PrintParam->MHeight, 100); }
int LinePitch() { return Number(Form_PrintParam->HStr, 6); }

void PrintLine(int x, int& line, bool rule, const std::string& text, int size) {
    print::Printer& p = print::printer();
    const Geometry g = Measure(p);
    print::Canvas& c = p.canvas();
    c.font.name = Form_PrintParam->FontDialog1.Font().Name();
    c.font.size = 40;
    while (c.font.size > 1 && c.text_height("Q") > R(size * g.v)) c.font.size -= 1;
    const int q = c.text_height("Q");

    if (g.H < q + 2 * g.T + R(LinePitch() * line * g.v)) {
        p.new_page();
        line = 1;
        // The printed menu repeats its table caption on every page.
        if (Form_Menu && Form_Menu->Showing() && Form_DesignMenu) {
            DrawAt(p, g, 0, line, true, Form_DesignMenu->E_T.Text(), q);
            line = 2;
        }
    }
    DrawAt(p, g, x, line, rule, text, q);
}

}  // namespace direct_print
