#include "printing/Unit_PrintParam.h"

#include "core/Unit_Main.h"

// The design windows' M_E clashes with the constant of <cmath>: their headers first.
#include "printing/Unit_DesignMenu.h"
#include "printing/Unit_DesignZak.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include <cmath>

#include "orders/Unit_Menu.h"
#include "platform/print/printer.h"
#include "core/Globals.h"
#include "printing/PrintFiles.h"
#include "printing/Unit_PrinterSelect.h"

TForm_PrintParam* Form_PrintParam = nullptr;

namespace {

// Round, halves to the even neighbour.
int R(double v) { return static_cast<int>(std::nearbyint(v)); }

struct Geometry {
    int H;     // printable height in dots
    double v;  // vertical dots per millimetre
    double h;  // horizontal dots per millimetre
    int L, T;  // left and top margins in dots
};

// The headings of a caption line: the texts between runs of two or more
// spaces, single spaces kept inside a heading.
std::vector<std::string> Headings(const std::string& caption) {
    std::vector<std::string> out;
    for (std::size_t i = caption.find_first_not_of(' '); i != std::string::npos;) {
        const std::size_t end = caption.find("  ", i);
        out.push_back(caption.substr(i, end == std::string::npos ? end : end - i));
        i = end == std::string::npos ? end : caption.find_first_not_of(' ', end);
    }
    // Only the last heading can end in a single space.
    if (!out.empty() && out.back().back() == ' ') out.back().pop_back();
    return out;
}

// Calls put(x, text, last) for each heading at its column, or once for the
// whole caption at the left margin.
template <class Put>
void PutCaption(const std::vector<int>& columns, const std::string& caption, Put put) {
    const std::vector<std::string> headings = Headings(caption);
    if (headings.size() != columns.size()) return put(0, caption, true);
    for (std::size_t i = 0; i < columns.size(); ++i) put(columns[i], headings[i], i + 1 == columns.size());
}

}  // namespace

TForm_PrintParam::TForm_PrintParam() : ui::Form("Form_PrintParam") {
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    Caption("Параметры прямой печати");
    LineExist.Caption("Линии");
    Btn_Font.Caption("Шрифт для печати");
    Btn_Printer.Caption("Настройка принтера");
    Btn_DesignZak.Caption("Настройка заголовка и окончания печати заказа");
    Btn_DesignMenu.Caption("Настройка заголовка и окончания печати меню");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    Label1.Caption("Масштаб (%) ->");
    Label2.Caption("Масштаб (%) ->");
    Label3.Caption("Отступ (мм) ->");
    Label4.Caption("Отступ (мм) ->");
    Label5.Caption("Высота строки (мм) ->");
    Label6.Caption("По горизонтали");
    Label7.Caption("По вертикали");
    L_Printer.WordWrap(true);
    // The edits only show the counters' values; the counters set them.
    const struct {
        ui::UpDown* counter;
        ui::Edit* edit;
        int max;
    } counters[] = {{&OWidth, &E_OWidth, 200}, {&OHeight, &E_OHeight, 200}, {&MWidth, &E_MWidth, 200},
                    {&MHeight, &E_MHeight, 200}, {&HStr, &E_HStr, 40}};
    for (const auto& c : counters) {
        c.edit->ReadOnly(true);
        c.counter->Min(1);
        c.counter->Max(c.max);
        c.counter->Associate(c.edit);
    }
    SetDefaults();
    FontDialog1.Font().Size(8);
    OnShow = ui::method(this, &TForm_PrintParam::FormShow);
    OnHide = ui::method(this, &TForm_PrintParam::FormHide);
    Btn_Font.OnClick = ui::method(this, &TForm_PrintParam::Btn_FontClick);
    Btn_Printer.OnClick = ui::method(this, &TForm_PrintParam::Btn_PrinterClick);
    Btn_DesignZak.OnClick = ui::method(this, &TForm_PrintParam::Btn_DesignZakClick);
    Btn_DesignMenu.OnClick = ui::method(this, &TForm_PrintParam::Btn_DesignMenuClick);
    Layout();
}

