#include "printing/Unit_PrintParam.h"

// The design window's M_E clashes with the constant of <cmath>: its header first.
#include "printing/Unit_DesignMenu.h"

#include <map>
#include <string>
#include <utility>

#include <cmath>

#include "orders/Unit_Menu.h"
#include "platform/print/printer.h"
#include "platform/text/format.h"
#include "core/Globals.h"
#include "printing/PrintFiles.h"

TForm_PrintParam* Form_PrintParam = nullptr;

namespace {

// Round, halves to the even neighbour.
int R(double v) { return static_cast<int>(std::nearbyint(v)); }

int Number(const ui::Edit& e, int initial) {
    std::int32_t v = 0;
    return text::try_str_to_int32(e.Text(), v) ? v : initial;
}

struct Geometry {
    int H;     // printable height in dots
    double v;  // vertical dots per millimetre
    double h;  // horizontal dots per millimetre
    int L, T;  // left and top margins in dots
};

}  // namespace

TForm_PrintParam::TForm_PrintParam() : ui::Form("Form_PrintParam") {
    Caption("Параметры прямой печати");
    LineExist.Caption("Линии");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    Label1.Caption("Масштаб (%) ->");
    Label2.Caption("Масштаб (%) ->");
    Label3.Caption("Отступ (мм) ->");
    Label4.Caption("Отступ (мм) ->");
    Label5.Caption("Высота строки (мм) ->");
    // The edits only show the counters' values; the counters set them.
    const struct {
        ui::UpDown* counter;
        ui::Edit* edit;
        int max;
    } counters[] = {{&UD_OWidth, &OWidth, 200}, {&UD_OHeight, &OHeight, 200}, {&UD_MWidth, &MWidth, 200},
                    {&UD_MHeight, &MHeight, 200}, {&UD_HStr, &HStr, 40}};
    for (const auto& c : counters) {
        c.edit->ReadOnly(true);
        c.counter->Min(1);
        c.counter->Max(c.max);
        c.counter->Associate(c.edit);
    }
    SetDefaults();
    FontDialog1.Font().Size(8);
    OnHide = ui::method(this, &TForm_PrintParam::FormHide);
    Layout();
}

void TForm_PrintParam::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 470, 200);
    // Horizontal measures on the left, vertical ones on the right, each
    // edit with its counter at its right.
    constexpr int labelW = 136, editW = 60, counterW = 18;
    constexpr int rightX = L::Margin + labelW + L::Gap + editW + counterW + 2 * L::Gap;
    const int y = L::Fields(*this, {{&Label3, &OWidth, editW}, {&Label1, &MWidth, editW}, {&Label5, &HStr, editW}},
                            L::Margin, L::Margin, labelW);
    L::Fields(*this, {{&Label4, &OHeight, editW}, {&Label2, &MHeight, editW}}, rightX, L::Margin, labelW);
    for (ui::UpDown* c : {&UD_OWidth, &UD_OHeight, &UD_MWidth, &UD_MHeight, &UD_HStr}) {
        const ui::Control& e = *c->Associate();
        L::Cells({{c, counterW}}, e.Left() + e.Width(), e.Top(), e.Height(), 0);
    }
    L::Cells({{&LineExist, 120}}, L::Margin, y + L::Gap, L::FieldHeight);
    L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}

void TForm_PrintParam::SetDefaults() {
    SetCounter(OWidth, 10);
    SetCounter(OHeight, 10);
    SetCounter(MWidth, 100);
    SetCounter(MHeight, 100);
    SetCounter(HStr, 6);
    LineExist.Checked(true);
    FontDialog1.Font().Size(6);
}

void TForm_PrintParam::SetCounter(ui::Edit& counter, int value) {
    for (ui::UpDown* c : {&UD_OWidth, &UD_OHeight, &UD_MWidth, &UD_MHeight, &UD_HStr})
        if (c->Associate() == &counter) return c->Position(value);
    counter.Text(std::to_string(value));
}

void TForm_PrintParam::FormHide(ui::Object&) {
    if (!DataReady) return;
    print_files::WriteMyPrtPar(1);
}

int TForm_PrintParam::LeftMargin() const { return Number(OWidth, 10); }
int TForm_PrintParam::TopMargin() const { return Number(OHeight, 10); }
int TForm_PrintParam::WidthScale() const { return Number(MWidth, 100); }
int TForm_PrintParam::HeightScale() const { return Number(MHeight, 100); }
int TForm_PrintParam::LinePitch() const { return Number(HStr, 6); }

void TForm_PrintParam::PrintLine(int x, int& line, int height, const std::string& text, bool underline) {
    print::Printer& p = print::printer();
    Geometry g;
    g.H = R(p.page_height() * HeightScale() / 100.0);
    g.v = g.H / 297.0;
    g.h = R(p.page_width() * WidthScale() / 100.0) / 210.0;
    g.L = R(LeftMargin() * g.h);
    g.T = R(TopMargin() * g.v);
    print::Canvas& c = p.canvas();
    c.font.name = FontDialog1.Font().Name();
    // The largest size whose "Q" fits the height; found once per printer,
    // font and height, since measuring a font costs a font lookup each time.
    struct Fit {
        std::string printer, font;
        unsigned style;
        int target, dpi;
        auto operator<=>(const Fit&) const = default;
    };
    static std::map<Fit, std::pair<double, int>> fits;
    const Fit key{p.name(), c.font.name, c.font.style, R(height * g.v), p.dpi_y()};
    auto found = fits.find(key);
    if (found == fits.end()) {
        c.font.size = 40;
        while (c.font.size > 1 && c.text_height("Q") > key.target) c.font.size -= 1;
        found = fits.emplace(key, std::pair{c.font.size, c.text_height("Q")}).first;
    }
    c.font.size = found->second.first;
    const int q = found->second.second;

    auto draw = [&](int at, const std::string& s, bool rule) {
        const int y = g.T + R(LinePitch() * line * g.v);
        c.text_out(g.L + R(at * g.h), y, s);
        if (!rule) return;
        const int ruleY = g.T + R(LinePitch() * line * g.v + q);
        const print::Pen pen = c.pen;
        c.pen.width = 2;
        c.line(g.L, ruleY, g.L + R((210 - 2 * LeftMargin()) * g.h), ruleY);
        c.pen = pen;
    };
    if (g.H < q + 2 * g.T + R(LinePitch() * line * g.v)) {
        p.new_page();
        line = 1;
        // The printed menu repeats its table caption on every page.
        if (Form_Menu && Form_Menu->Showing() && Form_DesignMenu) {
            draw(0, Form_DesignMenu->E_T.Text(), true);
            line = 2;
        }
    }
    draw(x, text, underline);
}
