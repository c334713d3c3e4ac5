// The printed menu of the current list: only open groups and open dishes.

// The design window's M_E clashes with the constant of <cmath>: its header first.
#include "printing/Unit_DesignMenu.h"
#include "printing/Unit_PrintParam.h"

namespace {
// Kept above the <cmath> include because that header may define M_E as a macro, which would
// replace the member name in code below it. The closing lines are therefore read through this
// function.
ui::Memo& MenuTail() { return Form_DesignMenu->M_E; }
}  // namespace

#include <cmath>
#include <stdexcept>
#include <string>

#include "core/PrintLine.h"
#include "core/Unit_Base.h"
#include "core/Unit_Gauge.h"
#include "core/Unit_Main.h"
#include "orders/MenuRules.h"
#include "orders/Unit_Menu.h"
#include "platform/print/printer.h"
#include "platform/text/codepage.h"
#include "printing/Unit_VariantsPrint.h"

namespace {

// Halves go to the even neighbour in the default rounding mode: 142.5 gives 142, 143.5 gives 144.
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

// The longest leading part of `s` narrower than `width` dots, at least one character.
std::size_t FittingChars(print::Canvas& c, const std::u32string& s, int width) {
    // Drops one character at a time from the end. A piece exactly `width` wide is kept, and an
    // empty string gives 0. Cutting the UTF-32 text never splits a UTF-8 sequence.
    std::size_t n = s.size();
    while (n > 1 && c.text_width(text::u32_to_utf8(s.substr(0, n))) > width) --n;
    return n;
}

}  // namespace

void TForm_Menu::BtnPrintClick(ui::Object&) {
    ContextOff();
    if (!Form_Base->QMenuSpisok.Active() || Form_Base->QMenuSpisok.IsEmpty()) return;
    // Direct printing needs the variants window to exist with its second choice selected; anything
    // else takes the template path, which throws.
    if (Form_VariantsPrint && Form_VariantsPrint->RadioGroup1.ItemIndex() == 1)
        PrintMenuDirect();
    else
        PrintMenuTemplate();
}

void TForm_Menu::PrintMenuTemplate() {
    // The spreadsheet template services of the printing subsystem are not
    // part of this program yet: say so instead of printing nothing.
    throw std::runtime_error("Печать меню по шаблону недоступна: выберите прямую печать");
}

void TForm_Menu::PrintMenuDirect() {
    db::Query& groups = Form_Base->QMenuGroup;
    db::Query& dishes = Form_Base->QMenuStr;
    // Reads the current row of QMenuSpisok, so the caller's check for an open, non-empty list has
    // to come first. Groups that are already open are used as they stand.
    if (!groups.Active()) OpenGroups(Form_Base->QMenuSpisok.FieldByName("KOD").AsInt64());
    const int margin = direct_print::LeftMargin();
    const int W = 210 - 2 * margin;
    print::Printer& printer = print::printer();
    // Turns layout units into the units of text_width. With a margin of 10, W is 190, and the
    // columns start at 76, 142 and 171; a page width of 2100 at 100 percent gives a scale of 10,
    // so names may take 137 * 10 = 1370.
    const double scale = Round(printer.page_width() * direct_print::WidthScale() / 100.0) / 210.0;
    const int partnerX = Round(W * 0.40), yieldX = Round(W * 0.75), priceX = Round(W * 0.90);
    const int nameWidth = Round(Round(W * 0.72) * scale);
    const ui::Font& font = Form_PrintParam->FontDialog1.Font();
    const int size = font.Size();
    const bool lines = Form_PrintParam->LineExist.Checked();
    const std::string rub = Form_Main->E_Rub.Text(), kop = Form_Main->E_Kop.Text();

    ui::Gauge& gauge = Form_Gauge->Gauge1;
    gauge.MaxValue(groups.Active() ? groups.RecordCount() : 0);
    gauge.Progress(0);
    Form_Gauge->Show();
    printer.begin_doc();
    print::Canvas& c = printer.canvas();
    c.font.style = font.Style();
    int line = 1;
    for (int i = 0; i < Form_DesignMenu->M_Z.Lines().Count(); ++i) {
        direct_print::PrintLine(0, line, false, Form_DesignMenu->M_Z.Lines()[i], size);
        ++line;
    }
    ++line;
    direct_print::PrintLine(0, line, true, Form_DesignMenu->E_T.Text(), size);
    ++line;

    // An empty partner key differs from the start too: lists made here get
    // one empty partner heading.
    std::string lastPartner = "-999";
    int step = 0;
    if (groups.Active())
        for (groups.First(); !groups.Eof(); groups.Next()) {
            gauge.Progress(++step);
            const std::string partner = groups.FieldByName("KOD_PARTNER_MEROV_PROGRAM").AsString();
            // Compares with the previous row only, so a partner gets a single heading only if its
            // groups are adjacent.
            if (partner != lastPartner) {
                c.font.style = font.Style() | print::Bold;
                direct_print::PrintLine(partnerX, line, lines, groups.FieldByName("NAME_PARTNER_MEROV_PROGRAM").AsString(),
                                        size);
                ++line;
                c.font.style = font.Style();
                lastPartner = partner;
            }
            // Tested after the gauge step, because the gauge's maximum counts closed groups too.
            if (groups.FieldByName("STATUS").AsString() != "1") continue;
            c.font.style = font.Style() | print::Bold;
            direct_print::PrintLine(0, line, true, groups.FieldByName("NAME_GROUP").AsString(), size);
            ++line;
            // Bold has to end here, since the dish names below are measured with the canvas font.
            c.font.style = font.Style();
            OpenDishes(groups.FieldByName("KOD").AsInt64());
            for (dishes.First(); !dishes.Eof(); dishes.Next()) {
                if (dishes.FieldByName("STATUS").AsString() != "1") continue;
                // Yield and price are printed before the name wraps, while `line` is still the
                // dish's first line.
                direct_print::PrintLine(yieldX, line, false, dishes.FieldByName("VIHOD").AsString(), size);
                direct_print::PrintLine(priceX, line, false,
                                        menu::PriceText(dishes.FieldByName("CENA").AsFloat(), rub, kop), size);
                std::u32string name = text::utf8_to_u32(dishes.FieldByName("NAME").AsString());
                // Each pass removes at least one character, so the loop ends, and the last piece
                // is left for the call below. If 30 characters fit, a name of 70 prints as 30, 30
                // and 10.
                while (c.text_width(text::u32_to_utf8(name)) > nameWidth && name.size() > 1) {
                    const std::size_t n = FittingChars(c, name, nameWidth);
                    direct_print::PrintLine(0, line, false, text::u32_to_utf8(name.substr(0, n)), size);
                    ++line;
                    name.erase(0, n);
                }
                // Only the last piece gets the LineExist setting; the earlier pieces pass false.
                direct_print::PrintLine(0, line, lines, text::u32_to_utf8(name), size);
                ++line;
            }
        }
    for (int i = 0; i < MenuTail().Lines().Count(); ++i) {
        direct_print::PrintLine(0, line, false, MenuTail().Lines()[i], size);
        ++line;
    }
    printer.end_doc();
    gauge.Progress(0);
    Form_Gauge->Hide();
}