void TForm_PrintParam::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 560, 400);
    // Horizontal measures on the left, vertical ones on the right, each
    // edit with its counter at its right; then the font, the printer and
    // the two design windows, one line each.
    constexpr int labelW = 150, editW = 60, counterW = 18;
    constexpr int rightX = L::Margin + labelW + L::Gap + editW + counterW + 3 * L::Gap;
    L::Cells({{&Label6, labelW + L::Gap + editW + counterW}}, L::Margin, L::Margin, L::LabelHeight);
    L::Cells({{&Label7, labelW + L::Gap + editW + counterW}}, rightX, L::Margin, L::LabelHeight);
    const int top = L::Margin + L::LabelHeight + L::Gap / 2;
    const int y = L::Fields(*this, {{&Label3, &E_OWidth, editW}, {&Label1, &E_MWidth, editW}, {&Label5, &E_HStr, editW}},
                            L::Margin, top, labelW);
    L::Fields(*this, {{&Label4, &E_OHeight, editW}, {&Label2, &E_MHeight, editW}}, rightX, top, labelW);
    for (ui::UpDown* c : {&OWidth, &OHeight, &MWidth, &MHeight, &HStr}) {
        const ui::Control& e = *c->Associate();
        L::Cells({{c, counterW}}, e.Left() + e.Width(), e.Top(), e.Height(), 0);
    }
    L::Cells({{&LineExist, 120}}, rightX, y - L::FieldHeight, L::FieldHeight);
    const int w = Width() - 2 * L::Margin;
    constexpr int buttonW = 190;
    int row = y + 2 * L::Gap;
    // The printer's line may have to say how to add a printer: three lines.
    for (auto [button, label, lines] : {std::tuple<ui::Control*, ui::Control*, int>{&Btn_Font, &L_Font, 1},
                                        {&Btn_Printer, &L_Printer, 3}}) {
        const int h = std::max<int>(L::ButtonHeight, lines * L::LabelHeight);
        L::Cells({{button, buttonW}}, L::Margin, row + (h - L::ButtonHeight) / 2, L::ButtonHeight);
        L::Cells({{label, w - buttonW - L::Gap}}, L::Margin + buttonW + L::Gap, row + (h - lines * L::LabelHeight) / 2,
                 lines * L::LabelHeight);
        row += h + L::Gap;
    }
    L::Column({&Btn_DesignZak, &Btn_DesignMenu}, L::Margin, row, w, L::ButtonHeight);
    L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}

void TForm_PrintParam::SetDefaults() {
    OWidth.Position(10);
    OHeight.Position(10);
    MWidth.Position(100);
    MHeight.Position(100);
    HStr.Position(6);
    LineExist.Checked(true);
    FontDialog1.Font().Size(6);
}

void TForm_PrintParam::ShowFont() {
    const ui::Font& f = FontDialog1.Font();
    L_Font.Caption(f.Name() + ", " + std::to_string(f.Size()));
}

void TForm_PrintParam::ShowPrinter() {
    try {
        L_Printer.Caption(print::printer().name());
    } catch (const print::PrintError& e) {
        // No printer at all: the reason stands where its name would.
        L_Printer.Caption(e.what());
    }
}

void TForm_PrintParam::FormShow(ui::Object&) {
    ShowFont();
    ShowPrinter();
}

void TForm_PrintParam::FormHide(ui::Object&) {
    if (!DataReady) return;
    printing::print_files::WriteMyPrtPar(1);
}

void TForm_PrintParam::Btn_FontClick(ui::Object&) {
    if (FontDialog1.Execute()) ShowFont();
}

void TForm_PrintParam::Btn_PrinterClick(ui::Object&) {
    TForm_PrinterSelect& list = *Form_PrinterSelect;
    try {
        list.Current = print::printer().name();
    } catch (const print::PrintError&) {
        list.Current.clear();
    }
    const bool ok = list.ShowModal() == ui::mrOk;
    list.Current.clear();
    // An empty list gives no name: the printer stays as it was.
    const std::string chosen = ok ? list.Chosen() : std::string();
    if (chosen.empty()) return;
    try {
        print::select_printer(chosen);
    } catch (const print::PrintError& e) {
        ui::ShowMessage(e);
    }
    ShowPrinter();
}

void TForm_PrintParam::Btn_DesignZakClick(ui::Object&) { Form_DesignZak->ShowModal(); }
void TForm_PrintParam::Btn_DesignMenuClick(ui::Object&) { Form_DesignMenu->ShowModal(); }

void TForm_PrintParam::PrintLine(int x, int& line, int height, const std::string& text, bool underline, int room) {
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

    auto draw = [&](int at, const std::string& s, bool rule, int within = 0) {
        const int y = g.T + R(LinePitch() * line * g.v);
        const double fitted = c.font.size;
        if (within > 0) {
            const int limit = R(within * g.h) - c.text_width(" ");
            for (int width = c.text_width(s); width > limit && c.font.size > 1; width = c.text_width(s))
                c.font.size = std::max(1.0, std::min(c.font.size - 0.25, c.font.size * limit / width));
        }
        c.text_out(g.L + R(at * g.h), y, s);
        // The next text, and what is measured against the line, have the line's own size.
        c.font.size = fitted;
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
            PutCaption(MenuColumns(), Form_DesignMenu->E_T.Text(), draw);
            line = 2;
        }
    }
    draw(x, text, underline, room);
}

void TForm_PrintParam::PrintCaption(const std::vector<int>& columns, int& line, int height,
                                    const std::string& caption, bool underline) {
    PutCaption(columns, caption,
               [&](int at, const std::string& s, bool last) { PrintLine(at, line, height, s, underline && last); });
}

std::vector<int> TForm_PrintParam::MenuColumns() const {
    const int W = 210 - 2 * LeftMargin();
    return {0, R(W * 0.75), R(W * 0.90)};
}
